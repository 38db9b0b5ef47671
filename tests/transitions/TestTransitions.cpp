// Every transition kind walked at its ends and its middle, and a few kinds probed for direction.

#include "pixels/RowBands.h"
#include "transitions/Transitions.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

// Each transition kind is rendered from two fixed noise pictures and checked at progress 0, 1 and
// a middle point. The checks also cover name lookup, thread counts, where pixels land and how
// pictures of unequal size are handled.
class TestTransitions : public QObject {
    Q_OBJECT
private slots:
    void names();
    void kinds_data();
    void kinds();
    void middleFramesDifferBetweenKinds();
    void bandsOnSeveralThreadsDrawTheSameFrame();
    void direction_data();
    void direction();
    void bothEndsMeetInTheMiddle_data();
    void bothEndsMeetInTheMiddle();
    void mismatchedPicturesAreMatchedToTheNewOne();
};

namespace {

// The progress used for every middle frame here. Each kind other than 0 must give a frame at this
// point that is neither the old nor the new picture.
constexpr double Middle = 0.37;
// Passed to RenderTransition on every render here; kinds checks that rendering twice with it gives
// the same frame.
constexpr quint32 Seed = 7;

// Noise, so that any two different placements of a picture give different frames.
QImage Noise(quint32 seed, QSize size = QSize(64, 40)) {
    // A generator seeded with a fixed number gives the same pixels on every run. So a seed names
    // one picture, and a failing pixel can be reproduced.
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000);
    return image;
}

const QImage& Old() {
    // Built once on first use. Seeds 1 and 2 give two different 64 x 40 pictures, and the
    // direction rows are worked out for that size.
    static const QImage image = Noise(1);
    return image;
}

const QImage& New() {
    static const QImage image = Noise(2);
    return image;
}

QImage Frame(int kind, double progress, quint32 seed = Seed) {
    // A null image is handed over, so RenderTransition must size and fill it itself.
    QImage frame;
    RenderTransition(kind, Old(), New(), progress, seed, frame);
    return frame;
}

QByteArray Hash(const QImage& image) {
    // SHA-1 over the raw bytes, including any row padding. It is used only as a key to find two
    // kinds whose middle frames are byte for byte the same.
    return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                    QCryptographicHash::Sha1);
}

} // namespace

void TestTransitions::names() {
    QCOMPARE(TransitionName(0), QStringLiteral("无"));
    QCOMPARE(TransitionName(1), QStringLiteral("Cross Fade"));
    QCOMPARE(TransitionName(110), QStringLiteral("Triangular Shred to Top Left"));
    QCOMPARE(TransitionName(TransitionKindCount - 1), QStringLiteral("Rectangles from the Bottom"));
    // Out-of-range kinds on both sides give an empty name rather than a neighbour's.
    QVERIFY(TransitionName(-1).isEmpty());
    QVERIFY(TransitionName(TransitionKindCount).isEmpty());
    QSet<QString> names;
    for (int kind = 0; kind < TransitionKindCount; ++kind)
        names.insert(TransitionName(kind));
    // The names must all be distinct, because direction and bothEndsMeetInTheMiddle look a kind up
    // by its name.
    QCOMPARE(names.size(), TransitionKindCount);
}

void TestTransitions::kinds_data() {
    QTest::addColumn<int>("kind");
    for (int kind = 0; kind < TransitionKindCount; ++kind)
        QTest::addRow("%d %s", kind, qPrintable(TransitionName(kind))) << kind;
}

void TestTransitions::kinds() {
    QFETCH(int, kind);
    // Kind 0 shows the new picture at any progress, so it has no middle to check.
    if (kind == 0) {
        QCOMPARE(Frame(kind, 0), New());
        QCOMPARE(Frame(kind, Middle), New());
        return;
    }
    QCOMPARE(Frame(kind, 0), Old());
    QCOMPARE(Frame(kind, 1), New());
    const QImage middle = Frame(kind, Middle);
    QCOMPARE(middle.size(), New().size());
    QVERIFY(middle != Old());
    QVERIFY(middle != New());
    QCOMPARE(Frame(kind, Middle), middle); // the same seed repeats the run
}

void TestTransitions::middleFramesDifferBetweenKinds() {
    QHash<QByteArray, int> seen;
    QStringList same;
    for (int kind = 1; kind < TransitionKindCount; ++kind) {
        const QByteArray hash = Hash(Frame(kind, Middle));
        // Each insert overwrites the entry, so three equal kinds a, b and c are reported as "a =
        // b" and "b = c". Kind 0 is left out because its frame is the new picture.
        if (seen.contains(hash)) same << TransitionName(seen[hash]) + " = " + TransitionName(kind);
        seen.insert(hash, kind);
    }
    QVERIFY2(same.isEmpty(), qPrintable(same.join(", ")));
}

