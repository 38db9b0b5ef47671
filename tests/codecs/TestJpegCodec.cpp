/*
 * Exercises the JPEG codec through its public calls: encoding, header reading, whole and scaled
 * decoding, decoding from a stream whose bytes arrive piece by piece, and transcoding. Pattern and
 * SolidJpeg build the sources, with SolidJpeg going to libjpeg directly so that every colour model
 * can be produced. Arriving wraps bytes as a stream that grows at each wait, and SofSizeOffset
 * finds the frame header so tests can cut or patch a stream there. Damaged, oversized and missing
 * inputs are checked for an error on every path rather than a partial picture.
 */
#include "codecs/JpegCodec.h"
#include "tests/TestPictures.h"

#include <QtTest>

#include <vector>

// Registers the enum with Qt's metatype system so that colourModels_data can use it as a QTest
// column type.
Q_DECLARE_METATYPE(JpegColorModel)

namespace {

// A picture with detail in both directions, so that scaling and cutting show.
QImage Pattern(int width, int height) {
    // Red ramps from 0 to 255 across the width and green down the height, while blue stays at 90,
    // so pixel values depend on both position and scale. The qMax against 1 keeps a 1-pixel side
    // from dividing by zero.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / qMax(width - 1, 1), (y * 255) / qMax(height - 1, 1), 90));
    return image;
}

// A stream over `bytes` that lets `step` more bytes arrive at each wait.
JpegArrivingStream Arriving(const QByteArray& bytes, qsizetype step) {
    // The lambda captures bytes by reference, so the array must outlive the stream and every
    // decode that reads it. Given the count already available, it adds step and caps the result at
    // the size: 2500 bytes with a step of 1000 arrive as 1000, 2000 and then 2500.
    return {bytes.constData(), [&bytes, step](qsizetype have) { return qMin(have + step, bytes.size()); }};
}

// Compares each of the three channels separately against the tolerance and ignores alpha.
bool Near(QRgb a, QRgb b, int tolerance = 6) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A 32 x 16 stream of one colour in the given colour model, written by libjpeg itself. Ink is
// written inverted under an Adobe marker, as Photoshop does, or plain without one.
QByteArray SolidJpeg(JpegColorModel model, QRgb colour, bool adobeMarker = true) {
    const int width = 32;
    // The table is indexed by int(model), so its order must follow the values of JpegColorModel.
    const J_COLOR_SPACE spaces[] = {JCS_UNKNOWN, JCS_GRAYSCALE, JCS_RGB, JCS_YCbCr, JCS_CMYK, JCS_YCCK};
    // Greyscale and YCbCr never get an Adobe marker, whatever the caller asks for. The CMYK row
    // without a marker is the only one that tests the plain-ink case.
    LibjpegStream stream{.width = width,
                         .height = 16,
                         .stored = spaces[int(model)],
                         .adobeMarker =
                             adobeMarker && model != JpegColorModel::Grey && model != JpegColorModel::YCbCr,
                         .quality = 95};
    std::vector<JSAMPLE> row;
    const int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
    switch (model) {
    case JpegColorModel::Grey:
        stream.input = JCS_GRAYSCALE;
        stream.components = 1;
        row.assign(width, JSAMPLE(r));
        break;
    case JpegColorModel::CMYK:
    case JpegColorModel::YCCK:
        stream.input = JCS_CMYK;
        stream.components = 4;
        for (int x = 0; x < width; ++x) {
            // With the fourth sample at 255, the first three alone carry the colour. Without the
            // marker, all four are inverted to 255 minus the value.
            const JSAMPLE ink[4] = {JSAMPLE(r), JSAMPLE(g), JSAMPLE(b), 255};
            for (JSAMPLE v : ink)
                row.push_back(adobeMarker ? v : JSAMPLE(255 - v));
        }
        break;
    // RGB and YCbCr both feed three samples per pixel, in the input space the stream starts with.
    default:
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), {JSAMPLE(r), JSAMPLE(g), JSAMPLE(b)});
    }
    return LibjpegBytes(stream, std::move(row));
}

