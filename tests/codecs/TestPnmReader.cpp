// Portable bitmaps, grey maps and pixmaps of 3 x 2 pixels laid out here, plain and raw, read through
// the importer's entry and held against what the general image library reads from the same bytes.

#include "codecs/MagickCodec.h"
#include "codecs/PictureReader.h"
#include "tests/TestData.h"
#include "tests/codecs/ReaderChecks.h"

#include <QtTest>

namespace {

// A header and the samples written as the kind asks: plain ones as decimal text, raw ones as one
// or two big-endian bytes, raw bitmaps as bits.
QByteArray Pnm(char kind, int maxValue, const QList<int>& samples, int width = 3, int height = 2) {
    // The comment line after the magic number checks that readers skip comments in the header.
    QByteArray bytes = QByteArray("P") + kind + "\n# laid out by hand\n" + QByteArray::number(width) + " " +
                       QByteArray::number(height) + "\n";
    // Bitmaps have no maximum-value line, so maxValue is ignored for kinds 1 and 4.
    const bool bitmap = kind == '1' || kind == '4';
    if (!bitmap) bytes += QByteArray::number(maxValue) + "\n";
    // Kinds 1 to 3 are the plain ones; each sample is followed by a space, so the text always ends
    // with one.
    if (kind <= '3') {
        for (const int s : samples)
            bytes += QByteArray::number(s) + ' ';
    } else if (kind == '4') {
        // One byte per row with pixel x at bit 7 - x, so this layout only holds for widths up to
        // 8; bits {1, 0, 1} pack to 0xA0.
        for (int y = 0; y < height; ++y) {
            uchar packed = 0;
            for (int x = 0; x < width; ++x)
                packed |= uchar(samples[y * width + x] << (7 - x));
            bytes += char(packed);
        }
    } else {
        for (const int s : samples) {
            // Above 255 each sample takes two bytes, high byte first, so 65535 becomes 0xFF 0xFF.
            if (maxValue > 255) bytes += char(s >> 8);
            bytes += char(s & 0xFF);
        }
    }
    return bytes;
}

using Pixels = QList<QRgb>; // the six pixels, row by row

QRgb Grey(int level) {
    return qRgb(level, level, level);
}

// Eighteen samples, three per pixel, giving the six pixels of ColourPixels in order.
const QList<int> ColourSamples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 40, 80, 120};
const Pixels ColourPixels = {qRgb(255, 0, 0),   qRgb(0, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 255, 0), qRgb(0, 0, 0),   qRgb(40, 80, 120)};

// Multiplies every sample; a factor of 257 maps 0..255 onto 0..65535 and 4369 maps 0..15 onto
// 0..65535, so 16-bit files should read back as the same 8-bit colours.
QList<int> Scaled(const QList<int>& samples, int factor) {
    QList<int> scaled;
    for (const int s : samples)
        scaled << s * factor;
    return scaled;
}

} // namespace

class TestPnmReader : public QObject {
    Q_OBJECT
private slots:
    void readsEveryKind_data();
    void readsEveryKind();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

// colorX is the expected description of the source colours; sameAsMagick says whether the general
// library's reading of the same bytes must also agree.
void TestPnmReader::readsEveryKind_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pixels>("pixels");
    QTest::addColumn<QString>("colorX");
    QTest::addColumn<bool>("sameAsMagick");

    const QList<int> bits = {1, 0, 1, 0, 1, 0};
    // In a bitmap 1 is black and 0 is white, the reverse of the grey rows.
    const Pixels bitPixels = {Grey(0), Grey(255), Grey(0), Grey(255), Grey(0), Grey(255)};
    const QList<int> greys = {0, 7, 15, 15, 7, 0};
    // Grey 7 of a maximum of 15 scales to 7 * 255 / 15 = 119.
    const Pixels greyPixels = {Grey(0), Grey(119), Grey(255), Grey(255), Grey(119), Grey(0)};
    QTest::newRow("plain bitmap") << Pnm('1', 1, bits) << bitPixels << "2(1B)" << true;
    // Plain bitmap digits need no separator between them.
    QTest::newRow("plain bitmap, digits run together")
        << QByteArray("P1 3 2 101010") << bitPixels << "2(1B)" << true;
    QTest::newRow("raw bitmap") << Pnm('4', 1, bits) << bitPixels << "2(1B)" << true;
    QTest::newRow("plain grey, maximum 15") << Pnm('2', 15, greys) << greyPixels << "256(8B)" << true;
    QTest::newRow("raw grey, maximum 15") << Pnm('5', 15, greys) << greyPixels << "256(8B)" << true;
    // The general library reads this one as a bitmap, black for white; 0 is black in a grey map.
    QTest::newRow("raw grey, maximum 1")
        << Pnm('5', 1, {0, 1, 1, 0, 0, 1})
        << Pixels{Grey(0), Grey(255), Grey(255), Grey(0), Grey(0), Grey(255)} << "2(1B)" << false;
    QTest::newRow("raw grey, 16 bits")
        << Pnm('5', 65535, Scaled(greys, 4369)) << greyPixels << "65536(16B)" << true;
    QTest::newRow("plain colour") << Pnm('3', 255, ColourSamples) << ColourPixels << "16777216(24B)" << true;
    QTest::newRow("raw colour") << Pnm('6', 255, ColourSamples) << ColourPixels << "16777216(24B)" << true;
    QTest::newRow("raw colour, 16 bits")
        << Pnm('6', 65535, Scaled(ColourSamples, 257)) << ColourPixels << "真彩色(48B)" << true;
    // 500 of a maximum of 1000 is 127.5 in 8 bits, and the expected 128 means the reader rounds to
    // nearest.
    QTest::newRow("raw colour, maximum 1000")
        << Pnm('6', 1000, {1000, 0, 0, 0, 1000, 0, 0, 0, 1000, 500, 500, 0, 0, 0, 0, 0, 0, 0})
        << Pixels{qRgb(255, 0, 0),   qRgb(0, 255, 0), qRgb(0, 0, 255),
                  qRgb(128, 128, 0), qRgb(0, 0, 0),   qRgb(0, 0, 0)}
        << "真彩色(48B)" << true;
    // The general library draws every pixel of this one black.
    QTest::newRow("raw colour, maximum 1")
        << Pnm('6', 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1})
        << Pixels{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), Grey(0), Grey(255)}
        << "8(3B)" << false;
    // A pixmap whose pixels are all grey is described as grey, as before.
    QTest::newRow("raw colour, all grey")
        << Pnm('6', 255, {9, 9, 9, 200, 200, 200, 0, 0, 0, 9, 9, 9, 1, 1, 1, 2, 2, 2})
        << Pixels{Grey(9), Grey(200), Grey(0), Grey(9), Grey(1), Grey(2)} << "256(8B)" << true;
    // The general library wants a space after the last sample; the format does not.
    QTest::newRow("plain grey, no space at the end")
        << QByteArray("P2 3 2 15 0 7 15 15 7 0") << greyPixels << "256(8B)" << false;
    // "7#x" checks that a comment may follow a sample with no space before the '#'.
    QTest::newRow("comments between samples")
        << QByteArray("P2\n3 2 15\n0 7 # seven\n15\n15 7#x\n0\n") << greyPixels << "256(8B)" << true;
}

