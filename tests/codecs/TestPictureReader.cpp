// Source pictures made here with the real codecs, read back through the one entry the importer uses.

#include "codecs/HeifCodec.h"
#include "codecs/Jp2Codec.h"
#include "codecs/JpegCodec.h"
#include "codecs/MagickCodec.h"
#include "codecs/PictureReader.h"
#include "codecs/PictureWriter.h"
#include "store/PicRecord.h"
#include "tests/TestData.h"
#include "tests/TestPictures.h"
#include "tests/codecs/Jp2Fixture.h"
#include "tests/codecs/TiffFixture.h"

#include <Magick++.h>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>
#include <functional>

namespace {

QByteArray MagickBytes(Magick::Image image, const char* coder) {
    image.magick(coder);
    // Capping the depth at 8 keeps 16-bit quantum builds from writing deep samples, which the
    // colour-depth rows would report differently.
    image.depth(std::min(int(image.depth()), 8));
    Magick::Blob blob;
    image.write(&blob);
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

Magick::Image Stripes(int colours) {
    Magick::Image image(Magick::Geometry(16, 4), Magick::Color("white"));
    image.type(Magick::TrueColorType);
    for (int x = 0; x < 16; ++x) {
        // Column x gets level (x % colours) / (colours - 1) in red and its complement in blue.
        // With 2 colours this alternates the two extremes. The max against 1 guards against a
        // single colour.
        const double level = double(x % colours) / std::max(colours - 1, 1);
        for (int y = 0; y < 4; ++y)
            image.pixelColor(x, y, Magick::ColorRGB(level, 0.5, 1.0 - level));
    }
    return image;
}

// Qt writes no 4-bit BMP; GraphicsMagick does when asked for a 16-colour palette.
QByteArray FourBitBmp() {
    Magick::Image image = Stripes(16);
    // The colours are reduced to 16 and the image is stored as a palette of depth 4, so the BMP3
    // coder writes 4 bits per pixel.
    image.quantizeColors(16);
    image.quantize();
    image.type(Magick::PaletteType);
    image.depth(4);
    return MagickBytes(image, "BMP3");
}

// An OS/2 bitmap (12-byte core header, palette of 3-byte entries), 4 × 2 pixels in 16 colours.
// Nothing else writes one today. Its palette has no blue and starts with red 8, so the bytes
// where a Windows header keeps the bit count read as 8.
QByteArray Os2FourBitBmp() {
    // The pixels start after the 14-byte file header, the 12-byte core header and 16 three-byte
    // palette entries, at byte 74.
    constexpr quint32 PixelsAt = 14 + 12 + 16 * 3;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    // The file size adds 8 bytes for two rows, each of 4 pixels at 4 bits (2 bytes) padded to 4
    // bytes.
    out << quint32(PixelsAt + 8) << quint16(0) << quint16(0) << PixelsAt;
    // The core header gives its size of 12, a width of 4, a height of 2, one plane and 4 bits, all
    // as 16-bit fields.
    out << quint32(12) << quint16(4) << quint16(2) << quint16(1) << quint16(4);
    // Entries are written blue, green, red. Entry 0 is therefore 0, 0, 8, which puts 8 at byte 28.
    for (int i = 0; i < 16; ++i)
        out << quint8(0) << quint8(i * 16) << quint8(8 + i * 15);
    // Each row packs indices 0, 1, 2 and 3 into two bytes, followed by two bytes of padding.
    for (int row = 0; row < 2; ++row)
        out << quint8(0x01) << quint8(0x23) << quint16(0);
    return bytes;
}

QByteArray QtBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A fixture that cannot be written aborts the run, rather than letting the test go on with
    // empty bytes.
    if (!writer.write(image)) qFatal("fixture not written: %s", qPrintable(writer.errorString()));
    return bytes;
}

QImage Palette(int colours) {
    QImage image(16, 16, QImage::Format_Indexed8);
    // Colour i is (i, 255 - i, i / 2), and pixel (x, y) uses index (x + 16y) % colours. In
    // Palette(4), pixel (1, 0) is index 1, which is (1, 254, 0).
    image.setColorCount(colours);
    for (int i = 0; i < colours; ++i)
        image.setColor(i, qRgb(i, 255 - i, i / 2));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, (x + y * 16) % colours);
    return image;
}

