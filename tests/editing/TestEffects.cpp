// The effect dialog's operations on small pictures with expected pixels written here.

#include "editing/Effects.h"

#include <QtTest>

namespace {
const QRgb Black = qRgb(0, 0, 0), White = qRgb(255, 255, 255);

QImage Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Black with one white pixel at (3, 3).
QImage Dot() {
    QImage image = Filled(7, 7, Black);
    image.setPixel(3, 3, White);
    return image;
}

QImage Stripes() {
    QImage image(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, (x / 2) % 2 ? White : Black);
    return image;
}

int WhiteCount(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == White;
    return n;
}
} // namespace

class TestEffects : public QObject {
    Q_OBJECT
private slots:
    void userFilter();
    void userFilterKeepsTheKernelsOrientation_data();
    void userFilterKeepsTheKernelsOrientation();
    void morphology_data();
    void morphology();
    void lensMagnifiesItsMiddle();
    void waveShiftsRows();
    void bumpMapLightsOneSide();
};

void TestEffects::userFilter() {
    const QImage stripes = Stripes();
    QCOMPARE(UserFilter(stripes, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0), stripes);
    // An edge kernel sums to zero: flat areas become the bias.
    const QImage grey = Filled(5, 5, qRgb(77, 77, 77));
    QCOMPARE(UserFilter(grey, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 128), Filled(5, 5, qRgb(128, 128, 128)));
    // A 5 x 5 box with its divisor keeps flat areas.
    QCOMPARE(UserFilter(grey, QList<int>(25, 1), 25, 0), grey);
    // A kernel that is not an odd square changes nothing.
    QCOMPARE(UserFilter(stripes, {1, 1, 1, 1}, 4, 0), stripes);
}

// A kernel reads as it is laid out: its top row weighs the row above the pixel, its left column
// the column to the left.
void TestEffects::userFilterKeepsTheKernelsOrientation_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QList<int>>("kernel");
    QTest::addColumn<int>("bias");
    QTest::addColumn<QImage>("expected");
    const QList<int> horizontalEdge = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    const QList<int> emboss = {-1, -1, 0, -1, 0, 1, 0, 1, 1};
    QImage topDark = Filled(4, 6, White), leftDark = Filled(6, 4, White);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            topDark.setPixel(j, i, Black), leftDark.setPixel(i, j, Black);
    // Lit on the two rows that meet at the edge, where the row below is the brighter one.
    QImage edgeRows = Filled(4, 6, Black);
    for (int x = 0; x < 4; ++x)
        edgeRows.setPixel(x, 2, White), edgeRows.setPixel(x, 3, White);
    // Light from the top left: the dot's top and left neighbours brighten, its bottom and right
    // ones darken, the two other corners see no slope.
    QImage relief = Filled(7, 7, qRgb(128, 128, 128));
    for (const QPoint p : {QPoint(2, 2), QPoint(3, 2), QPoint(2, 3)})
        relief.setPixel(p, White);
    for (const QPoint p : {QPoint(4, 4), QPoint(3, 4), QPoint(4, 3)})
        relief.setPixel(p, Black);
    QTest::newRow("horizontal edge, found") << topDark << horizontalEdge << 0 << edgeRows;
    QTest::newRow("horizontal edge, vertical one ignored") << leftDark << horizontalEdge << 0 << Filled(6, 4, Black);
    QTest::newRow("emboss") << Dot() << emboss << 128 << relief;
}

void TestEffects::userFilterKeepsTheKernelsOrientation() {
    QFETCH(QImage, picture);
    QFETCH(QList<int>, kernel);
    QFETCH(int, bias);
    QFETCH(QImage, expected);
    QCOMPARE(UserFilter(picture, kernel, 1, bias), expected);
}

void TestEffects::morphology_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("whites");
    QTest::newRow("dilate grows the dot to 3 x 3") << int(MorphOp::Dilate) << 9;
    QTest::newRow("erode removes it") << int(MorphOp::Erode) << 0;
    QTest::newRow("open removes it") << int(MorphOp::Open) << 0;
    QTest::newRow("close keeps it") << int(MorphOp::Close) << 1;
    QTest::newRow("median removes it") << int(MorphOp::Median) << 0;
}

void TestEffects::morphology() {
    QFETCH(int, op);
    QFETCH(int, whites);
    const QImage out = Morph(Dot(), MorphOp(op), 3);
    QCOMPARE(WhiteCount(out), whites);
    if (whites) QCOMPARE(out.pixel(3, 3), White);
}

void TestEffects::lensMagnifiesItsMiddle() {
    // Grey rising to the right: what a pixel shows tells where it was taken from.
    QImage ramp(21, 21, QImage::Format_RGB32);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ramp.setPixel(x, y, qRgb(x * 12, x * 12, x * 12));
    QCOMPARE(Lens(ramp, QPointF(10.5, 10.5), 8, 1.0), ramp);
    const QImage lens = Lens(ramp, QPointF(10.5, 10.5), 8, 3.0);
    QCOMPARE(lens.pixel(0, 0), ramp.pixel(0, 0)); // outside the lens
    QCOMPARE(lens.pixel(10, 10), ramp.pixel(10, 10));
    // Inside, a pixel right of the middle shows a point nearer the middle: magnified.
    QVERIFY(qRed(lens.pixel(14, 10)) < qRed(ramp.pixel(14, 10)));
    QVERIFY(qRed(lens.pixel(14, 10)) > qRed(ramp.pixel(10, 10)));
}

void TestEffects::waveShiftsRows() {
    const QImage stripes = Stripes();
    QCOMPARE(Wave(stripes, 0, 10, 0), stripes);
    const QImage wave = Wave(stripes, 2, 8, 90);
    QVERIFY(wave != stripes);
    QCOMPARE(wave.size(), stripes.size());
}

void TestEffects::bumpMapLightsOneSide() {
    // Light from straight above on a flat picture: nothing changes.
    const QImage grey = Filled(6, 6, qRgb(100, 100, 100));
    QCOMPARE(BumpMap(grey, 0, 90, 50), grey);
    // A raised white square lit from the left: its left edge bright, its right edge in shadow.
    QImage square = Filled(12, 12, qRgb(128, 128, 128));
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            square.setPixel(x, y, qRgb(200, 200, 200));
    const QImage lit = BumpMap(square, 180, 45, 255);
    QVERIFY(qRed(lit.pixel(3, 6)) > qRed(lit.pixel(8, 6)));
}

QTEST_GUILESS_MAIN(TestEffects)
#include "TestEffects.moc"
