// The editing operations on small pictures whose expected pixels are written here.

#include "editing/PictureOps.h"
#include "editing/Selection.h"
#include "codecs/SourcePicture.h"
#include "editing/UndoStep.h"

#include <QPainter>
#include <QtTest>

namespace {
// RGB32 stores every pixel with full alpha, so pixel() reads back exactly the qRgb value given
// here, and the tests can compare with plain qRgb constants.
QImage Filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// 300 x 200 grey with a red top-left corner pixel and a green one at the top right.
QImage Marked() {
    // The two corners carry different colours so that every quarter turn and flip can be told
    // apart by where red and green end up.
    QImage image = Filled(300, 200, qRgb(128, 128, 128));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(299, 0, qRgb(0, 255, 0));
    return image;
}

// One row of grey levels.
QImage GreyRow(std::initializer_list<int> levels) {
    // The image is one pixel high and as wide as the list; each level becomes an equal red, green
    // and blue, so any channel reads the level back.
    QImage image(int(levels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int v : levels)
        image.setPixel(x++, 0, qRgb(v, v, v));
    return image;
}

// The mask is 0 outside the ellipse and 255 inside it. QPainter does not antialias shapes unless
// asked, and NoPen adds no outline, so no edge pixel lies between the two values.
QImage CircleMask(int side, QRect circle) {
    QImage mask(side, side, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(circle);
    return mask;
}
} // namespace

// Each slot ending in _data fills a table, and the slot of the same name without it runs once for
// each row of that table.
class TestPictureOps : public QObject {
    Q_OBJECT
private slots:
    void quarterTurns_data();
    void quarterTurns();
    void turnsThatGiveThePictureBack_data();
    void turnsThatGiveThePictureBack();
    void freeRotationGrowsTheCanvasCounterClockwise();
    void resultSizesAreKnownBeforehand_data();
    void resultSizesAreKnownBeforehand();
    void turningAPhotoAgainPassesTheReadersLimit();
    void flips();
    void greyByTheWeightsInTheSelectionOnly();
    void blackWhiteThresholdsAtTheMean();
    void contrastPushesFromTheMeanAndClips_data();
    void contrastPushesFromTheMeanAndClips();
    void contrastInTheSelectionUsesTheWholeMean();
    void borderFramesThePicture();
    void cropKeepsTheRectangle();
    void pasteFillsOnlyTheCircle();
    void pasteWithoutSelectionReplaces();
    void mergeLayerClipsToThePicture();
    void undoKeepsOneStep();
};

void TestPictureOps::quarterTurns_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPoint>("redAt");
    QTest::addColumn<QPoint>("greenAt");
    // -90 turns clockwise: the top-left corner goes to the top right.
    QTest::newRow("left -90") << -90.0 << QPoint(199, 0) << QPoint(199, 299);
    // +90 turns counter-clockwise: red at (0,0) of the 300 x 200 picture goes to the bottom left
    // (0,299) of the 200 x 300 result, and green at the top right goes to the top left.
    QTest::newRow("right +90") << 90.0 << QPoint(0, 299) << QPoint(0, 0);
    // 270 must land each corner exactly where -90 does.
    QTest::newRow("270 is -90") << 270.0 << QPoint(199, 0) << QPoint(199, 299);
    QTest::newRow("half turn") << 180.0 << QPoint(299, 199) << QPoint(0, 199);
}

void TestPictureOps::quarterTurns() {
    QFETCH(double, degrees);
    QFETCH(QPoint, redAt);
    QFETCH(QPoint, greenAt);
    const QImage turned = RotatePicture(Marked(), degrees);
    // A quarter turn swaps width and height; a half turn keeps 300 x 200.
    QCOMPARE(turned.size(), degrees == 180.0 ? QSize(300, 200) : QSize(200, 300));
    QCOMPARE(turned.pixel(redAt), qRgb(255, 0, 0));
    QCOMPARE(turned.pixel(greenAt), qRgb(0, 255, 0));

    // A black-and-white picture turns as exactly.
    const QImage bw = RotatePicture(ToBlackWhite(Marked(), 100), degrees);
    // By ToGrey's weights red is far darker than green (about 53 against 181 of 255), so threshold
    // 100 sends red to black and green to white, and the turn must move them without blurring.
    QCOMPARE(QColor(bw.pixel(redAt)), QColor(Qt::black));
    QCOMPARE(QColor(bw.pixel(greenAt)), QColor(Qt::white));
}

// Every row adds up to a whole number of turns, so the result must equal the picture pixel for
// pixel, with nothing resampled.
void TestPictureOps::turnsThatGiveThePictureBack_data() {
    QTest::addColumn<QList<double>>("turns");
    QTest::newRow("four left turns") << QList<double>{-90, -90, -90, -90};
    QTest::newRow("rotate 0") << QList<double>{0};
    QTest::newRow("rotate 360") << QList<double>{360};
    QTest::newRow("there and back") << QList<double>{90, -90};
}

void TestPictureOps::turnsThatGiveThePictureBack() {
    QFETCH(QList<double>, turns);
    QImage picture = Marked();
    for (double t : turns)
        picture = RotatePicture(picture, t);
    QCOMPARE(picture, Marked());
}

void TestPictureOps::freeRotationGrowsTheCanvasCounterClockwise() {
    // Blue with a red block at the middle of the right edge.
    QImage picture = Filled(300, 200, qRgb(0, 0, 255));
    for (int y = 90; y < 110; ++y)
        for (int x = 270; x < 300; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const QImage turned = RotatePicture(picture, 30);
    // 300 cos 30 + 200 sin 30 = 359.8, 300 sin 30 + 200 cos 30 = 323.2.
    QCOMPARE(turned.size(), QSize(360, 324));
    // The corners lie outside the turned picture, so they show the white the grown canvas is
    // filled with.
    for (QPoint corner : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 323), QPoint(359, 323)})
        QCOMPARE(turned.pixel(corner), qRgb(255, 255, 255));
    // (180,162) is the centre of the 360 x 324 result, and the picture's centre stays there.
    QCOMPARE(turned.pixel(180, 162), qRgb(0, 0, 255));
    // The right-middle point (135 px right of the centre) turned counter-clockwise lands up and right.
    QCOMPARE(turned.pixel(180 + 117, 162 - 67), qRgb(255, 0, 0));
    // The mirrored point below stays white, which tells a counter-clockwise turn from a clockwise
    // one.
    QCOMPARE(turned.pixel(180 + 117, 162 + 67), qRgb(255, 255, 255));
    // The edges are smoothed: some pixels lie between blue and white.
    bool between = false;
    // A blend of blue (0,0,255) and white keeps blue at 255 with red somewhere between, while an
    // unsmoothed edge gives red only 0 or 255; the loop stops at the first such pixel on row 40.
    for (int x = 0; x < turned.width() && !between; ++x) {
        const QRgb p = turned.pixel(x, 40);
        between = qBlue(p) == 255 && qRed(p) > 10 && qRed(p) < 245;
    }
    QVERIFY(between);
}

