// Wireless bitmaps laid out here, read through the importer's entry and held against what the
// general image library reads from the same bytes.

#include "codecs/MagickCodec.h"
#include "tests/codecs/ReaderChecks.h"

#include <QtTest>

namespace {

// White where x + y is a multiple of three; the width of 10 leaves 6 bits of padding in each row.
bool WhiteAt(int x, int y) {
    return (x + y) % 3 == 0;
}

// `sizeField` is the width and height as the format writes them, by default 10 and 3.
QByteArray Wbmp(const QByteArray& sizeField = QByteArray("\x0A\x03", 2), int height = 3) {
    QByteArray bytes = QByteArray("\0\0", 2) + sizeField;
    for (int y = 0; y < height; ++y) {
        quint16 row = 0;
        for (int x = 0; x < 10; ++x)
            row |= quint16(WhiteAt(x, y)) << (15 - x);
        bytes.append(char(row >> 8)).append(char(row & 0xFF));
    }
    return bytes;
}

} // namespace

class TestWbmpReader : public QObject {
    Q_OBJECT
private slots:
    void readsTheBits();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void TestWbmpReader::readsTheBits() {
    QImage expected(10, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            expected.setPixel(x, y, WhiteAt(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QByteArray bytes = Wbmp();
    const SourcePicture picture = ReadPictureBytes(bytes, "wbmp");
    const QString fault = PictureFault(picture, expected, "2(1B)");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const SourcePicture magick = DecodeWithMagick(bytes, "WBMP");
    QVERIFY2(magick.ok(), qPrintable(magick.error));
    const QString difference = FirstDifference(picture.image, magick.image, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestWbmpReader::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("pixels cut short") << Wbmp().chopped(1) << "pixels are cut short";
    QTest::newRow("header cut short") << QByteArray("\0\0\x8A", 3) << "header is cut short";
    QTest::newRow("type 2") << QByteArray("\x02\0\x0A\x03", 4) << "type 2";
    QTest::newRow("extension headers") << QByteArray("\0\x80\x0A\x03", 4) << "extension headers";
    QTest::newRow("width 0") << Wbmp(QByteArray("\0\x03", 2)) << "empty picture";
    // 40000 x 40000: two bytes of seven bits each.
    QTest::newRow("40000 x 40000") << Wbmp(QByteArray("\x82\xB8\x40\x82\xB8\x40", 6)) << "too large";
    QTest::newRow("a size of six bytes")
        << Wbmp(QByteArray("\x81\x81\x81\x81\x81\x01\x03", 7)) << "header is cut short";
}

void TestWbmpReader::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString fault = RefusalFault(bytes, "wbmp", "WBMP", why);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestWbmpReader)
#include "TestWbmpReader.moc"
