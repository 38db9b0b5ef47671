/*
 * Checks how a picture becomes its stored record and how it reads back: the square thumbnail drawn
 * on white, the colour-depth text, the size limit, and the JPEG bytes enciphered with a key.
 * Encoded records are deciphered and compared with plain JPEG encodes of the same image, so the
 * stored bytes are pinned exactly, not only their look. Thumbnails built row by row must equal
 * those built from the whole image. Readers turn unreadable values into a "missing picture" error,
 * and encoding on worker threads must give the same bytes as on one thread.
 */
#include "store/PicRecord.h"

#include "codecs/JpegCodec.h"
#include "shell/UnitLib.h"

#include <QtConcurrent>
#include <QtTest>

namespace {

// Every record is enciphered and read back with this key; one unreadable row reads with a
// different key.
const QString Key = QStringLiteral("picture key of the test");
const QRgb Red = qRgb(220, 20, 20);
const QRgb White = qRgb(255, 255, 255);

QImage Solid(int width, int height, QRgb colour = Red) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// True when each channel differs by at most tolerance, 10 by default; JPEG is lossy, so decoded
// colours are compared this way.
bool Near(QRgb a, QRgb b, int tolerance = 10) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// An enabled limit with the given box; tests switch enabled off when a row needs it.
SizeLimit Limit(int width, int height) {
    SizeLimit limit;
    limit.enabled = true;
    limit.LimitW = width;
    limit.LimitH = height;
    return limit;
}

} // namespace

class TestPicRecord : public QObject {
    Q_OBJECT
private slots:
    void thumbnailPlacement_data();
    void thumbnailPlacement();
    void thumbnailIsNotSmoothed();
    void thumbnailFromRowsIsTheSame_data();
    void thumbnailFromRowsIsTheSame();
    void colorXText_data();
    void colorXText();
    void limitedSize_data();
    void limitedSize();
    void encodedPictureReadsBack_data();
    void encodedPictureReadsBack();
    void jpegSourceKeepsItsColourModel_data();
    void jpegSourceKeepsItsColourModel();
    void transparentPartsAreStoredWhite();
    void unreadableValueIsMissingPicture_data();
    void unreadableValueIsMissingPicture();
    void previewFitsTheBox_data();
    void previewFitsTheBox();
    void workerThreadsGiveTheSameBytes();
};

void TestPicRecord::thumbnailPlacement_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("drawn");
    // A 50x30 picture is not enlarged but centred: (100-50)/2 = 25 and (100-30)/2 = 35.
    QTest::newRow("small, centred at own size") << QSize(50, 30) << QRect(25, 35, 50, 30);
    // 400x100 scales to 100x25; the top edge is (100-25)/2 = 37.5, rounded down to 37.
    QTest::newRow("wide") << QSize(400, 100) << QRect(0, 37, 100, 25);
    QTest::newRow("tall") << QSize(100, 400) << QRect(37, 0, 25, 100);
    QTest::newRow("exactly the square") << QSize(100, 100) << QRect(0, 0, 100, 100);
    // One pixel lands at (100-1)/2 = 49.5, rounded down to 49.
    QTest::newRow("one pixel") << QSize(1, 1) << QRect(49, 49, 1, 1);
}

void TestPicRecord::thumbnailPlacement() {
    QFETCH(QSize, picture);
    QFETCH(QRect, drawn);
    const QImage thumb = MakeThumbnail(Solid(picture.width(), picture.height()));
    QCOMPARE(thumb.size(), QSize(ThumbSide, ThumbSide));
    // Every pixel must be exactly red inside the drawn rectangle and exactly white outside it, so
    // edges carry no blended colours.
    for (int y = 0; y < ThumbSide; ++y)
        for (int x = 0; x < ThumbSide; ++x)
            if (thumb.pixel(x, y) != (drawn.contains(x, y) ? Red : White))
                QFAIL(qPrintable(QStringLiteral("wrong pixel at %1,%2").arg(x).arg(y)));
}

void TestPicRecord::thumbnailIsNotSmoothed() {
    // Columns of two pixels, alternately black and white: halving keeps pure black and white.
    QImage stripes(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, (x / 2) % 2 ? White : qRgb(0, 0, 0));
    // 400x300 is drawn 100x75 from row 12 down, so row 50 lies inside the picture.
    const QImage thumb = MakeThumbnail(stripes);
    for (int x = 0; x < ThumbSide; ++x) {
        // Any grey value would mean neighbouring pixels were averaged.
        const QRgb pixel = thumb.pixel(x, 50);
        QVERIFY2(pixel == White || pixel == qRgb(0, 0, 0), qPrintable(QString::number(x)));
    }
}

