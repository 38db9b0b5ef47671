// WebP, HEIC and AVIF pictures written by our own export, and an animated WebP that ImageMagick
// wrote (tests/data), prepared as the importer prepares a file.

#include "codecs/PictureReader.h"
#include "codecs/PictureWriter.h"
#include "import/ImportPipeline.h"
#include "shell/UnitLib.h"
#include "tests/TestData.h"
#include "tests/codecs/HeifFixture.h"
#include "tests/import/ImportFixture.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QString Key = QStringLiteral("key");

// Left half red, right half blue; with transparency the top quarter is clear.
QImage Halves(int width, int height, bool clearTop) {
    QImage image(width, height, clearTop ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, clearTop && y < height / 4 ? qRgba(0, 0, 0, 0) : x < width / 2 ? qRgb(255, 0, 0)
                                                                                                 : qRgb(0, 0, 255));
    return image;
}

bool Near(QRgb pixel, QColor colour) {
    return NearColour(pixel, colour, 40);
}

} // namespace

class TestWebpAndHeif : public QObject {
    Q_OBJECT
private slots:
    void importsWithSizeAndThumbnail_data();
    void importsWithSizeAndThumbnail();
    void animationGivesItsFirstFrame();
    void smallFirstFrameLiesOnAClearCanvas();
    void deepColourHeicIsReadUpToItsBound();

private:
    QTemporaryDir dir_;
};

// Each picture goes out through the export and comes back in through the importer.
void TestWebpAndHeif::importsWithSizeAndThumbnail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("clearTop");
    QTest::addColumn<QString>("colorX");
    QTest::newRow("WebP") << "picture.webp" << false << "16777216(24B)";
    QTest::newRow("WebP with transparency") << "clear.webp" << true << "真彩色(32B)";
    QTest::newRow("HEIC") << "picture.heic" << false << "16777216(24B)";
    QTest::newRow("AVIF") << "picture.AVIF" << false << "16777216(24B)";
    QTest::newRow("AVIF with transparency") << "clear.avif" << true << "真彩色(32B)";
}

void TestWebpAndHeif::importsWithSizeAndThumbnail() {
    QFETCH(QString, name);
    QFETCH(bool, clearTop);
    QFETCH(QString, colorX);
    const QString path = dir_.filePath(name);
    const QString written = WritePicture(Halves(120, 64, clearTop), path);
    QVERIFY2(written.isEmpty(), qPrintable(written));

    const PreparedFile file = PrepareFile(path, ImportOptions{SizeLimit{}, Key});
    QVERIFY2(file.ok(), qPrintable(file.error));
    QCOMPARE(file.row.WidthX, 120);
    QCOMPARE(file.row.HeightX, 64);
    QCOMPARE(file.row.ColorX, colorX);
    const QImage stored = DecodeJpeg(DecryptPicStream(file.picture.picData, Key)).image;
    QVERIFY(Near(stored.pixel(20, 40), Qt::red));
    QVERIFY(Near(stored.pixel(100, 40), Qt::blue));
    QVERIFY(Near(stored.pixel(30, 4), clearTop ? QColor(Qt::white) : QColor(Qt::red)));
    // The thumbnail is the picture scaled to 100 wide, centred in height.
    const QImage thumb = DecodeJpeg(DecryptPicStream(file.picture.smallPic, Key)).image;
    QVERIFY(Near(thumb.pixel(10, 60), Qt::red));
    QVERIFY(Near(thumb.pixel(90, 60), Qt::blue));
    QVERIFY(Near(thumb.pixel(50, 5), Qt::white));
}

void TestWebpAndHeif::animationGivesItsFirstFrame() {
    const SourcePicture picture = ReadPicture(
        WriteBytes(dir_.filePath("anim.webp"), TestDataFile("webp_animated_40x30_red_then_blue.webp")));
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(40, 30));
    QVERIFY(Near(picture.image.pixel(20, 15), Qt::red));
}

// The first frame is smaller than the canvas: it lies where its offset says, the rest is clear.
void TestWebpAndHeif::smallFirstFrameLiesOnAClearCanvas() {
    const SourcePicture picture =
        ReadPictureBytes(TestDataFile("webp_animated_40x30_one_red_4x4_frame_at_10_6.webp"), "webp");
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), QSize(40, 30));
    QCOMPARE(picture.image.pixel(10, 6), qRgb(255, 0, 0));
    QCOMPARE(picture.image.pixel(13, 9), qRgb(255, 0, 0));
    for (const QPoint clear : {QPoint(9, 6), QPoint(14, 9), QPoint(10, 5), QPoint(13, 10), QPoint(39, 29)})
        QCOMPARE(picture.image.pixel(clear), qRgba(0, 0, 0, 0));
}

// libheif's decoding of samples over 8 bits cannot be bounded: such pictures are refused from their
// header above a size, smaller ones read as 8 bits.
void TestWebpAndHeif::deepColourHeicIsReadUpToItsBound() {
    const QByteArray small = TenBitHeic(64);
    const SourcePicture read = ReadPictureBytes(small, "heic");
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.image.size(), QSize(64, 64));
    QCOMPARE(read.bitsPerSample, 10);
    QVERIFY(qGray(read.image.pixel(2, 32)) < 40 && qGray(read.image.pixel(61, 32)) > 200);

    // The same file with its size box made to say 3000 x 3000: 9 million pixels.
    QByteArray large = small;
    const qsizetype box = large.indexOf("ispe");
    QVERIFY(box > 0);
    qToBigEndian(quint32(3000), large.data() + box + 8);
    qToBigEndian(quint32(3000), large.data() + box + 12);
    const SourcePicture refused = ReadPictureBytes(large, "heic");
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error.contains("3000 x 3000 at 10 bits a sample is more than can be read"),
             qPrintable(refused.error));
}

QTEST_GUILESS_MAIN(TestWebpAndHeif)
#include "TestWebpAndHeif.moc"
