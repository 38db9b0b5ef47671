// The text layer's pixels: transparency, the room a stamp needs, the turn about the starting point,
// and Chinese glyphs in the default font.

#include "editing/TextStamp.h"
#include "tests/editing/InkBox.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QRegularExpression>
#include <QtTest>

class TestTextStamp : public QObject {
    Q_OBJECT
private slots:
    void whiteTextDoesNotShow();
    void stampNeedsRoom_data();
    void stampNeedsRoom();
    void lineTurnsAboutItsStart_data();
    void lineTurnsAboutItsStart();
    void defaultFontDrawsChineseGlyphs();
};

namespace {

const QSize LayerSize(300, 200);

QImage Stamp(const QString& text, QColor colour = Qt::black, int angle = 0) {
    return TextLayerPicture(LayerSize, DefaultStampFont(), colour, angle, text);
}

} // namespace

void TestTextStamp::whiteTextDoesNotShow() {
    QVERIFY(Ink(Stamp("Mark", Qt::white)).isEmpty());
    const QImage red = Stamp("Mark", QColor(200, 0, 0));
    QVERIFY(!Ink(red).isEmpty());
    // Unsmoothed: every pixel is either the text colour or transparent.
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x) {
            const QRgb pixel = red.pixel(x, y);
            QVERIFY(qAlpha(pixel) == 0 || pixel == qRgb(200, 0, 0));
        }
}

void TestTextStamp::stampNeedsRoom_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("89 x 400") << QSize(89, 400) << false;
    QTest::newRow("400 x 49") << QSize(400, 49) << false;
    QTest::newRow("90 x 50") << QSize(90, 50) << true;
}

void TestTextStamp::stampNeedsRoom() {
    QFETCH(QSize, picture);
    QFETCH(bool, accepted);
    QCOMPARE(CanStampText(picture), accepted);
}

void TestTextStamp::lineTurnsAboutItsStart_data() {
    QTest::addColumn<int>("angle");
    // Where the ink lies from the starting point, in units of the line's width (along) and
    // height (across) of the unturned line.
    QTest::addColumn<QPoint>("alongStep");
    QTest::addColumn<QPoint>("acrossStep");
    QTest::newRow("0 runs right") << 0 << QPoint(1, 0) << QPoint(0, 1);
    QTest::newRow("90 runs upwards") << 90 << QPoint(0, -1) << QPoint(1, 0);
    QTest::newRow("180 runs left") << 180 << QPoint(-1, 0) << QPoint(0, -1);
    QTest::newRow("-90 runs downwards") << -90 << QPoint(0, 1) << QPoint(-1, 0);
}

void TestTextStamp::lineTurnsAboutItsStart() {
    QFETCH(int, angle);
    QFETCH(QPoint, alongStep);
    QFETCH(QPoint, acrossStep);
    const QString text = "MMMMMM";
    QFont font = DefaultStampFont();
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    // The unturned line centred on the layer starts here.
    const QPoint start((LayerSize.width() - width) / 2, (LayerSize.height() - height) / 2);
    const QPoint far = start + alongStep * width + acrossStep * height;
    const QRect cell = QRect(start, far).normalized().adjusted(-2, -2, 2, 2);

    const QRect ink = Ink(Stamp(text, Qt::black, angle));
    QVERIFY2(
        cell.contains(ink),
        qPrintable(QString("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    // The ink fills most of the line's length in the direction it runs.
    const int along = alongStep.x() != 0 ? ink.width() : ink.height();
    QVERIFY(along > width * 3 / 4);
}

void TestTextStamp::defaultFontDrawsChineseGlyphs() {
    const QFont font = DefaultStampFont();
    const QFontInfo info(font);
    QCOMPARE(info.pixelSize(), 16);
    QVERIFY(info.bold());
    QVERIFY2(QRawFont::fromFont(font).supportsCharacter(U'宋'), qPrintable(info.family()));
    // Song-style: a serif face (fonts-noto-cjk has one), not the desktop's default sans.
    QVERIFY2(QRegularExpression("Serif|Song|Sung|Ming|宋").match(info.family()).hasMatch(),
             qPrintable(info.family()));
    // A face without the glyphs draws every character as the same box; real glyphs differ.
    const QImage song = Stamp("宋");
    const QImage word = Stamp("字");
    QVERIFY(!Ink(song).isEmpty());
    QVERIFY(song != word);
    QVERIFY(Ink(song).size() != Ink(word).size() || song.copy(Ink(song)) != word.copy(Ink(word)));
}

QTEST_MAIN(TestTextStamp)
#include "TestTextStamp.moc"