void TestPictureOps::resultSizesAreKnownBeforehand_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("border");
    QTest::newRow("quarter turn") << QSize(30, 20) << 90.0 << 1;
    QTest::newRow("free turn") << QSize(30, 20) << 30.0 << 5;
    // An angle this close to 90 checks that the size estimate and the rotation agree on how they
    // treat it.
    QTest::newRow("nearly a quarter") << QSize(300, 200) << 90.0000001 << 0;
    QTest::newRow("backwards past a whole turn") << QSize(17, 41) << -412.5 << 3;
    QTest::newRow("one pixel") << QSize(1, 1) << 45.0 << 2;
}

// The sizes the refusal of oversized results is judged on are the sizes the operations make.
void TestPictureOps::resultSizesAreKnownBeforehand() {
    QFETCH(QSize, picture);
    QFETCH(double, degrees);
    QFETCH(int, border);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // Both pairs must agree exactly, or the check that refuses oversized results would judge a
    // size other than the one made.
    QCOMPARE(RotatedSize(picture, degrees), RotatePicture(image, degrees).size());
    QCOMPARE(BorderedSize(picture, border), AddBorder(image, border, Qt::red).size());
}

// A 5120 x 2880 wallpaper turned by 30 degrees three times: the third result would pass the
// readers' 100 megapixels, so it is refused before it is made.
void TestPictureOps::turningAPhotoAgainPassesTheReadersLimit() {
    QSize size(5120, 2880);
    for (int turn = 1; turn <= 3; ++turn) {
        // The sizes grow from 5120 x 2880 to about 5874 x 5054, then about 7614 x 7314, then about
        // 10251 x 10141, near 104 megapixels.
        size = RotatedSize(size, 30);
        QCOMPARE(ReadableSize(size), turn < 3);
    }
    QVERIFY(ReadableSize(QSize(PictureMaxSide, 1500)));
    QVERIFY(!ReadableSize(QSize(PictureMaxSide + 1, 1)));
    // 10001 x 10000 is just over 100,000,000 pixels.
    QVERIFY(!ReadableSize(QSize(10001, 10000)));
}