void TestTransitions::bandsOnSeveralThreadsDrawTheSameFrame() {
    // Tall enough for several bands, so that each band's first row meets what began above it; a
    // height that no band count divides, so that a band split that drops the remainder shows.
    const QImage old = Noise(3, QSize(97, 301)), neu = Noise(4, QSize(97, 301));
    QStringList differ;
    for (int kind = 1; kind < TransitionKindCount; ++kind) {
        QImage one, several;
        // The same kind, picture and seed are drawn once on one thread and once on three. The two
        // frames must match exactly.
        SetProcessingThreads(1);
        RenderTransition(kind, old, neu, Middle, Seed, one);
        SetProcessingThreads(3);
        RenderTransition(kind, old, neu, Middle, Seed, several);
        if (one != several) differ << TransitionName(kind);
    }
    // Reset before the check, because a failing QVERIFY2 returns at once and would otherwise leave
    // later tests on three threads.
    SetProcessingThreads(0);
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(", ")));
}

void TestTransitions::direction_data() {
    // For each row: the kind's name, the progress, a pixel of the frame, whether it must come from
    // the new or the old picture, and the pixel of that picture it must equal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("fromNew");
    QTest::addColumn<QPoint>("source");
    auto row = [](const char* name, double progress, QPoint at, bool fromNew, QPoint source) {
        QTest::addRow("%s %d,%d", name, at.x(), at.y())
            << QString(name) << progress << at << fromNew << source;
    };
    row("Wipe Left to Right", 0.5, {10, 20}, true, {10, 20});
    row("Wipe Left to Right", 0.5, {50, 20}, false, {50, 20});
    row("Wipe Top to Bottom", 0.5, {32, 5}, true, {32, 5});
    row("Wipe Top to Bottom", 0.5, {32, 35}, false, {32, 35});
    // Half slid in, the new picture's left edge is at x = -32 in the 64-wide frame, so frame x 10
    // shows the new picture's x 42.
    row("Slide in from Left", 0.5, {10, 20}, true, {42, 20});
    // Half pushed up, the new picture sits 20 rows lower than its own rows in the 40-high frame:
    // frame y 30 is its y 10. The old picture, pushed up by 20, shows its y 25 at frame y 5.
    row("Push Bottom to Top", 0.5, {5, 30}, true, {5, 10});
    row("Push Bottom to Top", 0.5, {5, 5}, false, {5, 25});
    row("Slide from Top Left", 0.5, {10, 5}, true, {42, 25});
    row("Slide from Top Left", 0.5, {40, 30}, false, {40, 30});
    // The new picture is squeezed into the right half, sampled at pixel centres: frame x 50 maps
    // to (50.5 - 32) * 2 = 37.
    row("Expand from Right", 0.5, {50, 20}, true, {37, 20});
    row("Expand from Right", 0.5, {10, 20}, false, {10, 20});
    row("Sweep Clockwise", 0.3, {40, 5}, true, {40, 5});
    row("Sweep Clockwise", 0.3, {24, 5}, false, {24, 5});
    row("Circular Wipe from Center", 0.3, {32, 20}, true, {32, 20});
    row("Circular Wipe from Center", 0.3, {1, 1}, false, {1, 1});
    // The old picture is squeezed into the bottom-right quarter: (50.5 - 32) * 2 = 37 and (30.5 -
    // 20) * 2 = 21.
    row("Shrink to Bottom Right", 0.5, {50, 30}, false, {37, 21});
    row("Shrink to Bottom Right", 0.5, {10, 10}, true, {10, 10});
    // The arms of the diagonal sweeps turn about opposite corners up to the diagonal of the 64 x 40
    // frame (32 degrees): near the end they come close to it and never pass it.
    row("Diagonal Sweep Clockwise", 0.5, {60, 20}, false, {60, 20});
    row("Diagonal Sweep Clockwise", 0.5, {60, 8}, true, {60, 8});
    row("Diagonal Sweep Clockwise", 0.9, {32, 20}, false, {32, 20});
    row("Diagonal Sweep Clockwise", 0.98, {40, 22}, true, {40, 22});
    row("Diagonal Sweep Clockwise", 0.98, {24, 18}, true, {24, 18});
    row("Diagonal Sweep Counter-Clockwise", 0.5, {30, 38}, false, {30, 38});
    row("Diagonal Sweep Counter-Clockwise", 0.5, {15, 38}, true, {15, 38});
    row("Diagonal Sweep Counter-Clockwise", 0.9, {32, 20}, false, {32, 20});
    row("Diagonal Sweep Counter-Clockwise", 0.98, {40, 28}, true, {40, 28});
    row("Diagonal Sweep Counter-Clockwise", 0.98, {24, 12}, true, {24, 12});
}

