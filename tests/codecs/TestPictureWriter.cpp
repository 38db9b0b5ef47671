// Every export extension written and read back through the importer's reader.

#include "codecs/PictureReader.h"
#include "codecs/PictureWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each slot writes through WritePicture, which returns an empty string on success and an error
// text otherwise; roundTrip runs once per data row, and all slots share one temporary directory.
class TestPictureWriter : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void unknownExtensionWritesNothing();
    void failedWriteKeepsTheOldFile();

private:
    // Created once for the whole test object and shared by every row and slot, so each file name
    // used here is distinct within it.
    QTemporaryDir dir_;
};

namespace {

// Columns 0 to 17 are black and 18 to 36 are white, so the odd width gives 18 black and 19 white
// columns, with the same split on every row.
QImage Sample() {
    QImage image(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 18 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

} // namespace

// Each row holds a file name and the bytes its content must start with; "a.JPEG" and "a.J2K" check
// that upper-case extensions are recognised too.
void TestPictureWriter::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signature");
    const std::pair<const char*, QByteArray> files[] = {
        {"a.jpg", "\xFF\xD8\xFF"},
        {"a.JPEG", "\xFF\xD8\xFF"},
        {"a.png", "\x89PNG"},
        {"a.bmp", "BM"},
        {"a.tif", "II*"},
        {"a.tiff", "II*"},
        {"a.gif", "GIF8"},
        {"a.pcx", "\x0A"},
        {"a.tga", ""},
        {"a.ppm", "P6"},
        {"a.pgm", "P5"},
        {"a.pbm", "P4"},
        {"a.pxm", "P6"},
        {"a.dcx", "\xB1\x68\xDE\x3A"},
        {"a.jp2", QByteArray("\0\0\0\x0CjP", 6)},
        {"a.J2K", "\xFF\x4F\xFF\x51"},
    };
    for (const auto& [name, signature] : files)
        QTest::newRow(name) << QString(name) << signature;
}

// Black and white halves survive every format, the two-level ones and the lossy one included.
void TestPictureWriter::roundTrip() {
    QFETCH(QString, name);
    QFETCH(QByteArray, signature);
    const QString path = dir_.filePath(name);
    // The empty QString compared against means the write reported no error.
    QCOMPARE(WritePicture(Sample(), path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Checks that the extension chose the encoder, not merely that some file appeared.
    QVERIFY(file.readAll().startsWith(signature));
    const SourcePicture back = ReadPicture(path);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.image.size(), Sample().size());
    // Probes at x 2 and 34 lie far from the edge at column 18, and the thresholds 40 and 215 leave
    // room for the lossy and two-level formats.
    QVERIFY(qGray(back.image.pixel(2, 10)) < 40);
    QVERIFY(qGray(back.image.pixel(34, 10)) > 215);
}

void TestPictureWriter::unknownExtensionWritesNothing() {
    for (const char* name : {"a.avi", "a.emf", "noextension"}) {
        const QString path = dir_.filePath(name);
        // A non-empty result is the error text; the next line checks that no file, not even an
        // empty one, was created.
        QVERIFY(!WritePicture(Sample(), path).isEmpty());
        QVERIFY(!QFile::exists(path));
    }
}

// A good PNG is written first, then a write of a null QImage to the same path must fail and leave
// the earlier bytes exactly as they were.
void TestPictureWriter::failedWriteKeepsTheOldFile() {
    const QString path = dir_.filePath("old.png");
    QCOMPARE(WritePicture(Sample(), path), QString());
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    QVERIFY(!WritePicture(QImage(), path).isEmpty());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
}

QTEST_GUILESS_MAIN(TestPictureWriter)
#include "TestPictureWriter.moc"
