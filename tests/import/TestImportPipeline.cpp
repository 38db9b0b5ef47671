// Files made here with the real codecs, prepared and stored as the importer does.

#include "codecs/WebpCodec.h"
#include "import/ImportPipeline.h"
#include "shell/UnitLib.h"
#include "tests/PhotoFixture.h"
#include "tests/codecs/HeifFixture.h"
#include "tests/import/ImportFixture.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

namespace {

const QString Key = QStringLiteral("the picture key");

ImportOptions Options(bool limitOn = true) {
    return ImportOptions{ImportSizeLimit(limitOn ? "1" : "0", "800", "600"), Key};
}

QByteArray StoredJpeg(const PreparedFile& file) {
    return DecryptPicStream(file.picture.picData, Key);
}

QImage StoredThumbnail(const PreparedFile& file) {
    return DecodeJpeg(DecryptPicStream(file.picture.smallPic, Key)).image;
}

bool Near(QRgb pixel, QColor colour) {
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40 &&
           qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// A JPEG with an EXIF block whose only entry is the orientation, placed after the JFIF header.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray tiff("MM\0\x2A\0\0\0\x08\0\x01", 10); // big-endian, IFD0 at 8 with one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);   // orientation, SHORT, one value
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(6, '\0'); // value padding, no next IFD
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    const qsizetype afterJfif = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    return QByteArray(jpeg).insert(afterJfif, segment + exif);
}

// The colour of each 8 x 8 quarter of the 16 x 16 BMP below.
QRgb QuarterColour(int x, int y) {
    static const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(240, 240, 240)};
    return colours[(y / 8) * 2 + x / 8];
}

// A 24-bit BMP laid out by hand, bottom-up or top-down (negative height). Its header names
// `colourCount` colours, which a 24-bit picture does not need; `paletteEntries` entries of a
// palette stand between the header and the pixels, where the pixel offset says.
QByteArray Bmp24(bool topDown, quint32 colourCount, int paletteEntries) {
    constexpr int Side = 16, Stride = Side * 3;
    const quint32 pixelsAt = 14 + 40 + 4 * quint32(paletteEntries);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(pixelsAt + Stride * Side) << quint16(0) << quint16(0) << pixelsAt;
    out << quint32(40) << qint32(Side) << qint32(topDown ? -Side : Side) << quint16(1) << quint16(24)
        << quint32(0) << quint32(Stride * Side) << qint32(2835) << qint32(2835) << colourCount << quint32(0);
    for (int i = 0; i < paletteEntries; ++i)
        out << quint32(0x00808080);
    for (int row = 0; row < Side; ++row) {
        const int y = topDown ? row : Side - 1 - row;
        for (int x = 0; x < Side; ++x) {
            const QRgb c = QuarterColour(x, y);
            out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c));
        }
    }
    return bytes;
}

} // namespace

class TestImportPipeline : public QObject {
    Q_OBJECT
    LibraryFixture library;

    QString path(const QString& name) const { return library.dir.filePath(name); }

private slots:
    void sizeLimitSettings_data();
    void sizeLimitSettings();
    void storedSize_data();
    void storedSize();
    void shrunkJpegSource();
    void thumbnailPlacement_data();
    void thumbnailPlacement();
    void colorX_data();
    void colorX();
    void cmykJpegKeepsCmyk();
    void photosComeInUpright_data();
    void photosComeInUpright();
    void photoKeepsItsMetadata_data();
    void photoKeepsItsMetadata();
    void otherFormatsKeepTheirMetadata_data();
    void otherFormatsKeepTheirMetadata();
    void refused_data();
    void refused();
    void rowsComeInListOrder();
    void everyBmpPixelIsRead_data();
    void everyBmpPixelIsRead();
};

void TestImportPipeline::sizeLimitSettings_data() {
    QTest::addColumn<QString>("useWH");
    QTest::addColumn<QString>("maxW");
    QTest::addColumn<QString>("maxH");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QSize>("limit");
    QTest::newRow("on") << "1"
                        << "1024"
                        << "768" << true << QSize(1024, 768);
    QTest::newRow("off") << "0"
                         << "1024"
                         << "768" << false << QSize(1024, 768);
    QTest::newRow("only 1 is on") << "true"
                                  << "1024"
                                  << "768" << false << QSize(1024, 768);
    QTest::newRow("not numbers") << "1"
                                 << "wide"
                                 << "1.5" << true << QSize(800, 600);
    QTest::newRow("empty") << "1"
                           << ""
                           << "" << true << QSize(800, 600);
    QTest::newRow("no pixels") << "1"
                               << "0"
                               << "-5" << true << QSize(800, 600);
}

