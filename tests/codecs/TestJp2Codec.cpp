// JPEG 2000 tiles too large to decode whole beside the picture are decoded in bands of rows.

#include "codecs/PictureReader.h"
#include "tests/codecs/Jp2Fixture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestJp2Codec : public QObject {
    Q_OBJECT

private slots:
    void largeTilesAreReadInBands();

private:
    QTemporaryDir dir_;
};

// A wide picture of two tiles, all rows but one and the last: the first tile holds more samples than
// a band, so the picture is read in bands of 64 rows, the second band across both tiles.
void TestJp2Codec::largeTilesAreReadInBands() {
    const QSize size(43700, 80);
    const auto pattern = [](int c, int x, int y) { return (x * 37 + y * 11 + c * 90) % 256; };
    const QString path = dir_.filePath("two-tiles.j2k");
    WriteCodestream(path, size, {{1}, {1}, {1}}, pattern, {size.width(), size.height() - 1});
    const SourcePicture picture = ReadPicture(path);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.image.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            if (line[x] != qRgb(pattern(0, x, y), pattern(1, x, y), pattern(2, x, y)))
                QFAIL(qPrintable(QStringLiteral("wrong pixel at %1, %2").arg(x).arg(y)));
    }
}

QTEST_GUILESS_MAIN(TestJp2Codec)
#include "TestJp2Codec.moc"
