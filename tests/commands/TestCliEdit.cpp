// morvane-cli edit: the core operations in the order given, then the viewer's save.

#include "CliRunner.h"
#include "CommandsFixture.h"
#include "imaging/JpegCodec.h"
#include "imaging/PictureOps.h"
#include "imaging/Resample.h"
#include "shell/UnitLib.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
QImage Pattern() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    return image;
}

QByteArray StoredJpegOf(DbConnection& conn, int id) {
    return DecryptPicStream(ReadPicBlobs(conn, id)->PicData, Global->PicKey);
}
} // namespace

class TestCliEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void samePixelsAsTheCoreOperations();
    void badArgumentsWriteNothing_data();
    void badArgumentsWriteNothing();

private:
    CliRunner runner_;
};

void TestCliEdit::initTestCase() {
    QVERIFY2(QFile::exists(CliRunner::program()), "morvane-cli must be built beside the tests");
}

void TestCliEdit::samePixelsAsTheCoreOperations() {
    LibraryFixture lib;
    const int id = AddImage(lib.conn, 1, "p", Pattern());
    const QImage stored = DecodeJpeg(StoredJpegOf(lib.conn, id)).image;

    QImage expected = RotatePicture(stored, -90);
    expected = FlipHorizontal(expected);
    expected = ToGrey(expected);
    expected = Contrast(expected, 50);
    expected = Resample(expected, QSize(30, 20), ResampleFilter::Lanczos3);
    expected = RotatePicture(expected, 30);
    expected = AddBorder(expected, 2, QColor(255, 0, 0));
    expected = CropPicture(expected, QRect(1, 1, 20, 10));

    const CliRunner::Run run = runner_.run(
        lib.dir.path(), {"--json", "edit", QString::number(id), "--rotate", "-90", "--flip", "h", "--grey",
                         "--contrast", "--resize", "30x20:LANCZOS3", "--rotate", "30", "--border", "2:#ff0000",
                         "--crop", "1,1,20,10"});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QJsonObject row = QJsonDocument::fromJson(run.out.toUtf8()).array().at(0).toObject();
    QCOMPARE(row["ID"].toInt(), id);
    QCOMPARE(row["WidthX"].toInt(), 20);
    QCOMPARE(row["HeightX"].toInt(), 10);
    // Same pixels in, same encoder: the very same stream.
    QCOMPARE(StoredJpegOf(lib.conn, id), EncodeJpeg(expected, 80).data);
}

void TestCliEdit::badArgumentsWriteNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no operation") << QStringList{} << 2;
    QTest::newRow("angle not a number") << QStringList{"--rotate", "left"} << 2;
    QTest::newRow("missing value") << QStringList{"--grey", "--rotate"} << 2;
    QTest::newRow("flip direction") << QStringList{"--flip", "d"} << 2;
    QTest::newRow("zero size") << QStringList{"--resize", "0x5"} << 2;
    QTest::newRow("unknown filter") << QStringList{"--resize", "5x5:bicubic"} << 2;
    QTest::newRow("border too wide") << QStringList{"--border", "101"} << 2;
    QTest::newRow("short colour") << QStringList{"--border", "5:#12345"} << 2;
    QTest::newRow("crop of three numbers") << QStringList{"--crop", "1,2,3"} << 2;
    QTest::newRow("unknown operation") << QStringList{"--sepia"} << 2;
    // A valid command line whose crop misses the picture: a failed item, still nothing written.
    QTest::newRow("crop outside, after a good step") << QStringList{"--grey", "--crop", "500,500,10,10"} << 1;
}

void TestCliEdit::badArgumentsWriteNothing() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    LibraryFixture lib;
    const int id = AddImage(lib.conn, 1, "p", Pattern());
    const QByteArray before = ReadPicBlobs(lib.conn, id)->PicData;
    const CliRunner::Run run = runner_.run(lib.dir.path(), QStringList{"edit", QString::number(id)} + args);
    QCOMPARE(run.code, code);
    if (code == 2) QVERIFY2(run.err.contains("usage"), qPrintable(run.err));
    QVERIFY(!run.err.trimmed().isEmpty());
    QCOMPARE(ReadPicBlobs(lib.conn, id)->PicData, before);
}

QTEST_GUILESS_MAIN(TestCliEdit)
#include "TestCliEdit.moc"
