// The TIFF reader: strips of any size read a row at a time, orientation, and the kinds it leaves to
// GraphicsMagick.

#include "codecs/PictureReader.h"
#include "store/PicRecord.h"
#include "tests/TestData.h"
#include "tests/codecs/TiffFixture.h"

#include <QTemporaryDir>
#include <QtTest>

// Each test writes its own file name into dir_, which lives as long as the test object.
class TestTiffReader : public QObject {
    Q_OBJECT

private slots:
    void stripsOfAnySizeGiveEveryRow_data();
    void stripsOfAnySizeGiveEveryRow();
    void sixteenBitInkGoesToTheNextReader();
    void floatSamplesGoToTheNextReader_data();
    void floatSamplesGoToTheNextReader();
    void tiffIsTurnedUpright_data();
    void tiffIsTurnedUpright();

private:
    QTemporaryDir dir_;
};

namespace {

// Every row and column different, so that a row put in the wrong place shows.
QImage Gradient(QImage::Format format) {
    // 37 x 29 leaves a short last strip: 29 rows are 3 strips of 8 plus 5, or 5 strips of 5 plus
    // 4.
    QImage image(37, 29, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 6, y * 8, (x + y) * 3));
    return image;
}

} // namespace

void TestTiffReader::stripsOfAnySizeGiveEveryRow_data() {
    QTest::addColumn<QImage::Format>("format");
    // 0 asks WriteTiff for the whole picture in one strip.
    QTest::addColumn<int>("rowsPerStrip");
    QTest::addColumn<int>("compression");
    QTest::newRow("8-bit, one plain strip") << QImage::Format_RGB888 << 0 << int(COMPRESSION_NONE);
    QTest::newRow("8-bit, one deflate strip") << QImage::Format_RGB888 << 0 << int(COMPRESSION_ADOBE_DEFLATE);
    QTest::newRow("16-bit, one deflate strip") << QImage::Format_RGBA64 << 0 << int(COMPRESSION_ADOBE_DEFLATE);
    QTest::newRow("16-bit, strips of 8 rows, LZW") << QImage::Format_RGBA64 << 8 << int(COMPRESSION_LZW);
    QTest::newRow("8-bit, strips of 5 rows, PackBits") << QImage::Format_RGB888 << 5 << int(COMPRESSION_PACKBITS);
}

void TestTiffReader::stripsOfAnySizeGiveEveryRow() {
    QFETCH(QImage::Format, format);
    QFETCH(int, rowsPerStrip);
    QFETCH(int, compression);
    const QImage source = Gradient(format);
    const QString path = dir_.filePath(QStringLiteral("strips.tif"));
    WriteTiff(path, source, 1, rowsPerStrip, uint16_t(compression));
    const SourcePicture picture = ReadPicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    // Only the RGBA64 source carries alpha, so only it may come back with an alpha channel.
    QVERIFY(!picture.image.hasAlphaChannel() || format == QImage::Format_RGBA64);
    // Both sides go to RGB32 so that depth and alpha play no part and the comparison can demand
    // exact equality.
    const QImage opaque = picture.image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(opaque.size(), source.size());
    const QString fault = FirstDifference(opaque, source.convertToFormat(QImage::Format_RGB32), 0);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// ImageMagick writes CMYK at 16 bits a sample, which libtiff's RGBA interface accepts at its check
// and refuses at its start: GraphicsMagick reads it, the colours those of the inks.
void TestTiffReader::sixteenBitInkGoesToTheNextReader() {
    const SourcePicture picture =
        ReadPictureBytes(TestDataFile(QStringLiteral("tiff_cmyk16_red_brown_green_blue_64x48.tif")), "tif");
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(64, 48));
    // Four samples of 16 bits give 64 bits a pixel.
    QCOMPARE(ColorXText(picture.samplesPerPixel, picture.bitsPerSample), QString("真彩色(64B)"));
    // Stored as C, M, Y, K: (0, 100, 100, 0) %, (0, 50, 75, 49.8) %, (100, 0, 100, 0) %, (100, 100, 0, 0) %.
    QCOMPARE(picture.image.pixel(0, 0), qRgb(255, 0, 0));
    // The second ink gives red 255 x 1 x 0.502 ≈ 128, green 255 x 0.5 x 0.502 ≈ 64, blue 255 x
    // 0.25 x 0.502 ≈ 32.
    QCOMPARE(picture.image.pixel(63, 0), qRgb(128, 64, 32));
    QCOMPARE(picture.image.pixel(0, 47), qRgb(0, 255, 0));
    QCOMPARE(picture.image.pixel(63, 47), qRgb(0, 0, 255));
}

