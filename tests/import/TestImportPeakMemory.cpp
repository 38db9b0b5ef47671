// Files whose headers claim far more than they hold, imported by morvane-cli four at a time: each is
// refused from its header, and the program's peak resident memory, as the kernel counted it for
// the finished child, stays near that of an import of a small good picture.

#include "codecs/Jp2Codec.h"
#include "tests/import/CliChild.h"
#include "tests/import/ImportFixture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

constexpr qint64 AllowedGrowthKb = 64 * 1024;

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QImage Gradient() {
    QImage image(96, 64, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 2, y * 3, 128, 200));
    return image;
}

// A good 96 x 64 RGBA PNG with a text chunk after its pixels that claims 2 GB and holds 2 KB.
QByteArray PngWithHugeTextChunk() {
    QByteArray png = PngBytes(Gradient());
    QByteArray text(8, '\0');
    qToBigEndian(quint32(0x7FFFFFFF), text.data());
    text.replace(4, 4, "tEXt");
    text += "Comment";
    text += QByteArray(2048, 'x');
    png.insert(png.size() - 12, text); // before IEND
    return png;
}

// A 32 x 24 codestream whose SIZ marker now declares 32 x 1,048,600 pixels in tiles of 32 x 24.
QByteArray CodestreamWithManyTiles() {
    QByteArray j2k = EncodeJp2(Gradient().scaled(32, 24), Jp2Container::Codestream).data;
    qToBigEndian(quint32(1'048'600), j2k.data() + 12); // Ysiz
    return j2k;
}

} // namespace

class TestImportPeakMemory : public QObject {
    Q_OBJECT
private slots:
    void hugeClaimsAreRefusedInBoundedMemory();

private:
    QString write(const QString& name, const QByteArray& bytes) { return WriteBytes(dir_.filePath(name), bytes); }
    QTemporaryDir dir_;
};

void TestImportPeakMemory::hugeClaimsAreRefusedInBoundedMemory() {
    QVERIFY(dir_.isValid());
    const QString library = dir_.filePath("library");
    const QString err = dir_.filePath("stderr.txt");
    QVERIFY(QDir().mkpath(library));
    QCOMPARE(RunCliChild({"--library", library, "init"}, err, dir_.path()).code, 0);

    QStringList good, bad;
    for (int i = 0; i < 4; ++i) {
        good << write(QStringLiteral("good%1.png").arg(i), PngBytes(Gradient()));
        bad << write(QStringLiteral("text%1.png").arg(i), PngWithHugeTextChunk())
            << write(QStringLiteral("tiles%1.j2k").arg(i), CodestreamWithManyTiles());
    }
    const QStringList importFour = {"--library", library, "import", "--threads", "4"};
    const CliRun baseline = RunCliChild(importFour + good, err, dir_.path());
    QVERIFY2(baseline.code == 0, baseline.err.constData());

    const CliRun refused = RunCliChild(importFour + bad, err, dir_.path());
    QCOMPARE(refused.code, 1);
    QCOMPARE(refused.err.count("more than the"), 4);
    QCOMPARE(refused.err.count("32 x 1048600 is too large"), 4);
    qInfo("peak resident memory: %lld KB for four good PNGs, %lld KB for the eight refused files",
          baseline.peakKb, refused.peakKb);
    QVERIFY2(refused.peakKb < baseline.peakKb + AllowedGrowthKb, qPrintable(QString::number(refused.peakKb)));
}

QTEST_GUILESS_MAIN(TestImportPeakMemory)
#include "TestImportPeakMemory.moc"