// A 32-bit icon whose left half is transparent and right half opaque blue.
QByteArray HalfTransparentIcon() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            icon.setPixel(x, y, qRgba(0, 0, 255, 255));
    return QtBytes(icon, "ico");
}

// A header of the format claiming a huge picture, with almost no data behind it.
QByteArray HugeBmpHeader(int side) {
    // The file holds the 54 bytes of file and info headers plus 64 zero bytes, far less than the
    // declared size needs.
    QByteArray bytes(54 + 64, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // These set the file size, a pixel offset of 54, a 40-byte info header, the width, the height,
    // one plane and 24 bits per pixel.
    put32(2, quint32(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(side));
    put32(22, quint32(side));
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFF;
    // This is the bitwise CRC-32 used by PNG chunks, with the reflected polynomial, an all-ones
    // start and a final inversion.
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

QByteArray HugePngHeader(int side) {
    // In a PNG the IHDR type sits at byte 12, the width at 16 and the height at 20. The 13 data
    // bytes end at 28, and the CRC follows at 29.
    QByteArray png = QtBytes(QImage(QSize(1, 1), QImage::Format_RGB32), "png");
    // Width and height in IHDR, then its CRC made right again so the reader gets past it.
    qToBigEndian(quint32(side), png.data() + 16);
    qToBigEndian(quint32(side), png.data() + 20);
    // The CRC covers the 4 type bytes and 13 data bytes, which is 17 bytes starting at offset 12.
    qToBigEndian(Crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A codestream of 32 x 24 whose SIZ marker is made to declare another size and tiling.
QByteArray CodestreamDeclaring(QSize size, QSize tile) {
    QByteArray j2k = EncodeJp2(Palette(256).scaled(32, 24), Jp2Container::Codestream).data;
    // In a raw codestream the SIZ fields sit at fixed offsets: the picture width at 8, the height
    // at 12 and the tile size at 24 and 28.
    qToBigEndian(quint32(size.width()), j2k.data() + 8);
    qToBigEndian(quint32(size.height()), j2k.data() + 12);
    qToBigEndian(quint32(tile.width()), j2k.data() + 24);
    qToBigEndian(quint32(tile.height()), j2k.data() + 28);
    return j2k;
}

} // namespace

class TestPictureReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void colourDepthOfRealFiles_data();
    void colourDepthOfRealFiles();
    void coloursSurvive_data();
    void coloursSurvive();
    void jpegKeepsItsBytes();
    void jpeg2000RoundTrip_data();
    void jpeg2000RoundTrip();
    void jpeg2000Components();
    void iconTransparencyBecomesWhite_data();
    void iconTransparencyBecomesWhite();
    void formatComesFromTheBytes();
    void badFilesGiveErrors_data();
    void badFilesGiveErrors();
    void hugeHeadersAreRefusedAtOnce_data();
    void hugeHeadersAreRefusedAtOnce();
    void readsOnSeveralThreads();
    void largePicturesOnSeveralThreads();
    void pngKeepsOnlyWhatThePixelsNeed();
    void deepSamplesComeOutAsEightBits_data();
    void deepSamplesComeOutAsEightBits();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir_;
};

void TestPictureReader::initTestCase() {
    // QtTest runs this before any data function, so the temporary directory and GraphicsMagick are
    // ready before the fixtures that write files or call Magick++.
    QVERIFY(dir_.isValid());
    EnsureMagick();
}

QString TestPictureReader::write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    // A short write would give the reader a fixture different from the one the row describes, so
    // it ends the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

void TestPictureReader::colourDepthOfRealFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("colorX");

    // Converting to a 1-bit image makes Qt write 1-bit BMP and PNG files.
    const QImage mono = Palette(2).convertToFormat(QImage::Format_Mono);
    QTest::newRow("1-bit BMP") << "a.bmp" << QtBytes(mono, "bmp") << "2(1B)";
    QTest::newRow("4-bit BMP") << "a.bmp" << FourBitBmp() << "16(4B)";
    QTest::newRow("4-bit OS/2 BMP") << "a.bmp" << Os2FourBitBmp() << "16(4B)";
    QTest::newRow("8-bit BMP") << "a.bmp" << QtBytes(Palette(256), "bmp") << "256(8B)";
    QTest::newRow("24-bit BMP") << "a.bmp" << QtBytes(QImage(8, 8, QImage::Format_RGB32), "bmp")
                                << "16777216(24B)";
    QTest::newRow("1-bit PNG") << "a.png" << QtBytes(mono, "png") << "2(1B)";
    QTest::newRow("palette PNG") << "a.png" << QtBytes(Palette(256), "png") << "256(8B)";
    QTest::newRow("16-bit grey PNG") << "a.png" << QtBytes(QImage(8, 8, QImage::Format_Grayscale16), "png")
                                     << "65536(16B)";
    QTest::newRow("RGB PNG") << "a.png" << QtBytes(QImage(8, 8, QImage::Format_RGB32), "png")
                             << "16777216(24B)";
    QTest::newRow("RGBA PNG") << "a.png"
                              << QtBytes(Palette(256).convertToFormat(QImage::Format_ARGB32), "png")
                              << "真彩色(32B)";
    QTest::newRow("256-colour GIF") << "a.gif" << EncodeWithMagick(Palette(256), "GIF").data << "256(8B)";
    QTest::newRow("16-colour GIF") << "a.gif" << MagickBytes(Stripes(16), "GIF") << "16(4B)";
    // A CMYK stream stored as YCCK is expected to report four samples of 8 bits.
    QTest::newRow("CMYK JPEG") << "a.jpg" << CmykJpegBytes(8, 8, JCS_YCCK) << "真彩色(32B)";
    QTest::newRow("grey JPEG")
        << "a.jpg" << EncodeJpeg(QImage(8, 8, QImage::Format_RGB32), 80, JpegEncodeColor::Grey).data
        << "256(8B)";
    QTest::newRow("colour JPEG") << "a.jpg" << EncodeJpeg(Palette(256), 80).data << "16777216(24B)";
    QTest::newRow("24-bit TIFF") << "a.tif" << MagickBytes(Stripes(16), "TIFF") << "16777216(24B)";
    QTest::newRow("PPM") << "a.ppm" << MagickBytes(Stripes(16), "PPM") << "16777216(24B)";
    QTest::newRow("PBM") << "a.pbm" << MagickBytes(Stripes(2), "PBM") << "2(1B)";
    QTest::newRow("24-bit TGA") << "a.tga" << MagickBytes(Stripes(16), "TGA") << "16777216(24B)";
    QTest::newRow("PGM") << "a.pgm" << MagickBytes(Stripes(16), "PGM") << "256(8B)";
    QTest::newRow("WBMP, known by its name") << "a.wbmp" << MagickBytes(Stripes(2), "WBMP") << "2(1B)";
    QTest::newRow("DCX") << "a.dcx" << MagickBytes(Stripes(16), "DCX") << "16777216(24B)";
    QTest::newRow("24-bit PCX") << "a.pcx" << MagickBytes(Stripes(16), "PCX") << "16777216(24B)";
    // The icon's transparent half is flattened to white, so it reports 24 bits rather than 32.
    QTest::newRow("icon: the white bitmap") << "a.ico" << HalfTransparentIcon() << "16777216(24B)";
}

void TestPictureReader::colourDepthOfRealFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, colorX);
    const SourcePicture picture = ReadPicture(write(name, bytes));
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QVERIFY(!picture.image.isNull());
    // ColorXText turns the sample count and bits per sample into the expected label.
    QCOMPARE(ColorXText(picture.samplesPerPixel, picture.bitsPerSample), colorX);
}