void TestImportPipeline::sizeLimitSettings() {
    QFETCH(QString, useWH);
    QFETCH(QString, maxW);
    QFETCH(QString, maxH);
    const SizeLimit limit = ImportSizeLimit(useWH, maxW, maxH);
    QTEST(limit.enabled, "enabled");
    QTEST(QSize(limit.LimitW, limit.LimitH), "limit");
}

void TestImportPipeline::storedSize_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("quality");
    QTest::newRow("at the limit") << QSize(800, 600) << QSize(800, 600) << 80;
    QTest::newRow("one column over") << QSize(801, 600) << QSize(800, 599) << 90;
    QTest::newRow("portrait") << QSize(600, 800) << QSize(450, 600) << 90;
    QTest::newRow("panorama") << QSize(3000, 1000) << QSize(800, 266) << 90;
}

// The stored bytes are exactly what the encoder makes of the expected picture at the expected
// quality, and the row carries the stored size but the source's file size.
void TestImportPipeline::storedSize() {
    QFETCH(QSize, source);
    QFETCH(QSize, stored);
    QFETCH(int, quality);
    const QImage picture = Ramp(source.width(), source.height());
    const QString file = WritePng(path("limit.png"), picture);
    const PreparedFile prepared = PrepareFile(file, Options());
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));

    const QImage expected = picture.scaled(stored, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QCOMPARE(StoredJpeg(prepared), EncodeJpeg(expected, quality).data);
    QCOMPARE(prepared.row.SizeX, KiloText(QFileInfo(file).size()));
    QCOMPARE(prepared.row.PicName, QStringLiteral("limit"));

    const int id = InsertPrepared(library.conn, prepared, 1);
    const std::optional<PicRow> row = ReadPicRow(library.conn, id);
    QVERIFY(row);
    QCOMPARE(QSize(row->WidthX, row->HeightX), stored);
    QCOMPARE(row->PicPath, file);
    QCOMPARE(row->ColorX, QStringLiteral("16777216(24B)"));
}

void TestImportPipeline::shrunkJpegSource() {
    const QString file = WriteJpeg(path("big.jpg"), Ramp(1600, 1200));
    const PreparedFile prepared = PrepareFile(file, Options());
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    QCOMPARE(QSize(prepared.row.WidthX, prepared.row.HeightX), QSize(800, 600));
    const JpegHeader header = ReadJpegHeader(StoredJpeg(prepared));
    QCOMPARE(QSize(header.info.width, header.info.height), QSize(800, 600));

    const PreparedFile unlimited = PrepareFile(file, Options(false));
    QCOMPARE(QSize(unlimited.row.WidthX, unlimited.row.HeightX), QSize(1600, 1200));
}

void TestImportPipeline::thumbnailPlacement_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("small, centred") << QSize(50, 30) << QRect(25, 35, 50, 30);
    QTest::newRow("wide") << QSize(400, 100) << QRect(0, 37, 100, 25);
    QTest::newRow("tall") << QSize(100, 400) << QRect(37, 0, 25, 100);
    // The thumbnail is made from the stored (shrunk) picture.
    QTest::newRow("shrunk first") << QSize(3000, 1000) << QRect(0, 34, 100, 33);
}

void TestImportPipeline::thumbnailPlacement() {
    QFETCH(QSize, source);
    QFETCH(QRect, placed);
    const PreparedFile prepared =
        PrepareFile(WritePng(path("thumb.png"), Solid(source.width(), source.height(), Qt::red)), Options());
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    const QImage thumb = StoredThumbnail(prepared);
    QCOMPARE(thumb.size(), QSize(100, 100));
    // Well inside and well outside the placed rectangle; JPEG blurs the edges themselves.
    QVERIFY(Near(thumb.pixel(placed.center()), Qt::red));
    QVERIFY(Near(thumb.pixel(placed.left() + 3, placed.top() + 3), Qt::red));
    if (placed.top() > 4) QVERIFY(Near(thumb.pixel(placed.center().x(), placed.top() - 5), Qt::white));
    if (placed.left() > 4) QVERIFY(Near(thumb.pixel(placed.left() - 5, placed.center().y()), Qt::white));
    QVERIFY(Near(thumb.pixel(placed.right() - 3, placed.bottom() - 3), Qt::red));
}