void TestPictureOps::flips() {
    QImage picture(3, 2, QImage::Format_RGB32);
    // Red is i * 40, so all six pixels (0 to 200) differ and any misplaced pixel is caught.
    for (int i = 0; i < 6; ++i)
        picture.setPixel(i % 3, i / 3, qRgb(i * 40, 0, 0));
    const QImage h = FlipHorizontal(picture);
    const QImage v = FlipVertical(picture);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            QCOMPARE(h.pixel(x, y), picture.pixel(2 - x, y));
            QCOMPARE(v.pixel(x, y), picture.pixel(x, 1 - y));
        }
}

void TestPictureOps::greyByTheWeightsInTheSelectionOnly() {
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(200, 100, 50)); // (4200 + 7100 + 400) div 100 = 117
    picture.setPixel(1, 0, qRgb(255, 255, 255));
    QCOMPARE(ToGrey(picture).pixel(0, 0), qRgb(117, 117, 117));
    // The weights add up to 100, so white stays 255 in every channel.
    QCOMPARE(ToGrey(picture).pixel(1, 0), qRgb(255, 255, 255));

    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.scanLine(0)[1] = 255; // only the white one
    // The mask is 0 over the first pixel, so it keeps its colour; only pixels the mask marks are
    // greyed.
    QCOMPARE(ToGrey(picture, mask).pixel(0, 0), qRgb(200, 100, 50));

    const QImage bw = ToBlackWhite(picture, 100);
    // Black and white are already grey, so greying the black-and-white result must not change it.
    QCOMPARE(ToGrey(bw), bw);
}

void TestPictureOps::blackWhiteThresholdsAtTheMean() {
    // (100 + 127 + 128 + 157) / 4 = 512 / 4 = 128.
    const QImage picture = GreyRow({100, 127, 128, 157}); // mean 128
    QCOMPARE(BlackWhiteThreshold(picture), 128);
    const QImage bw = ToBlackWhite(picture);
    QCOMPARE(bw.format(), QImage::Format_Mono);
    QCOMPARE(bw.size(), picture.size());
    // Levels below the threshold take index 0 and those at or above it index 1, so 127 is black
    // and 128 white.
    QCOMPARE(bw.pixelIndex(0, 0), 0);
    QCOMPARE(bw.pixelIndex(1, 0), 0);
    QCOMPARE(bw.pixelIndex(2, 0), 1);
    QCOMPARE(bw.pixelIndex(3, 0), 1);
    QCOMPARE(QColor(bw.pixel(3, 0)), QColor(Qt::white));
}

void TestPictureOps::contrastPushesFromTheMeanAndClips_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QList<int>>("expected");
    // The mean is 128, and strength 50 pushes each level six times as far from it: 128 - 6 * 8 =
    // 80 and 128 + 6 * 8 = 176.
    QTest::newRow("six-fold about 128") << GreyRow({120, 136}) << QList<int>{80, 176};
    // 128 - 6 * 28 = -40 is clipped to 0 and 128 + 6 * 28 = 296 to 255.
    QTest::newRow("clipped at both ends") << GreyRow({100, 156}) << QList<int>{0, 255};
    // The true mean is 128.5; 128 staying 128 and 129 becoming 134 shows the mean is rounded down
    // to 128.
    QTest::newRow("whole-number mean 128") << GreyRow({128, 129}) << QList<int>{128, 134};
}

void TestPictureOps::contrastPushesFromTheMeanAndClips() {
    QFETCH(QImage, picture);
    QFETCH(QList<int>, expected);
    const QImage out = Contrast(picture, 50);
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(out.pixel(x, 0), qRgb(expected[x], expected[x], expected[x]));
}

