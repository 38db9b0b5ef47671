// The EXIF block as it goes with a stored picture, and the colours shown of a picture with a profile.

#include "codecs/JpegCodec.h"
#include "codecs/PhotoMetadata.h"
#include "tests/PhotoFixture.h"

#include <QtTest>

class TestPhotoMetadata : public QObject {
    Q_OBJECT
private slots:
    void uprightExif_data();
    void uprightExif();
    void shownInSrgb();
};

void TestPhotoMetadata::uprightExif_data() {
    QTest::addColumn<QByteArray>("exif");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QSize>("pixelSize"); // (0, 0): none given
    QTest::newRow("turned, with its pixel size") << CameraExif(6, QSize(60, 30)) << true << QSize(30, 60);
    QTest::newRow("without a pixel size, stays without") << CameraExif(8, QSize()) << true << QSize(0, 0);
    QTest::newRow("not EXIF") << QByteArray("Exif\0\0not a TIFF structure", 32) << false << QSize(0, 0);
}

void TestPhotoMetadata::uprightExif() {
    QFETCH(QByteArray, exif);
    QFETCH(bool, kept);
    QFETCH(QSize, pixelSize);
    const QByteArray upright = UprightExif(exif, QSize(30, 60));
    QCOMPARE(!upright.isEmpty(), kept);
    if (!kept) return;
    QVERIFY(upright.size() <= MaxMarkerPayload);
    // Read back as any reader finds it in a stored JPEG.
    const PhotoFacts facts = ReadPhotoFacts(EncodeJpeg(QImage(30, 60, QImage::Format_RGB32), 80,
                                                       JpegEncodeColor::YCbCr, PhotoMetadata{exif, {}})
                                                .data);
    QCOMPARE(facts.taken, QString(PhotoTaken));
    QCOMPARE(facts.camera, QString(PhotoCamera));
    QCOMPARE(facts.orientation, 1);
    QVERIFY(!facts.thumbnail);
    QCOMPARE(QSize(facts.pixelX, facts.pixelY), pixelSize);
}

// Display P3 colours are shown as sRGB gives them and stored back as they were; an sRGB profile,
// or none, leaves the pixels alone.
void TestPhotoMetadata::shownInSrgb() {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    const QColor expected =
        QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(QColor(200, 100, 50));
    const QImage shown = InSrgb(picture, DisplayP3Profile());
    QCOMPARE(shown.pixel(1, 1), expected.rgb());
    const QRgb back = FromSrgb(shown, DisplayP3Profile()).pixel(1, 1);
    QVERIFY(qAbs(qRed(back) - 200) <= 1 && qAbs(qGreen(back) - 100) <= 1 && qAbs(qBlue(back) - 50) <= 1);
    QCOMPARE(InSrgb(picture, QColorSpace(QColorSpace::SRgb).iccProfile()).pixel(1, 1), picture.pixel(1, 1));
    QCOMPARE(InSrgb(picture, QByteArray()).pixel(1, 1), picture.pixel(1, 1));
}

QTEST_GUILESS_MAIN(TestPhotoMetadata)
#include "TestPhotoMetadata.moc"