void TestPnmReader::readsEveryKind() {
    QFETCH(QByteArray, bytes);
    QFETCH(Pixels, pixels);
    QFETCH(QString, colorX);
    QFETCH(bool, sameAsMagick);
    // The six pixels fill the 3 x 2 image row by row: i % 3 is the column and i / 3 the row.
    QImage expected(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        expected.setPixel(i % 3, i / 3, pixels[i]);
    // PictureFault returns an empty string when both the image and the colour description match.
    const SourcePicture picture = ReadPictureBytes(bytes, "pnm");
    const QString fault = PictureFault(picture, expected, colorX);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Rows marked false stop here because the general library reads those bytes differently or
    // refuses them.
    if (!sameAsMagick) return;
    const SourcePicture magick = DecodeWithMagick(bytes, "PNM");
    QVERIFY2(magick.ok(), qPrintable(magick.error));
    // The general library's channel count and depth must give the same description text as the
    // importer's reader.
    QCOMPARE(ColorXText(magick.samplesPerPixel, magick.bitsPerSample), colorX);
    const QString difference = FirstDifference(picture.image, magick.image, 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPnmReader::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // Raw colour data is one byte per sample here, so dropping the last byte leaves the final
    // pixel short.
    const QByteArray raw = Pnm('6', 255, ColourSamples);
    QTest::newRow("raw pixels cut short") << raw.left(raw.size() - 1) << "ends before the pixels";
    QTest::newRow("raw 16-bit pixels cut short")
        << Pnm('5', 65535, {1, 2, 3, 4, 5}) << "ends before the pixels";
    // "P4 3 2\n" is seven bytes, so only the first row's byte follows and the second row is
    // missing.
    QTest::newRow("raw bitmap cut short") << QByteArray("P4 3 2\n\xA0", 8) << "ends before the pixels";
    QTest::newRow("plain pixels cut short")
        << QByteArray("P2 3 2 15 0 7 15 15 7 ") << "ends before the pixels";
    // Plain and raw readers word this refusal differently, so each row checks its own text.
    QTest::newRow("plain sample past the maximum") << Pnm('2', 15, {0, 7, 16, 15, 7, 0}) << "from 0 to 15";
    QTest::newRow("raw sample past the maximum")
        << Pnm('5', 15, {0, 7, 16, 15, 7, 0}) << "more than the maximum 15";
    QTest::newRow("plain sample that is no number") << QByteArray("P3 1 1 255 255 x 0 ") << "from 0 to 255";
    QTest::newRow("plain bitmap digit 2") << QByteArray("P1 3 2 101210") << "from 0 to 1";
    QTest::newRow("maximum 0") << QByteArray("P5 1 1 0\n\x01", 11) << "maximum value";
    QTest::newRow("maximum 65536") << QByteArray("P5 1 1 65536\n\x01\x01", 15) << "maximum value";
    QTest::newRow("no size") << QByteArray("P6\n# only a comment\n") << "no valid size";
    // Any zero dimension is refused as an empty picture before any pixels are read.
    QTest::newRow("width 0") << QByteArray("P6 0 1 255\n") << "empty picture";
    // Only three data bytes follow, so the size limit must be checked before the pixel data is
    // read.
    QTest::newRow("70000 wide") << QByteArray("P6 70000 1 255\n\0\0\0", 18) << "too large";
    QTest::newRow("20000 x 20000") << QByteArray("P5 20000 20000 255\n\0", 20) << "too large";
    // Twenty digits overflow any integer, and this must be refused as no valid size rather than
    // wrap around to a small width.
    QTest::newRow("a width of twenty digits")
        << QByteArray("P5 99999999999999999999 1 255\n\0", 31) << "no valid size";
    // After the maximum value the header needs one whitespace byte before the data.
    QTest::newRow("header without its last space") << QByteArray("P5 1 1 255") << "does not end with a space";
}

void TestPnmReader::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString fault = RefusalFault(bytes, "ppm", "PNM", why);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestPnmReader)
#include "TestPnmReader.moc"