void TestImportPipeline::colorX_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("colorX");
    auto png = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    QTest::newRow("grey PNG") << "grey.png" << png(Ramp(40, 30, QImage::Format_Grayscale8)) << "256(8B)";
    QTest::newRow("RGB PNG") << "rgb.png" << png(Ramp(40, 30)) << "16777216(24B)";
    QTest::newRow("RGBA PNG") << "rgba.png" << png(Ramp(40, 30, QImage::Format_ARGB32)) << "真彩色(32B)";
    QTest::newRow("grey JPEG") << "grey.jpg" << JpegBytes(Ramp(40, 30), JpegEncodeColor::Grey) << "256(8B)";
    QTest::newRow("colour JPEG") << "colour.jpg" << JpegBytes(Ramp(40, 30)) << "16777216(24B)";
    QTest::newRow("CMYK JPEG") << "cmyk.jpg" << CmykJpegBytes(40, 30) << "真彩色(32B)";
    // The format is known from the bytes, not from the name.
    QTest::newRow("JPEG named .png") << "named.png" << JpegBytes(Ramp(40, 30)) << "16777216(24B)";
}

void TestImportPipeline::colorX() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const PreparedFile prepared = PrepareFile(WriteBytes(path(name), bytes), Options());
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    QTEST(prepared.row.ColorX, "colorX");
}

void TestImportPipeline::cmykJpegKeepsCmyk() {
    const PreparedFile prepared = PrepareFile(WriteBytes(path("cmyk.jpg"), CmykJpegBytes(64, 48)), Options());
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    const JpegHeader stored = ReadJpegHeader(StoredJpeg(prepared));
    QVERIFY(stored.ok());
    QCOMPARE(stored.info.components, 4);
    QCOMPARE(JpegColorModelName(stored.info.colorModel), JpegColorModelName(JpegColorModel::CMYK));
}

void TestImportPipeline::photosComeInUpright_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("sideways"); // stored with width and height swapped
    QTest::addColumn<QPoint>("mark");   // the stored corner that is to be seen top left
    QTest::addColumn<bool>("limitOn");
    QTest::newRow("1 as stored") << 1 << false << QPoint(0, 0) << false;
    QTest::newRow("2 mirrored") << 2 << false << QPoint(1, 0) << false;
    QTest::newRow("3 upside down") << 3 << false << QPoint(1, 1) << false;
    QTest::newRow("4 mirrored upside down") << 4 << false << QPoint(0, 1) << false;
    QTest::newRow("5 transposed") << 5 << true << QPoint(0, 0) << false;
    QTest::newRow("6 turned left") << 6 << true << QPoint(0, 1) << false;
    QTest::newRow("7 transversed") << 7 << true << QPoint(1, 1) << false;
    QTest::newRow("8 turned right") << 8 << true << QPoint(1, 0) << false;
    QTest::newRow("6 shrunk to the limit") << 6 << true << QPoint(0, 1) << true;
}

// A 60 x 30 photo, blue with a red square in its top-left corner as it is to be seen, stored as a
// camera turned or mirrored would store it. It comes in upright: size, picture and thumbnail.
void TestImportPipeline::photosComeInUpright() {
    QFETCH(int, orientation);
    QFETCH(bool, sideways);
    QFETCH(QPoint, mark);
    QFETCH(bool, limitOn);
    QImage sensor(sideways ? 30 : 60, sideways ? 60 : 30, QImage::Format_RGB32);
    sensor.fill(Qt::blue);
    QPainter(&sensor).fillRect(mark.x() * (sensor.width() - 10), mark.y() * (sensor.height() - 10), 10, 10, Qt::red);
    const QString file = WriteBytes(path("turned.jpg"), WithOrientation(EncodeJpeg(sensor, 95).data, orientation));
    const ImportOptions options{ImportSizeLimit(limitOn ? "1" : "0", "40", "40"), Key};
    const PreparedFile prepared = PrepareFile(file, options);
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));

    const int scale = limitOn ? 3 : 2; // 60 x 30 is 40 x 20 under the limit
    QCOMPARE(QSize(prepared.row.WidthX, prepared.row.HeightX), QSize(120, 60) / scale);
    const QImage stored = DecodeJpeg(StoredJpeg(prepared)).image;
    QVERIFY(Near(stored.pixel(2, 2), Qt::red));
    QVERIFY(Near(stored.pixel(stored.width() - 3, 2), Qt::blue));
    QVERIFY(Near(stored.pixel(2, stored.height() - 3), Qt::blue));
    // Unshrunk, the thumbnail shows the photo at its own size from (20, 35).
    if (!limitOn) {
        const QImage thumbnail = StoredThumbnail(prepared);
        QVERIFY(Near(thumbnail.pixel(23, 38), Qt::red));
        QVERIFY(Near(thumbnail.pixel(76, 38), Qt::blue));
    }
}

