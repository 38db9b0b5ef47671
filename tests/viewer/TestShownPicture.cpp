// What the viewer decodes: a reduced stand-in that knows the picture's own size, and a picture
// read ahead that is used only while the row still holds the same bytes.

#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "tests/store/LibraryFixture.h"
#include "viewer/ShownPicture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QtTest>

class TestShownPicture : public QObject {
    Q_OBJECT
private slots:
    void standInKnowsTheFullSize();
    void readAheadIsUsedOnlyForTheSameBytes();
    void brokenBytesAreAnError();
    void otherFormatIsRead();
    void profileIsShownInSrgb();
};

namespace {
// Encodes a solid picture with the library key, as a row would store it.
QByteArray Stored(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return EncodePicture(image, SizeLimit{}, Global->PicKey).picData;
}
} // namespace

void TestShownPicture::standInKnowsTheFullSize() {
    LibraryFixture lib;
    const QByteArray stored = Stored(QSize(1600, 1200), Qt::red);
    // Asking for 400 x 300 from a 1600 x 1200 picture gives the reduced image, while `size` still
    // reports the full size.
    const DecodedPicture reduced = DecodeShownPicture(stored, Global->PicKey, QSize(400, 300));
    QVERIFY(reduced.ok());
    QVERIFY(reduced.reduced());
    QCOMPARE(reduced.image.size(), QSize(400, 300));
    QCOMPARE(reduced.size, QSize(1600, 1200));
    const DecodedPicture full = DecodeShownPicture(stored, Global->PicKey);
    QCOMPARE(full.image.size(), QSize(1600, 1200));
    QVERIFY(!full.reduced());
    QCOMPARE(DecodeFullPicture(reduced.jpeg).image, full.image);
}

void TestShownPicture::readAheadIsUsedOnlyForTheSameBytes() {
    LibraryFixture lib;
    const QByteArray red = Stored(QSize(64, 48), Qt::red);
    const QByteArray blue = Stored(QSize(64, 48), Qt::blue);
    PictureAhead ahead;
    // Start is called again before each check, so each Take meets a fresh read-ahead.
    ahead.Start(7, red, Global->PicKey);
    QVERIFY(!ahead.Take(8, red)); // another row
    ahead.Start(7, red, Global->PicKey);
    QVERIFY(!ahead.Take(7, blue)); // the row was saved meanwhile
    ahead.Start(7, red, Global->PicKey);
    const std::optional<DecodedPicture> taken = ahead.Take(7, red);
    QVERIFY(taken);
    // A strong red channel shows that the red picture was decoded.
    QVERIFY(qRed(taken->image.pixel(10, 10)) > 200);
    QVERIFY(!ahead.Take(7, red)); // taken once
}

// A picture stored in Display P3 is shown in sRGB: in full, as a stand-in, and in the preview.
void TestShownPicture::profileIsShownInSrgb() {
    LibraryFixture lib;
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    // The Display P3 profile goes into the stored picture through the metadata's second field.
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray stored = EncodePicture(image, SizeLimit{}, Global->PicKey, PhotoMetadata{{}, p3}).picData;
    const QColor expected =
        QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(QColor(200, 100, 50));
    // The centre pixel may differ from the converted colour by at most 3 per channel.
    const auto near = [&expected](const QImage& shown) {
        const QRgb p = shown.pixel(shown.width() / 2, shown.height() / 2);
        return qAbs(qRed(p) - expected.red()) <= 3 && qAbs(qGreen(p) - expected.green()) <= 3 &&
               qAbs(qBlue(p) - expected.blue()) <= 3;
    };
    const DecodedPicture reduced = DecodeShownPicture(stored, Global->PicKey, QSize(200, 150));
    QVERIFY(reduced.reduced());
    QVERIFY(near(reduced.image));
    QVERIFY(near(DecodeFullPicture(reduced.jpeg).image));
    QVERIFY(near(DecodeShownPicture(stored, Global->PicKey).image));
    QVERIFY(near(MakePreview(stored, Global->PicKey, 100, 100).image));
}

void TestShownPicture::brokenBytesAreAnError() {
    LibraryFixture lib;
    const DecodedPicture none = DecodeShownPicture(QByteArray(), Global->PicKey);
    QVERIFY(!none.ok());
    QByteArray cut = Stored(QSize(64, 48), Qt::red);
    // Half the bytes are cut off, leaving a truncated picture.
    cut.chop(cut.size() / 2);
    QVERIFY(!DecodeShownPicture(cut, Global->PicKey).ok());
    // The bytes are encrypted correctly but hold no picture.
    QVERIFY(!DecodeShownPicture(EncryptPicStream("no picture at all", Global->PicKey), Global->PicKey).ok());
}

// A row holding another format than JPEG is still shown.
void TestShownPicture::otherFormatIsRead() {
    LibraryFixture lib;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    const DecodedPicture shown = DecodeShownPicture(EncryptPicStream(png, Global->PicKey), Global->PicKey);
    QVERIFY2(shown.ok(), qPrintable(shown.error));
    // PNG is lossless, so the decoded image must equal the original exactly.
    QCOMPARE(shown.image, image);
}

QTEST_GUILESS_MAIN(TestShownPicture)
#include "TestShownPicture.moc"