void TestPictureOps::contrastInTheSelectionUsesTheWholeMean() {
    QImage picture = GreyRow({120, 136, 128});
    QImage mask(3, 1, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.scanLine(0)[0] = 255;
    // Only the first pixel is selected, but the mean is still (120 + 136 + 128) / 3 = 128 over the
    // whole row, so 120 becomes 80; a mean over the selection alone (120) would leave it at 120.
    const QImage out = Contrast(picture, 50, mask);
    QCOMPARE(out.pixel(0, 0), qRgb(80, 80, 80));
    QCOMPARE(out.pixel(1, 0), qRgb(136, 136, 136));
}

void TestPictureOps::borderFramesThePicture() {
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QImage framed = AddBorder(Filled(300, 200, blue), 5, QColor(red));
    // A 5 px border adds 10 to each side: 300 x 200 becomes 310 x 210.
    QCOMPARE(framed.size(), QSize(310, 210));
    for (QPoint p : {QPoint(0, 0), QPoint(4, 4), QPoint(309, 209), QPoint(305, 100), QPoint(150, 4)})
        QCOMPARE(framed.pixel(p), red);
    for (QPoint p : {QPoint(5, 5), QPoint(304, 204), QPoint(150, 100)})
        QCOMPARE(framed.pixel(p), blue);
}

void TestPictureOps::cropKeepsTheRectangle() {
    const QImage picture = Marked();
    // The rectangle runs to x 339, past the picture's last column 299, so only columns 290 to 299
    // remain and green moves from 299 to 9.
    const QImage cropped = CropPicture(picture, QRect(290, 0, 50, 20));
    QCOMPARE(cropped.size(), QSize(10, 20)); // clipped to the picture
    QCOMPARE(cropped.pixel(9, 0), qRgb(0, 255, 0));
    // A rectangle wholly outside the picture gives a null image.
    QVERIFY(CropPicture(picture, QRect(400, 0, 10, 10)).isNull());

    // The rectangle a selection hands to the crop.
    QImage mask(300, 200, QImage::Format_Grayscale8);
    mask.fill(0);
    // The QPainter is a temporary, destroyed at the end of the statement, which ends its painting
    // before the mask is read.
    QPainter(&mask).fillRect(QRect(12, 30, 7, 5), QColor(255, 255, 255));
    // The bounds are the tightest rectangle around the nonzero mask pixels.
    QCOMPARE(SelectionBounds(mask), QRect(12, 30, 7, 5));
    mask.fill(0);
    QVERIFY(SelectionBounds(mask).isEmpty());
}

void TestPictureOps::pasteFillsOnlyTheCircle() {
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0);
    const QRect circle(4, 4, 12, 12);
    const QImage mask = CircleMask(20, circle);
    const QImage out = PasteInto(Filled(20, 20, white), Filled(3, 3, red), mask, circle);
    QCOMPARE(out.size(), QSize(20, 20));
    // The 3 x 3 paste reaches (10,10) and (10,5), far beyond three pixels from the rectangle's
    // corner, so it covers the circle's rectangle instead of sitting at its corner.
    QCOMPARE(out.pixel(10, 10), red);
    QCOMPARE(out.pixel(10, 5), red);
    // The corners of the bounding rectangle lie outside the circle.
    for (QPoint p : {QPoint(4, 4), QPoint(15, 4), QPoint(4, 15), QPoint(15, 15), QPoint(0, 0)})
        QCOMPARE(out.pixel(p), white);
}

void TestPictureOps::pasteWithoutSelectionReplaces() {
    const QImage pasted = Filled(7, 3, qRgb(1, 2, 3));
    // With no mask and an empty rectangle the pasted image replaces the picture outright, its 7 x
    // 3 size included.
    QCOMPARE(PasteInto(Marked(), pasted, QImage(), QRect()), pasted);
}

void TestPictureOps::mergeLayerClipsToThePicture() {
    // The layer's rectangle runs to 11 in both directions, past the 10 x 10 picture; the result
    // keeps the picture's size.
    const QImage out = MergeLayer(Filled(10, 10, qRgb(0, 0, 0)), Filled(2, 2, qRgb(255, 0, 0)), QRect(8, 8, 4, 4));
    QCOMPARE(out.size(), QSize(10, 10));
    QCOMPARE(out.pixel(9, 9), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(7, 7), qRgb(0, 0, 0));
}

void TestPictureOps::undoKeepsOneStep() {
    UndoStep undo;
    QVERIFY(!undo.HasStep());
    QImage working = Marked();
    undo.Take(working);
    // ToGrey makes a new image, so the step taken before it still holds the red corner.
    working = ToGrey(working);
    QVERIFY(working.pixel(0, 0) != qRgb(255, 0, 0));
    QVERIFY(undo.HasStep());
    working = undo.Restore();
    QCOMPARE(working, Marked());
    // A second undo has nothing to give.
    QVERIFY(!undo.HasStep());
    QVERIFY(undo.Restore().isNull());
}

QTEST_GUILESS_MAIN(TestPictureOps)
#include "TestPictureOps.moc"