void TestImportPipeline::photoKeepsItsMetadata_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("limitOn");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("as taken") << 1 << false << QSize(60, 30);
    QTest::newRow("turned upright") << 6 << false << QSize(30, 60);
    QTest::newRow("shrunk to the limit") << 1 << true << QSize(40, 20);
}

// A phone's 60 x 30 photo in Display P3 keeps its date, camera and profile; its EXIF says it is
// upright at its stored size, without the thumbnail of the picture as it was. The list's thumbnail
// carries no profile, so it is drawn in sRGB.
void TestImportPipeline::photoKeepsItsMetadata() {
    QFETCH(int, orientation);
    QFETCH(bool, limitOn);
    QFETCH(QSize, stored);
    const QColor colour(200, 100, 50);
    const QSize sensor(60, 30);
    const QByteArray photo = PhotoJpeg(sensor, colour, CameraExif(orientation, sensor), DisplayP3Profile());
    QVERIFY(ReadPhotoFacts(photo).thumbnail);
    const ImportOptions options{ImportSizeLimit(limitOn ? "1" : "0", "40", "40"), Key};
    const PreparedFile prepared = PrepareFile(WriteBytes(path("photo.jpg"), photo), options);
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));

    QString why;
    QVERIFY2(StoredAsPhoto(ReadPhotoFacts(StoredJpeg(prepared)), stored, &why), qPrintable(why));
    const QColor shown = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(colour);
    const QRgb middle = StoredThumbnail(prepared).pixel(50, 50);
    QVERIFY2(qAbs(qRed(middle) - shown.red()) <= 4 && qAbs(qGreen(middle) - shown.green()) <= 4 &&
                 qAbs(qBlue(middle) - shown.blue()) <= 4,
             qPrintable(QString::number(middle, 16)));
}

namespace {
// A PNG chunk: length, type, data and CRC.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray typed = type + data;
    quint32 crc = 0xFFFFFFFF;
    for (char byte : typed) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    QByteArray chunk(4, 0);
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += typed;
    QByteArray check(4, 0);
    qToBigEndian(~crc, check.data());
    return chunk + check;
}

// A RIFF chunk: type, little-endian length, data padded to an even length.
QByteArray RiffChunk(const QByteArray& type, const QByteArray& data) {
    QByteArray size(4, 0);
    qToLittleEndian(quint32(data.size()), size.data());
    return type + size + data + (data.size() % 2 ? QByteArray(1, 0) : QByteArray());
}

// A simple lossy WebP made extended, with a profile and an EXIF block.
QByteArray WebpWithMetadata(const QImage& picture, const QByteArray& icc, const QByteArray& tiff) {
    const QByteArray simple = EncodeWebp(picture, 90).data; // "RIFF" size "WEBP" "VP8 " ...
    QByteArray header(10, 0);
    header[0] = char(0x20 | 0x08); // ICC profile, EXIF
    qToLittleEndian(quint32(picture.width() - 1), header.data() + 4);
    qToLittleEndian(quint32(picture.height() - 1), header.data() + 7);
    const QByteArray body = QByteArray("WEBP") + RiffChunk("VP8X", header) + RiffChunk("ICCP", icc) +
                            simple.mid(12) + RiffChunk("EXIF", tiff);
    QByteArray size(4, 0);
    qToLittleEndian(quint32(body.size()), size.data());
    return QByteArray("RIFF") + size + body;
}
} // namespace

void TestImportPipeline::otherFormatsKeepTheirMetadata_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "photo.png";
    QTest::newRow("WebP") << "photo.webp";
    QTest::newRow("HEIC") << "photo.heic";
}