void TestPicRecord::thumbnailFromRowsIsTheSame_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("bottomUp");
    // Odd sizes such as 1503x1001 make the scale factor uneven, so rounding shows in the compare.
    QTest::newRow("photo") << QSize(1503, 1001) << false;
    QTest::newRow("photo, rows from the bottom") << QSize(1001, 1503) << true;
    QTest::newRow("small, rows repeated") << QSize(37, 23) << false;
    QTest::newRow("one row") << QSize(700, 1) << false;
    QTest::newRow("one column") << QSize(1, 700) << false;
    QTest::newRow("exactly the square") << QSize(100, 100) << false;
    QTest::newRow("long and thin") << QSize(9000, 7) << false;
}

// The transcoder hands the rows over one by one; the thumbnail it gets is the one of the whole picture.
void TestPicRecord::thumbnailFromRowsIsTheSame() {
    QFETCH(QSize, picture);
    QFETCH(bool, bottomUp);
    QImage image(picture, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    ThumbnailRows rows(picture);
    for (int i = 0; i < image.height(); ++i) {
        // With bottomUp the rows arrive last first; ThumbnailRows places each by its y and must
        // not rely on arrival order.
        const int y = bottomUp ? image.height() - 1 - i : i;
        rows.add(y, reinterpret_cast<const QRgb*>(image.constScanLine(y)));
    }
    // The row-built thumbnail must equal MakeThumbnail of the whole image exactly, not only
    // nearly.
    QCOMPARE(rows.thumbnail(), MakeThumbnail(image));
}

void TestPicRecord::colorXText_data() {
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("text");
    // The colour count is 2 to the power of samples times bits, followed by the total bits and B:
    // 3 samples of 8 bits give 24 bits and 16777216.
    QTest::newRow("two colours") << 1 << 1 << "2(1B)";
    QTest::newRow("16 colours") << 1 << 4 << "16(4B)";
    QTest::newRow("256 colours") << 1 << 8 << "256(8B)";
    QTest::newRow("16-bit grey") << 1 << 16 << "65536(16B)";
    QTest::newRow("grey and alpha") << 2 << 8 << "65536(16B)";
    QTest::newRow("RGB") << 3 << 8 << "16777216(24B)";
    // At 32, 48 and 64 bits the count is replaced by the fixed word 真彩色.
    QTest::newRow("RGBA, CMYK") << 4 << 8 << "真彩色(32B)";
    QTest::newRow("48-bit colour") << 3 << 16 << "真彩色(48B)";
    QTest::newRow("64-bit colour") << 4 << 16 << "真彩色(64B)";
}

void TestPicRecord::colorXText() {
    QFETCH(int, samples);
    QFETCH(int, bits);
    QFETCH(QString, text);
    QCOMPARE(ColorXText(samples, bits), text);
}

void TestPicRecord::limitedSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("at the limit") << QSize(800, 600) << true << QSize(800, 600);
    // One column over shrinks to 800 wide; 600*800/801 = 599.25 is truncated to 599.
    QTest::newRow("one column over") << QSize(801, 600) << true << QSize(800, 599);
    // A portrait is bound by the height: 800 to 600 scales the width 600 to 450.
    QTest::newRow("portrait") << QSize(600, 800) << true << QSize(450, 600);
    // 1000*800/3000 = 266.67, truncated to 266.
    QTest::newRow("panorama") << QSize(3000, 1000) << true << QSize(800, 266);
    QTest::newRow("twice the limit") << QSize(1600, 1200) << true << QSize(800, 600);
    QTest::newRow("limit off") << QSize(3000, 1000) << false << QSize(3000, 1000);
    // 100000x1 would scale to well under one row, but at least one row is kept.
    QTest::newRow("a line keeps one row") << QSize(100000, 1) << true << QSize(800, 1);
}

void TestPicRecord::limitedSize() {
    QFETCH(QSize, picture);
    QFETCH(bool, enabled);
    QFETCH(QSize, stored);
    SizeLimit limit = Limit(800, 600);
    limit.enabled = enabled;
    QCOMPARE(LimitedSize(picture, limit), stored);
    // The size LimitedSize predicts is the size ShrinkToLimit actually produces.
    QCOMPARE(ShrinkToLimit(Solid(picture.width(), picture.height()), limit).size(), stored);
}