void TestPictureReader::coloursSurvive_data() {
    QTest::addColumn<QString>("suffix");
    for (const char* suffix : {"png", "bmp", "gif", "tif", "pcx", "tga", "ppm", "jp2", "j2k"})
        QTest::newRow(suffix) << QString(suffix);
}

// Lossless formats keep each pixel exactly, in place.
void TestPictureReader::coloursSurvive() {
    QFETCH(QString, suffix);
    QImage source(5, 3, QImage::Format_RGB32);
    source.fill(qRgb(255, 0, 0));
    // The two marked corners of the bottom row would move if a reader flipped or mirrored the
    // rows.
    source.setPixel(4, 2, qRgb(0, 0, 255));
    source.setPixel(0, 2, qRgb(0, 255, 0));
    const QString path = dir_.filePath("colours." + suffix);
    QCOMPARE(WritePicture(source, path), QString());
    const SourcePicture picture = ReadPicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), source.size());
    QCOMPARE(picture.image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(picture.image.pixel(4, 2), qRgb(0, 0, 255));
    QCOMPARE(picture.image.pixel(0, 2), qRgb(0, 255, 0));
    // Only JPEG sources count as JPEG. A lossless format read back must not.
    QVERIFY(!picture.isJpeg());
}

void TestPictureReader::jpegKeepsItsBytes() {
    const QByteArray cmyk = CmykJpegBytes(8, 8, JCS_YCCK);
    const SourcePicture picture = ReadPicture(write("cmyk.jpeg", cmyk));
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QVERIFY(picture.isJpeg());
    // The JPEG's original bytes are kept byte for byte alongside the decoded picture.
    QCOMPARE(picture.jpegBytes, cmyk);
    QCOMPARE(picture.image.size(), QSize(8, 8));
}