// A PNG carries its EXIF block in an eXIf chunk (here after the pixels, where libpng would not
// look) and its profile in iCCP; an extended WebP in its EXIF and ICCP chunks; a HEIC in its Exif
// item and colour property. They go with the stored picture.
void TestImportPipeline::otherFormatsKeepTheirMetadata() {
    QFETCH(QString, name);
    const QSize size(60, 30);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    // The block without its "Exif\0\0" head is the chunks' TIFF structure.
    const QByteArray tiff = CameraExif(1, size).mid(6);
    QByteArray bytes;
    if (name.endsWith(QLatin1String(".png"))) {
        picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        bytes.insert(bytes.size() - 12, PngChunk("eXIf", tiff)); // before IEND
    } else if (name.endsWith(QLatin1String(".webp"))) {
        bytes = WebpWithMetadata(picture, DisplayP3Profile(), tiff);
    } else {
        bytes = PhotoHeic(size, QColor(200, 100, 50), tiff, DisplayP3Profile());
    }
    const PreparedFile prepared = PrepareFile(WriteBytes(path(name), bytes), {SizeLimit{}, Key});
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    QString why;
    QVERIFY2(StoredAsPhoto(ReadPhotoFacts(StoredJpeg(prepared)), size, &why), qPrintable(why));
}

void TestImportPipeline::refused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: nothing is written under the name
    const QByteArray jpeg = JpegBytes(Ramp(320, 240));
    QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("not a picture\n");
    QTest::newRow("empty file") << "empty.png" << QByteArray("");
    QTest::newRow("JPEG cut short") << "cut.jpg" << jpeg.left(jpeg.size() * 2 / 3);
    QTest::newRow("JPEG without its end") << "noend.jpg" << jpeg.left(jpeg.size() - 2);
    QTest::newRow("JPEG claiming 60000 x 60000") << "huge.jpg" << JpegHeaderClaiming(60000, 60000);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Ramp(16, 16).save(&buffer, "PNG");
    }
    QByteArray hugePng = png;
    hugePng.replace(16, 8, QByteArray("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8)); // IHDR 60000 x 60000
    QTest::newRow("PNG claiming 60000 x 60000") << "huge.png" << hugePng;
    QTest::newRow("PNG cut short") << "cut.png" << png.left(png.size() / 2);
    QTest::newRow("vanished") << "gone.jpg" << QByteArray();
}

void TestImportPipeline::refused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = path(name);
    QFile::remove(file);
    if (!bytes.isNull()) WriteBytes(file, bytes);
    const PreparedFile prepared = PrepareFile(file, Options());
    QVERIFY(!prepared.ok());
    QVERIFY(prepared.picture.picData.isEmpty());
}

// Larger files early in the list finish later on their threads; rows still come in list order.
void TestImportPipeline::rowsComeInListOrder() {
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        const int side = i % 3 == 0 ? 1500 : 40;
        files << WriteJpeg(path(QStringLiteral("order%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                           Ramp(side, side));
    }
    files.insert(5, path("missing.jpg"));
    ImportPipeline pipeline(files, Options(false), 2);
    QStringList seen;
    int lastId = 0;
    while (std::optional<PreparedFile> file = pipeline.next()) {
        seen << file->path;
        if (!file->ok()) continue;
        const int id = InsertPrepared(library.conn, *file, 1);
        QVERIFY(id > lastId);
        lastId = id;
    }
    QCOMPARE(seen, files);
}

void TestImportPipeline::everyBmpPixelIsRead_data() {
    QTest::addColumn<QByteArray>("bmp");
    QTest::newRow("16 colours named, palette present") << Bmp24(false, 16, 16);
    QTest::newRow("256 colours named, no palette") << Bmp24(false, 256, 0);
    QTest::newRow("top-down") << Bmp24(true, 0, 0);
    QTest::newRow("top-down, 16 colours named, palette present") << Bmp24(true, 16, 16);
}

// Each pixel comes from the file: two imports store the same bytes, and each quarter its colour.
void TestImportPipeline::everyBmpPixelIsRead() {
    QFETCH(QByteArray, bmp);
    const QString source = WriteBytes(path("counted.bmp"), bmp);
    const PreparedFile first = PrepareFile(source, Options(false));
    const PreparedFile second = PrepareFile(source, Options(false));
    QVERIFY2(first.ok(), qPrintable(first.error));
    QCOMPARE(StoredJpeg(second), StoredJpeg(first));
    QCOMPARE(first.row.ColorX, QString("16777216(24B)"));
    const QImage stored = DecodeJpeg(StoredJpeg(first)).image;
    QCOMPARE(stored.size(), QSize(16, 16));
    for (const QPoint at : {QPoint(3, 3), QPoint(12, 3), QPoint(3, 12), QPoint(12, 12)})
        QVERIFY2(Near(stored.pixel(at), QuarterColour(at.x(), at.y())), qPrintable(QString::number(stored.pixel(at), 16)));
}

QTEST_GUILESS_MAIN(TestImportPipeline)
#include "TestImportPipeline.moc"