void TestTiffReader::floatSamplesGoToTheNextReader_data() {
    QTest::addColumn<bool>("withAlpha");
    QTest::newRow("grey") << false;
    QTest::newRow("grey and alpha") << true;
}

// GraphicsMagick reads them at 16 bits a sample; the picture is narrowed in its pixel memory.
void TestTiffReader::floatSamplesGoToTheNextReader() {
    QFETCH(bool, withAlpha);
    // Levels wrap into 0 to 255; alpha reaches 31 x 8 = 248 at most.
    const auto level = [](int x, int y) { return (x * 7 + y * 13) % 256; };
    const auto alpha = [](int x, int) { return x * 8; };
    const QString path = dir_.filePath(QStringLiteral("float.tif"));
    // Unary plus turns the captureless lambda into the function pointer WriteFloatTiff takes;
    // nullptr writes grey alone.
    WriteFloatTiff(path, QSize(32, 19), level, withAlpha ? +alpha : nullptr);
    const SourcePicture picture = ReadPicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(32, 19));
    QCOMPARE(picture.image.hasAlphaChannel(), withAlpha);
    const QImage straight = picture.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 32; ++x) {
            const int v = level(x, y);
            // Exact equality needs each float v / 255 to narrow back to v.
            QCOMPARE(straight.pixel(x, y), qRgba(v, v, v, withAlpha ? alpha(x, y) : 255));
        }
}

// Orientation tag values 1 to 8, with the upright size and where red and blue must land after the
// reader turns the picture.
void TestTiffReader::tiffIsTurnedUpright_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("blue");
    // Stored 3 x 2 with red at (0, 0) and blue at (1, 0).
    QTest::newRow("1 as stored") << 1 << QSize(3, 2) << QPoint(0, 0) << QPoint(1, 0);
    QTest::newRow("2 mirrored") << 2 << QSize(3, 2) << QPoint(2, 0) << QPoint(1, 0);
    QTest::newRow("3 upside down") << 3 << QSize(3, 2) << QPoint(2, 1) << QPoint(1, 1);
    QTest::newRow("4 flipped") << 4 << QSize(3, 2) << QPoint(0, 1) << QPoint(1, 1);
    QTest::newRow("5 transposed") << 5 << QSize(2, 3) << QPoint(0, 0) << QPoint(0, 1);
    // Stored row 0 is the upright right-hand column: stored (x, y) goes to (1 - y, x), so red (0,
    // 0) lands at (1, 0) and blue (1, 0) at (1, 1).
    QTest::newRow("6 turned right") << 6 << QSize(2, 3) << QPoint(1, 0) << QPoint(1, 1);
    QTest::newRow("7 transversed") << 7 << QSize(2, 3) << QPoint(1, 2) << QPoint(1, 1);
    QTest::newRow("8 turned left") << 8 << QSize(2, 3) << QPoint(0, 2) << QPoint(0, 1);
}

void TestTiffReader::tiffIsTurnedUpright() {
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, red);
    QFETCH(QPoint, blue);
    QImage stored(3, 2, QImage::Format_RGB888);
    stored.fill(Qt::white);
    stored.setPixelColor(0, 0, Qt::red);
    stored.setPixelColor(1, 0, Qt::blue);
    // A distinct name per orientation keeps each row's file apart.
    const QString path = dir_.filePath(QStringLiteral("turned%1.tif").arg(orientation));
    WriteTiff(path, stored, orientation);
    const SourcePicture picture = ReadPicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), size);
    QCOMPARE(picture.image.pixel(red), qRgb(255, 0, 0));
    QCOMPARE(picture.image.pixel(blue), qRgb(0, 0, 255));
    // Three 8-bit samples, whatever the orientation.
    QCOMPARE(ColorXText(picture.samplesPerPixel, picture.bitsPerSample), QString("16777216(24B)"));
}

QTEST_GUILESS_MAIN(TestTiffReader)
#include "TestTiffReader.moc"