void TestPictureReader::jpeg2000RoundTrip_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QImage>("source");
    QImage gradient(40, 24, QImage::Format_ARGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgba(x * 6, y * 10, 255 - x * 6, 40 + y * 8));
    QImage grey(33, 17, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 7 + y);
    QTest::newRow("jp2 RGBA") << "jp2" << gradient;
    QTest::newRow("j2k RGB") << "j2k" << gradient.convertToFormat(QImage::Format_RGB32);
    QTest::newRow("jp2 grey") << "jp2" << grey;
    // Tall enough to be decoded in several bands of rows.
    QImage tall(1100, 2600, QImage::Format_RGB32);
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            tall.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    QTest::newRow("jp2 RGB in bands") << "jp2" << tall;
}

void TestPictureReader::jpeg2000RoundTrip() {
    QFETCH(QString, suffix);
    QFETCH(QImage, source);
    const QString path = dir_.filePath("round." + suffix);
    QCOMPARE(WritePicture(source, path), QString());
    const SourcePicture picture = ReadPicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    // One component is expected for greyscale, four when alpha is present, and three otherwise.
    // Every format must report 8 bits.
    const int components = source.format() == QImage::Format_Grayscale8 ? 1
                           : source.hasAlphaChannel()                   ? 4
                                                                        : 3;
    QCOMPARE(picture.samplesPerPixel, components);
    QCOMPARE(picture.bitsPerSample, 8);
    QCOMPARE(picture.image.hasAlphaChannel(), source.hasAlphaChannel());
    // Comparing after converting the source to the reader's format requires a lossless round trip.
    QCOMPARE(picture.image, source.convertToFormat(picture.image.format()));
}