void TestPicRecord::encodedPictureReadsBack_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("limitOn");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QRect>("thumbDrawn");
    // Quality is 90 only in the row where the picture is shrunk and 80 otherwise. A 4:3 picture is
    // drawn 100x75 in the thumbnail, from row (100-75)/2 = 12.
    QTest::newRow("own size") << QSize(640, 480) << true << QSize(640, 480) << 80 << QRect(0, 12, 100, 75);
    QTest::newRow("shrunk") << QSize(1600, 1200) << true << QSize(800, 600) << 90 << QRect(0, 12, 100, 75);
    QTest::newRow("limit off") << QSize(1600, 1200) << false << QSize(1600, 1200) << 80
                               << QRect(0, 12, 100, 75);
    QTest::newRow("small") << QSize(50, 30) << true << QSize(50, 30) << 80 << QRect(25, 35, 50, 30);
}

void TestPicRecord::encodedPictureReadsBack() {
    QFETCH(QSize, picture);
    QFETCH(bool, limitOn);
    QFETCH(QSize, stored);
    QFETCH(int, quality);
    QFETCH(QRect, thumbDrawn);
    SizeLimit limit = Limit(800, 600);
    limit.enabled = limitOn;
    const QImage source = Solid(picture.width(), picture.height());
    const EncodedPicture encoded = EncodePicture(source, limit, Key);
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    QCOMPARE(QSize(encoded.width, encoded.height), stored);

    // Enciphered from the first byte, and exactly the JPEG of the stored picture at its quality.
    QVERIFY(!encoded.picData.startsWith("\xFF\xD8"));
    // Deciphered, the record is exactly the JPEG of the limited picture at the row's quality, and
    // the thumbnail record is exactly its JPEG at ThumbQuality.
    QCOMPARE(DecryptPicStream(encoded.picData, Key), EncodeJpeg(ShrinkToLimit(source, limit), quality).data);
    QCOMPARE(DecryptPicStream(encoded.smallPic, Key), EncodeJpeg(encoded.thumbnail, ThumbQuality).data);

    // Decoding goes through the cipher as well; the centre pixel is only near red because the JPEG
    // is lossy.
    const StoredImage picData = DecodeStoredPicture(encoded.picData, Key);
    QVERIFY2(picData.ok(), qPrintable(picData.error));
    QCOMPARE(picData.image.size(), stored);
    QVERIFY(Near(picData.image.pixel(stored.width() / 2, stored.height() / 2), Red));

    const StoredImage thumb = DecodeStoredThumbnail(encoded.smallPic, Key);
    QVERIFY2(thumb.ok(), qPrintable(thumb.error));
    QCOMPARE(thumb.image.size(), QSize(ThumbSide, ThumbSide));
    QVERIFY(Near(thumb.image.pixel(thumbDrawn.center()), Red));
    QVERIFY(Near(thumb.image.pixel(50, 2), White)); // every row here leaves a border at the top
}

void TestPicRecord::jpegSourceKeepsItsColourModel_data() {
    QTest::addColumn<bool>("greySource");
    QTest::addColumn<bool>("limitOn");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("components");
    // A grey JPEG stored at its own size keeps one component; once shrunk, it is written with
    // three.
    QTest::newRow("grey at own size stays grey") << true << false << QSize(1200, 900) << 1;
    QTest::newRow("colour at own size") << false << false << QSize(1200, 900) << 3;
    QTest::newRow("shrunk grey is written in YCbCr") << true << true << QSize(800, 600) << 3;
}

void TestPicRecord::jpegSourceKeepsItsColourModel() {
    QFETCH(bool, greySource);
    QFETCH(bool, limitOn);
    QFETCH(QSize, stored);
    QFETCH(int, components);
    const QRgb grey = qRgb(120, 120, 120);
    // The source is itself a JPEG, grey or YCbCr, at quality 95, and it goes through
    // EncodeJpegSource, not EncodePicture.
    const QByteArray source = EncodeJpeg(Solid(1200, 900, greySource ? grey : Red), 95,
                                         greySource ? JpegEncodeColor::Grey : JpegEncodeColor::YCbCr)
                                  .data;
    SizeLimit limit = Limit(800, 600);
    limit.enabled = limitOn;
    const EncodedPicture encoded = EncodeJpegSource(source, limit, Key);
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    QCOMPARE(QSize(encoded.width, encoded.height), stored);
    const JpegHeader header = ReadJpegHeader(DecryptPicStream(encoded.picData, Key));
    QCOMPARE(header.info.components, components);
    QVERIFY(Near(encoded.thumbnail.pixel(50, 50), greySource ? grey : Red));
    // A 1200x900 picture is drawn 100x75 from row 12, so row 5 is the white border.
    QCOMPARE(encoded.thumbnail.pixel(50, 5), White);
}