// Offset of the frame header's height field (after FFC0 or FFC2, length and precision).
qsizetype SofSizeOffset(const QByteArray& jpeg) {
    // The scan starts at 2 to skip the start-of-image marker. The height sits 5 bytes past the
    // marker (2 for the marker, 2 for the length, 1 for the precision), and the width follows at
    // 7. The function returns -1 when neither a baseline nor a progressive frame header is found.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2))
            return i + 5;
    return -1;
}

} // namespace

class TestJpegCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void scaleCoversTarget_data();
    void scaleCoversTarget();
    void scaledDecodeOfLargePicture();
    void arrivingStreamDecodesTheSame_data();
    void arrivingStreamDecodesTheSame();
    void damagedStreamIsAnError_data();
    void damagedStreamIsAnError();
    void hugeHeaderIsRefused();
    void colourModels_data();
    void colourModels();
    void missingFile();
};

void TestJpegCodec::roundTrip_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grey");
    QTest::newRow("one pixel") << QSize(1, 1) << false;
    QTest::newRow("odd sides") << QSize(17, 9) << false;
    QTest::newRow("VGA") << QSize(640, 480) << false;
    // Only this row asks the encoder for one grey component. The header and decode checks below
    // switch on the flag.
    QTest::newRow("grey when asked") << QSize(33, 20) << true;
}

void TestJpegCodec::roundTrip() {
    QFETCH(QSize, size);
    QFETCH(bool, grey);
    const QImage picture = Pattern(size.width(), size.height());
    const JpegEncoded encoded =
        EncodeJpeg(picture, 90, grey ? JpegEncodeColor::Grey : JpegEncodeColor::YCbCr);
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    // Every encoded stream must begin with the start-of-image marker.
    QCOMPARE(encoded.data.left(2), QByteArray("\xFF\xD8"));

    const JpegHeader header = ReadJpegHeader(encoded.data);
    QVERIFY(header.ok());
    QCOMPARE(QSize(header.info.width, header.info.height), size);
    QCOMPARE(header.info.components, grey ? 1 : 3);
    QCOMPARE(header.info.colorModel, grey ? JpegColorModel::Grey : JpegColorModel::YCbCr);

    const JpegDecoded decoded = DecodeJpeg(encoded.data);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), size);
    QCOMPARE(decoded.image.format(), QImage::Format_RGB32);
    const QPoint middle(size.width() / 2, size.height() / 2);
    const QRgb expected = picture.pixel(middle);
    const int level = qGray(expected);
    // A grey encode is compared against the grey level of the source pixel, not its colour. The
    // tolerance of 12 allows for lossy coding at quality 90.
    QVERIFY(Near(decoded.image.pixel(middle), grey ? qRgb(level, level, level) : expected, 12));
}

void TestJpegCodec::scaleCoversTarget_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<int>("denominator");
    // The denominator is the largest of 1, 2, 4 or 8 whose scaled size, rounded up, still covers
    // the target. Here 4000 x 3000 / 8 gives 500 x 375. In the row below, 2192 / 8 = 274 falls
    // short of 275, so 4 is chosen. For 2193 x 1641, 274.1 and 205.1 round up to 275 and 206,
    // which reaches 1/8. The tall row gives 94 x 375 at 1/8, which covers 25 x 100.
    QTest::newRow("12 MP into the preview") << QSize(4000, 3000) << QSize(275, 206) << 8;
    QTest::newRow("2 MP into the preview") << QSize(1600, 1200) << QSize(275, 206) << 4;
    QTest::newRow("just short of 1/8") << QSize(2192, 1648) << QSize(275, 206) << 4;
    QTest::newRow("rounding up reaches 1/8") << QSize(2193, 1641) << QSize(275, 206) << 8;
    QTest::newRow("small picture") << QSize(200, 100) << QSize(275, 206) << 1;
    QTest::newRow("no target") << QSize(4000, 3000) << QSize() << 1;
    QTest::newRow("thumbnail of a tall picture") << QSize(750, 3000) << QSize(25, 100) << 8;
}