// Sources openjpeg writes but our own encoder does not: deep and signed samples, subsampled chroma.
void TestPictureReader::jpeg2000Components() {
    const QString grey12 = dir_.filePath("grey12.j2c");
    // Sample x is x * 4095 / 31, so x = 16 gives 2113 of 4095. On an 8-bit scale that is 131.6,
    // hence the grey of 132 below.
    WriteCodestream(grey12, {32, 8}, {{1, 12}}, [](int, int x, int) { return x * 4095 / 31; });
    SourcePicture picture = ReadPicture(grey12);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(ColorXText(picture.samplesPerPixel, picture.bitsPerSample), QString("4096(12B)"));
    QCOMPARE(picture.image.pixel(0, 3), qRgb(0, 0, 0));
    QCOMPARE(picture.image.pixel(31, 3), qRgb(255, 255, 255));
    QCOMPARE(qGray(picture.image.pixel(16, 3)), 132);

    const QString signedGrey = dir_.filePath("signed.jpc");
    // Signed samples from -128 to 127 are expected to map onto the full range from black to white.
    WriteCodestream(signedGrey, {16, 4}, {{1, 8, true}}, [](int, int x, int) { return x < 8 ? -128 : 127; });
    picture = ReadPicture(signedGrey);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(picture.image.pixel(15, 0), qRgb(255, 255, 255));

    // Tiles, edge tiles cut short and subsampled chroma read as the same picture untiled.
    const auto pattern = [](int c, int x, int y) { return (x * 37 + y * 11 + c * 90) % 256; };
    const QString whole = dir_.filePath("whole.j2k"), tiled = dir_.filePath("tiled.j2k");
    WriteCodestream(whole, {37, 29}, {{1}, {2}, {2}}, pattern);
    // These are the same samples, once as a single tile and once in 16 x 8 tiles, with the last
    // column and row of tiles cut short at 37 x 29. The two reads must give identical images.
    WriteCodestream(tiled, {37, 29}, {{1}, {2}, {2}}, pattern, {16, 8});
    const SourcePicture fromTiles = ReadPicture(tiled);
    QVERIFY2(fromTiles.ok(), qPrintable(fromTiles.error));
    QCOMPARE(fromTiles.image, ReadPicture(whole).image);

    // Y at mid grey with Cr at its top: a strong red, on every pixel of the odd-sized picture.
    const QString ycc = dir_.filePath("ycc.j2k");
    // Y and Cb sit at 128 and Cr at 255. With the usual YCbCr-to-RGB weights, red is 128 + 178,
    // clipped to 255, green is about 128 - 91 = 37, and blue stays 128.
    WriteCodestream(ycc, {17, 9}, {{1}, {2}, {2}}, [](int c, int, int) { return c == 2 ? 255 : 128; });
    picture = ReadPicture(ycc);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(17, 9));
    for (const QPoint at : {QPoint(0, 0), QPoint(16, 8)}) {
        const QRgb rgb = picture.image.pixel(at);
        QCOMPARE(qRed(rgb), 255);
        QVERIFY(qAbs(qGreen(rgb) - 37) <= 2);
        QCOMPARE(qBlue(rgb), 128);
    }
}

void TestPictureReader::iconTransparencyBecomesWhite_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "icon.ico";
    QTest::newRow("capitals") << "ICON.ICO";
}

void TestPictureReader::iconTransparencyBecomesWhite() {
    QFETCH(QString, name);
    const SourcePicture picture = ReadPicture(write(name, HalfTransparentIcon()));
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(16, 16));
    // The alpha channel is dropped entirely after flattening, so the left half reads as opaque
    // white.
    QVERIFY(!picture.image.hasAlphaChannel());
    QCOMPARE(picture.image.pixel(2, 5), qRgb(255, 255, 255));
    QCOMPARE(picture.image.pixel(12, 5), qRgb(0, 0, 255));
    QCOMPARE(picture.samplesPerPixel * picture.bitsPerSample, 24);
}

// The extension does not decide the reader: a PNG named .bmp is read as the PNG it is, and an icon
// under another name keeps its transparency.
void TestPictureReader::formatComesFromTheBytes() {
    const SourcePicture png = ReadPicture(write("named.bmp", QtBytes(Palette(256), "png")));
    QVERIFY2(png.ok(), qPrintable(png.error));
    QCOMPARE(ColorXText(png.samplesPerPixel, png.bitsPerSample), QString("256(8B)"));

    const SourcePicture icon = ReadPicture(write("icon.cur", HalfTransparentIcon()));
    QVERIFY2(icon.ok(), qPrintable(icon.error));
    QCOMPARE(qAlpha(icon.image.pixel(2, 5)), 0);
}