void TestTransitions::direction() {
    QFETCH(QString, name);
    QFETCH(double, progress);
    QFETCH(QPoint, at);
    QFETCH(bool, fromNew);
    QFETCH(QPoint, source);
    int kind = 0;
    // A linear search by name. The QVERIFY below fails the row if no kind has that name.
    while (kind < TransitionKindCount && TransitionName(kind) != name)
        ++kind;
    QVERIFY(kind < TransitionKindCount);
    const QImage& picture = fromNew ? New() : Old();
    // With noise pictures, a wrong placement matching by chance is unlikely.
    QCOMPARE(Frame(kind, progress).pixel(at), picture.pixel(source));
}

// Kinds that come in from both ends: halfway, a band along each end is new and the middle is
// still old, the same on both sides; at the end the two halves meet.
void TestTransitions::bothEndsMeetInTheMiddle_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vertical"); // the ends are the top and the bottom
    QTest::newRow("Shredded in to Horizon") << "Shredded in to Horizon" << true;
    QTest::newRow("Shredded in to Vertical Center") << "Shredded in to Vertical Center" << false;
    QTest::newRow("Wipe in from Sides") << "Wipe in from Sides" << false;
}

void TestTransitions::bothEndsMeetInTheMiddle() {
    QFETCH(QString, name);
    QFETCH(bool, vertical);
    int kind = 0;
    while (kind < TransitionKindCount && TransitionName(kind) != name)
        ++kind;
    QVERIFY(kind < TransitionKindCount);
    const QImage half = Frame(kind, 0.5), nearEnd = Frame(kind, 0.99);
    // length runs from one end to the other; across runs along each end.
    const int length = vertical ? Old().height() : Old().width();
    const int across = vertical ? Old().width() : Old().height();
    QStringList wrong;
    for (int u = 0; u < length; ++u) {
        // Halfway the edges have come a sixth of the way from each end at least, and less than
        // a third; near the end they have met.
        const bool outer = u < length / 6 || u >= length - length / 6;
        const bool middle = u >= length / 3 && u < length - length / 3;
        for (int v = 0; v < across; ++v) {
            const QPoint at = vertical ? QPoint(v, u) : QPoint(u, v);
            if ((outer && half.pixel(at) != New().pixel(at)) || (middle && half.pixel(at) != Old().pixel(at)))
                wrong << QString("%1,%2 halfway").arg(at.x()).arg(at.y());
            // |2u + 1 - length| is twice the distance of the row's centre from the middle. For
            // length 40 and a tolerance of 4, only rows 18 to 21 may still be old near the end.
            if (nearEnd.pixel(at) != New().pixel(at) && std::abs(2 * u + 1 - length) > length / 10)
                wrong << QString("%1,%2 near the end").arg(at.x()).arg(at.y());
        }
    }
    // At most ten positions are printed, so a broken kind does not flood the log.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(", ")));
}

void TestTransitions::mismatchedPicturesAreMatchedToTheNewOne() {
    // The frame starts as a 3 x 3 mono image. It must come back with the new picture's size and
    // format.
    QImage frame(3, 3, QImage::Format_Mono);
    // The old picture is smaller and in another format, so it must be brought to 64 x 40 before it
    // is drawn.
    const QImage small = Old().scaled(16, 10).convertToFormat(QImage::Format_RGB888);
    RenderTransition(5, small, New(), 0.5, Seed, frame);
    QCOMPARE(frame.size(), New().size());
    QCOMPARE(frame.format(), New().format());
    // The expected value is built with QImage::scaled and its defaults. The check holds only if
    // the renderer enlarges the small picture the same way.
    QCOMPARE(frame.pixel(50, 20), Old().scaled(16, 10).scaled(64, 40).pixel(50, 20));
    QCOMPARE(frame.pixel(10, 20), New().pixel(10, 20));
    // Null pictures give a null frame, even though frame held an image before.
    RenderTransition(5, QImage(), QImage(), 0.5, Seed, frame);
    QVERIFY(frame.isNull());
}

// Only QImage is used, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestTransitions)
#include "TestTransitions.moc"
