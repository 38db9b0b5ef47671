// The transition player on the caller's clock: the renderer is asked for the moment of the run,
// the run ends at its duration or at once when asked, and kind 0 shows the new frame at once.

#include "transitions/TransitionPlayer.h"

#include <QtTest>

class TestTransitionPlayer : public QObject {
    Q_OBJECT
private slots:
    void runsOnTheCallersClock();
    void noKindOrNoTimeShowsTheNewFrame_data();
    void noKindOrNoTimeShowsTheNewFrame();
};

namespace {
QImage Filled(QColor colour) {
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

void TestTransitionPlayer::runsOnTheCallersClock() {
    QList<double> asked;
    TransitionPlayer player(
        [&](int kind, const QImage& from, const QImage& to, double progress, quint32 seed, QImage& frame) {
            QCOMPARE(kind, 7);
            QCOMPARE(seed, 42u);
            QCOMPARE(from.size(), to.size()); // the old frame is brought to the new one's size
            asked << progress;
            frame.fill(Qt::gray);
        });
    player.Start(Filled(Qt::black).scaled(4, 2), Filled(Qt::white), 7, 2000, 42);
    QVERIFY(player.Running());
    QCOMPARE(player.FrameAt(500).pixel(0, 0), QColor(Qt::gray).rgb());
    player.FrameAt(1500);
    QCOMPARE(asked, (QList<double>{0.25, 0.75}));
    QCOMPARE(player.FrameAt(2000).pixel(0, 0), qRgb(255, 255, 255));
    QVERIFY(!player.Running());

    player.Start(Filled(Qt::black), Filled(Qt::white), 7, 2000, 42);
    player.FrameAt(100);
    player.Finish(); // a key press
    QVERIFY(!player.Running());
    QCOMPARE(player.FrameAt(200).pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(asked.size(), 3);
}

void TestTransitionPlayer::noKindOrNoTimeShowsTheNewFrame_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("duration");
    QTest::newRow("kind 0") << 0 << 3000;
    QTest::newRow("no time") << 5 << 0;
}

void TestTransitionPlayer::noKindOrNoTimeShowsTheNewFrame() {
    QFETCH(int, kind);
    QFETCH(int, duration);
    bool called = false;
    TransitionPlayer player(
        [&](int, const QImage&, const QImage&, double, quint32, QImage&) { called = true; });
    player.Start(Filled(Qt::black), Filled(Qt::white), kind, duration, 1);
    QVERIFY(!player.Running());
    QCOMPARE(player.FrameAt(0).pixel(0, 0), qRgb(255, 255, 255));
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestTransitionPlayer)
#include "TestTransitionPlayer.moc"