void TestJpegCodec::scaleCoversTarget() {
    QFETCH(QSize, source);
    QFETCH(QSize, cover);
    QFETCH(int, denominator);
    QCOMPARE(JpegScaleFor(source.width(), source.height(), cover), denominator);
}

void TestJpegCodec::scaledDecodeOfLargePicture() {
    const JpegEncoded encoded = EncodeJpeg(Pattern(4000, 3000), 80);
    QVERIFY(encoded.ok());
    const JpegDecoded decoded = DecodeJpeg(encoded.data, QSize(275, 206));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    // Scaling at 1/8 gives 500 x 375, not the cover size. The source size is still reported as the
    // full picture.
    QCOMPARE(decoded.image.size(), QSize(500, 375));
    QCOMPARE(QSize(decoded.source.width, decoded.source.height), QSize(4000, 3000));
    QVERIFY(Near(decoded.image.pixel(250, 187), Pattern(4000, 3000).pixel(2000, 1500), 12));
}

// There are six rows: steps of 1 byte, 1000 bytes and 1 MiB (more than the whole file at once),
// each with and without a cover size.
void TestJpegCodec::arrivingStreamDecodesTheSame_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("cover");
    for (int step : {1, 1000, 1 << 20})
        for (QSize cover : {QSize(), QSize(100, 70)})
            QTest::addRow("%d bytes at a time, cover %dx%d", step, cover.width(), cover.height())
                << step << cover;
}

void TestJpegCodec::arrivingStreamDecodesTheSame() {
    QFETCH(int, step);
    QFETCH(QSize, cover);
    const QByteArray bytes = EncodeJpeg(Pattern(300, 200), 85).data;
    const JpegDecoded whole = DecodeJpeg(bytes, cover);
    const JpegDecoded arriving = DecodeJpeg(Arriving(bytes, step), cover);
    QVERIFY2(arriving.ok(), qPrintable(arriving.error));
    // The images are compared exactly, so incremental decoding must produce the same pixels as
    // decoding from the whole array.
    QCOMPARE(arriving.image, whole.image);
    QCOMPARE(arriving.source.width, 300);
}

void TestJpegCodec::damagedStreamIsAnError_data() {
    const QByteArray whole = EncodeJpeg(Pattern(300, 200), 85).data;
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut in the middle") << whole.left(whole.size() / 2);
    QTest::newRow("cut before the last bytes") << whole.left(whole.size() - 40);
    // This cut keeps the frame header and a little more, so the size is known but the data is not.
    QTest::newRow("cut after the frame header") << whole.left(SofSizeOffset(whole) + 20);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a JPEG") << QByteArray("GIF89a this is no picture at all");
    // Every third byte from the first is XORed with 0x5A, which also breaks the start-of-image
    // marker.
    QByteArray scrambled = whole;
    for (qsizetype i = 0; i < scrambled.size(); i += 3)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    QTest::newRow("scrambled") << scrambled;
}

void TestJpegCodec::damagedStreamIsAnError() {
    QFETCH(QByteArray, bytes);
    const JpegDecoded decoded = DecodeJpeg(bytes);
    QVERIFY(!decoded.ok());
    QVERIFY(decoded.image.isNull());
    QVERIFY(!DecodeJpeg(bytes, QSize(40, 30)).ok());
    // Each damaged input must fail on all four paths: whole, scaled, arriving in steps of 7 bytes,
    // and transcoding. A transcode failure must leave no data behind.
    QVERIFY(!DecodeJpeg(Arriving(bytes, 7)).ok());
    const JpegEncoded transcoded = TranscodeJpeg(bytes, 80);
    QVERIFY(!transcoded.ok());
    QVERIFY(transcoded.data.isEmpty());
}