void TestPictureReader::badFilesGiveErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("unsupported");

    const QByteArray png = QtBytes(Palette(256).scaled(200, 200), "png");
    const QByteArray jp2 = EncodeJp2(Palette(256).scaled(64, 64), Jp2Container::Jp2).data;
    // This is a RIFF container whose form type is AVI rather than a picture.
    QByteArray riff("RIFF\x10\0\0\0AVI LIST", 16);
    QByteArray emf(88, '\0');
    emf[0] = 1;
    // The first record type is 1, with the EMF signature at offset 40 of the header.
    emf.replace(40, 4, " EMF");
    QTest::newRow("truncated PNG") << "cut.png" << png.left(png.size() / 2) << false;
    QTest::newRow("truncated JPEG 2000") << "cut.jp2" << jp2.left(jp2.size() / 2) << false;
    Magick::Image tall = Stripes(16);
    tall.scale(Magick::Geometry("16x400!"));
    const QByteArray tiff = MagickBytes(tall, "TIFF");
    QTest::newRow("truncated TIFF") << "cut.tif" << tiff.left(tiff.size() / 2) << false;
    QTest::newRow("TIFF header only") << "head.tif" << tiff.left(8) << false;
    QTest::newRow("PNG signature then garbage")
        << "junk.png" << QByteArray("\x89PNG\r\n\x1A\nrubbish") << false;
    // The flag tells apart bytes no reader recognises, which must give exactly UnsupportedPicture,
    // from a recognised format that fails while decoding.
    QTest::newRow("garbage") << "junk.png" << QByteArray(300, '\x5A') << true;
    QTest::newRow("empty") << "empty.bmp" << QByteArray() << true;
    QTest::newRow("garbage icon") << "junk.ico" << QByteArray(300, '\x01') << false;
    QTest::newRow("AVI") << "clip.avi" << riff << true;
    QTest::newRow("EMF") << "drawing.emf" << emf << true;
    const QByteArray heic = EncodeHeif(Palette(256).scaled(64, 48), HeifCompression::Hevc, 80).data;
    const QByteArray webp = TestDataFile("webp_animated_40x30_red_then_blue.webp");
    QTest::newRow("HEIC cut short") << "cut.heic" << heic.left(heic.size() / 2) << false;
    QTest::newRow("HEIC header only") << "head.heic" << heic.left(40) << false;
    QTest::newRow("animated WebP cut in its first frame") << "cut.webp" << webp.left(100) << false;
    QTest::newRow("WebP header only") << "head.webp" << webp.left(16) << false;
    // An MP4 video has the same box layout as HEIF but no picture brand.
    QTest::newRow("MP4 video") << "clip.heic" << QByteArray("\0\0\0\x18" "ftypisom\0\0\0\0isommp42", 24) << true;
    // A PostScript file posing as a TGA must not reach the PostScript coder.
    QTest::newRow("PostScript as TGA") << "ps.tga" << QByteArray("%!PS-Adobe-3.0\nshowpage\n") << false;
}

void TestPictureReader::badFilesGiveErrors() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, unsupported);
    const SourcePicture picture = ReadPicture(write(name, bytes));
    QVERIFY(!picture.ok());
    QVERIFY(picture.image.isNull());
    // Unrecognised content must produce exactly UnsupportedPicture, and every other failure a
    // different message.
    QCOMPARE(picture.error == UnsupportedPicture, unsupported);
}

void TestPictureReader::hugeHeadersAreRefusedAtOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Beyond the side limit, and within it but beyond the pixel limit.
    QTest::newRow("BMP 100000 x 100000") << "huge.bmp" << HugeBmpHeader(100000);
    QTest::newRow("BMP 40000 x 40000") << "huge.bmp" << HugeBmpHeader(40000);
    QTest::newRow("PNG 100000 x 100000") << "huge.png" << HugePngHeader(100000);
    QTest::newRow("PNG 40000 x 40000") << "huge.png" << HugePngHeader(40000);
    // A tile of 32 x 24 across a height of 1048600 is declared with almost no data behind it.
    QTest::newRow("JPEG 2000 of 32 x 1048600") << "tall.j2k" << CodestreamDeclaring({32, 1048600}, {32, 24});
    // Tiles of 16 x 16 over 4096 x 4096 make 256 x 256 = 65536 tiles.
    QTest::newRow("JPEG 2000 in 65536 tiles") << "tiles.j2k" << CodestreamDeclaring({4096, 4096}, {16, 16});
}

void TestPictureReader::hugeHeadersAreRefusedAtOnce() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const SourcePicture picture = ReadPicture(write(name, bytes));
    QVERIFY(!picture.ok());
    QVERIFY(picture.image.isNull());
}

void TestPictureReader::readsOnSeveralThreads() {
    const QString png = write("thread.png", QtBytes(Palette(256).scaled(300, 300), "png"));
    const QString tif = write("thread.tif", MagickBytes(Stripes(16), "TIFF"));
    // Sixteen reads alternate TIFF (even indices) and PNG (odd indices), and blockingMapped runs
    // them on the global thread pool.
    QList<QString> paths;
    for (int i = 0; i < 16; ++i)
        paths << (i % 2 ? png : tif);
    const QList<bool> read =
        QtConcurrent::blockingMapped(paths, [](const QString& path) { return ReadPicture(path).ok(); });
    QVERIFY(!read.contains(false));
}