void TestPicRecord::transparentPartsAreStoredWhite() {
    QImage clear(50, 30, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The right 20 columns are red at alpha 128; the left 30 stay fully transparent.
    for (int y = 0; y < 30; ++y)
        for (int x = 30; x < 50; ++x)
            clear.setPixel(x, y, qRgba(255, 0, 0, 128));
    const EncodedPicture encoded = EncodePicture(clear, SizeLimit(), Key);
    QVERIFY(encoded.ok());
    const QImage stored = DecodeStoredPicture(encoded.picData, Key).image;
    QVERIFY(Near(stored.pixel(10, 10), White, 2));
    // Half-transparent red over white comes out near (255,127,127); fully transparent pixels come
    // out white.
    QVERIFY(Near(stored.pixel(40, 15), qRgb(255, 127, 127), 4));
    // White is laid in a copy of a picture the caller keeps.
    QCOMPARE(clear.pixel(10, 10), qRgba(0, 0, 0, 0));
}

void TestPicRecord::unreadableValueIsMissingPicture_data() {
    // A real record is encoded here so the wrong-key and cut-short rows start from valid bytes.
    const EncodedPicture encoded = EncodePicture(Solid(64, 48), SizeLimit(), Key);
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty value") << QByteArray() << Key;
    QTest::newRow("wrong key") << encoded.picData << QStringLiteral("another key");
    QTest::newRow("cut short") << encoded.picData.left(encoded.picData.size() / 2) << Key;
    // A plain JPEG that was never enciphered is also unreadable.
    QTest::newRow("never enciphered") << EncodeJpeg(Solid(8, 8), 80).data << Key;
}

void TestPicRecord::unreadableValueIsMissingPicture() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, key);
    // The full picture, thumbnail and preview readers must each give an error starting "missing
    // picture" and a null image.
    for (const StoredImage& read : {DecodeStoredPicture(stored, key), DecodeStoredThumbnail(stored, key),
                                    MakePreview(stored, key, 275, 206)}) {
        QVERIFY(!read.ok());
        QVERIFY(read.error.startsWith(QStringLiteral("missing picture")));
        QVERIFY(read.image.isNull());
    }
}

void TestPicRecord::previewFitsTheBox_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    // The box is 275x206. The scale is min(275/4000, 206/3000), which gives a height of 206 and a
    // width of 274.67, truncated to 274.
    QTest::newRow("12 MP scaled down") << QSize(4000, 3000) << QSize(274, 206);
    QTest::newRow("wide scaled down") << QSize(1000, 200) << QSize(275, 55);
    // Smaller pictures are shown at their own size, not enlarged to the box.
    QTest::newRow("small at natural size") << QSize(200, 100) << QSize(200, 100);
    QTest::newRow("exactly the box") << QSize(275, 206) << QSize(275, 206);
}

void TestPicRecord::previewFitsTheBox() {
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    const EncodedPicture encoded = EncodePicture(Solid(picture.width(), picture.height()), SizeLimit(), Key);
    QVERIFY(encoded.ok());
    const StoredImage preview = MakePreview(encoded.picData, Key, 275, 206);
    QVERIFY2(preview.ok(), qPrintable(preview.error));
    QCOMPARE(preview.image.size(), shown);
    QVERIFY(Near(preview.image.pixel(shown.width() / 2, shown.height() / 2), Red));
}

// The importer encodes on worker threads while the main thread reads previews.
void TestPicRecord::workerThreadsGiveTheSameBytes() {
    QList<QImage> pictures;
    // Sizes run from 300x200 to 559x277, so the first fits the 320x240 limit and the others are
    // shrunk.
    for (int i = 0; i < 8; ++i)
        pictures << Solid(300 + 37 * i, 200 + 11 * i, qRgb(30 * i, 200 - 20 * i, 90));
    const SizeLimit limit = Limit(320, 240);
    const auto encode = [&](const QImage& picture) { return EncodePicture(picture, limit, Key); };
    // blockingMapped encodes on pool threads and returns the results in input order, so index i
    // still matches picture i.
    const QList<EncodedPicture> parallel = QtConcurrent::blockingMapped(pictures, encode);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const EncodedPicture serial = encode(pictures[i]);
        // Each parallel result must equal a single-threaded encode byte for byte, for both the
        // picture and its thumbnail.
        QCOMPARE(parallel[i].picData, serial.picData);
        QCOMPARE(parallel[i].smallPic, serial.smallPic);
    }
}

QTEST_GUILESS_MAIN(TestPicRecord)
#include "TestPicRecord.moc"