void TestJpegCodec::hugeHeaderIsRefused() {
    QByteArray jpeg = EncodeJpeg(Pattern(16, 16), 80).data;
    const qsizetype at = SofSizeOffset(jpeg);
    QVERIFY(at > 0);
    // The four bytes at the offset overwrite the height and then the width, setting both to 65000.
    const char huge[4] = {char(0xFD), char(0xE8), char(0xFD), char(0xE8)}; // 65000, 65000
    jpeg.replace(at, 4, huge, 4);

    const JpegHeader header = ReadJpegHeader(jpeg);
    // Reading the header alone still succeeds and reports the huge size. Only decoding and
    // transcoding refuse the stream.
    QVERIFY(header.ok());
    QCOMPARE(header.info.width, 65000);
    QCOMPARE(header.info.height, 65000);
    QVERIFY(!DecodeJpeg(jpeg).ok());
    QVERIFY(!DecodeJpeg(jpeg, QSize(275, 206)).ok());
    QVERIFY(!TranscodeJpeg(jpeg, 80).ok());
}

void TestJpegCodec::colourModels_data() {
    QTest::addColumn<JpegColorModel>("model");
    QTest::addColumn<bool>("adobeMarker");
    QTest::addColumn<int>("components");
    QTest::addColumn<QRgb>("colour");
    const QRgb orange = qRgb(250, 130, 20);
    QTest::newRow("greyscale") << JpegColorModel::Grey << false << 1 << qRgb(140, 140, 140);
    QTest::newRow("RGB") << JpegColorModel::RGB << true << 3 << orange;
    QTest::newRow("YCbCr") << JpegColorModel::YCbCr << false << 3 << orange;
    QTest::newRow("CMYK, Adobe inverted") << JpegColorModel::CMYK << true << 4 << orange;
    QTest::newRow("CMYK, plain ink") << JpegColorModel::CMYK << false << 4 << orange;
    QTest::newRow("YCCK") << JpegColorModel::YCCK << true << 4 << orange;
}

void TestJpegCodec::colourModels() {
    QFETCH(JpegColorModel, model);
    QFETCH(bool, adobeMarker);
    QFETCH(int, components);
    QFETCH(QRgb, colour);
    const QByteArray source = SolidJpeg(model, colour, adobeMarker);
    const JpegHeader header = ReadJpegHeader(source);
    QVERIFY(header.ok());
    QCOMPARE(header.info.colorModel, model);
    QCOMPARE(header.info.components, components);

    const JpegDecoded decoded = DecodeJpeg(source);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QVERIFY2(Near(decoded.image.pixel(5, 5), colour),
             qPrintable(QString::number(decoded.image.pixel(5, 5), 16)));

    QRgb passed = 0;
    // The callback receives each row as it passes through the transcode. It keeps pixel 5 of row 5
    // so the colour can be checked on the way through.
    const JpegEncoded transcoded = TranscodeJpeg(source, 80, [&passed](int y, const QRgb* row) {
        if (y == 5) passed = row[5];
    });
    QVERIFY2(transcoded.ok(), qPrintable(transcoded.error));
    // The transcode must keep SolidJpeg's 32 x 16 size, along with the colour model and component
    // count checked below.
    QCOMPARE(QSize(transcoded.width, transcoded.height), QSize(32, 16));
    QVERIFY(Near(passed, colour));
    const JpegHeader kept = ReadJpegHeader(transcoded.data);
    QCOMPARE(kept.info.colorModel, model);
    QCOMPARE(kept.info.components, components);
    // Readers of the new stream see the same colours, whatever marker the source had.
    QVERIFY(Near(DecodeJpeg(transcoded.data).image.pixel(5, 5), colour, 8));
}

void TestJpegCodec::missingFile() {
    // The directory does not exist, so the file cannot be opened. The error text must not be
    // empty.
    const JpegDecoded decoded = DecodeJpegFile(QStringLiteral("/nonexistent/picture.jpg"));
    QVERIFY(!decoded.ok());
    QVERIFY(!decoded.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestJpegCodec)
#include "TestJpegCodec.moc"