// Pictures that each fit the library's memory bound alone must not fail because they are read at
// the same time.
void TestPictureReader::largePicturesOnSeveralThreads() {
    QImage flat(9000, 9000, QImage::Format_RGB32);
    flat.fill(Qt::darkCyan);
    const QString png = write("large.png", QtBytes(flat, "png"));
    // Releasing the 9000 x 9000 RGB32 buffer (about 324 MB) before reading keeps the test's own
    // copy out of the memory in use.
    flat = QImage();
    const QList<QString> paths = {png, png};
    const QList<QString> errors =
        QtConcurrent::blockingMapped(paths, [](const QString& path) { return ReadPicture(path).error; });
    QCOMPARE(errors, QList<QString>({QString(), QString()}));
}

// Text is left behind before decoding, transparency is not; a chunk longer than the file is refused.
void TestPictureReader::pngKeepsOnlyWhatThePixelsNeed() {
    QImage image = Palette(4);
    // Making index 0 transparent and adding a 300000-character text chunk means the PNG carries
    // both tRNS and the comment, as the check below requires.
    image.setColor(0, qRgba(0, 0, 0, 0));
    image.setText("Comment", QString(300000, QLatin1Char('t')));
    const QByteArray png = QtBytes(image, "png");
    QVERIFY(png.contains("tRNS") && png.contains("Comment"));
    const SourcePicture read = ReadPicture(write("text.png", png));
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(qAlpha(read.image.pixel(0, 0)), 0);
    // Pixel (1, 0) uses index 1 of Palette(4), which is (1, 254, 0) and stays opaque.
    QCOMPARE(read.image.pixel(1, 0), qRgb(1, 254, 0));

    QByteArray claims = png;
    // The length field sits 4 bytes before the IDAT type. Setting it to the whole file's size
    // claims more bytes than remain.
    qToBigEndian(quint32(png.size()), claims.data() + png.indexOf("IDAT") - 4);
    const SourcePicture refused = ReadPicture(write("claims.png", claims));
    QVERIFY(refused.error.contains("\"IDAT\" claims"));
}

void TestPictureReader::deepSamplesComeOutAsEightBits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colorX");
    QImage deep(4, 3, QImage::Format_RGBA64);
    deep.fill(QColor(200, 100, 50, 128));
    deep.setPixelColor(3, 2, QColor(0, 0, 0, 0));
    // The files are written in the data function, so each row's file exists before the test reads
    // it by name.
    QVERIFY(deep.save(dir_.filePath("deep.png")));
    WriteTiff(dir_.filePath("deep.tif"), deep, 1);
    WriteTiff(dir_.filePath("half.tif"), deep.convertToFormat(QImage::Format_RGBA8888), 1);
    QTest::newRow("16-bit RGBA PNG") << "deep.png" << "真彩色(64B)";
    QTest::newRow("16-bit RGBA TIFF") << "deep.tif" << "真彩色(64B)";
    QTest::newRow("8-bit RGBA TIFF") << "half.tif" << "真彩色(32B)";
}

// Straight colours and alpha come through at 8 bits, and the header's depth stays the row's.
void TestPictureReader::deepSamplesComeOutAsEightBits() {
    QFETCH(QString, name);
    QFETCH(QString, colorX);
    const SourcePicture picture = ReadPicture(dir_.filePath(name));
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QVERIFY(picture.image.hasAlphaChannel());
    QCOMPARE(picture.image.size(), QSize(4, 3));
    // Premultiplied colours may round by one step.
    const QColor colour = picture.image.pixelColor(0, 0);
    // The alpha of 128 must come through exactly, while red and green may be off by one after
    // premultiplication.
    QCOMPARE(colour.alpha(), 128);
    QVERIFY2(qAbs(colour.red() - 200) <= 1 && qAbs(colour.green() - 100) <= 1 && colour.blue() == 50,
             qPrintable(colour.name()));
    QCOMPARE(qAlpha(picture.image.pixel(3, 2)), 0);
    QCOMPARE(ColorXText(picture.samplesPerPixel, picture.bitsPerSample), colorX);
}

QTEST_GUILESS_MAIN(TestPictureReader)
#include "TestPictureReader.moc"
