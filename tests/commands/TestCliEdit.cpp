// morvane-cli edit: the core operations in the order given, then the viewer's save.

#include "CliRunner.h"
#include "CommandsFixture.h"
#include "tests/PhotoFixture.h"
#include "codecs/JpegCodec.h"
#include "editing/PictureOps.h"
#include "editing/Resample.h"
#include "editing/TextStamp.h"
#include "shell/UnitLib.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// Each pixel depends on its position, so a rotation, flip or crop gives a different image. The
// channels stay in range: x*4 is at most 252 and y*5 at most 235.
QImage Pattern() {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    return image;
}

// Deciphers the stored PicData with the global picture key, giving the JPEG stream that the edits
// are compared against.
QByteArray StoredJpegOf(DbConnection& conn, int id) {
    return DecryptPicStream(ReadPicBlobs(conn, id)->PicData, Global->PicKey);
}
} // namespace

class TestCliEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void samePixelsAsTheCoreOperations();
    void stampsTextAsTheToolDraws_data();
    void stampsTextAsTheToolDraws();
    void badArgumentsWriteNothing_data();
    void badArgumentsWriteNothing();
    void photoKeepsItsMetadata();
    void resultsPastTheReadersLimitAreRefused_data();
    void resultsPastTheReadersLimitAreRefused();

private:
    // One runner, and so one empty configuration directory, for every run in this class.
    CliRunner runner_;
};

void TestCliEdit::initTestCase() {
    QVERIFY2(QFile::exists(CliRunner::program()), "morvane-cli must be built beside the tests");
}

void TestCliEdit::samePixelsAsTheCoreOperations() {
    LibraryFixture lib;
    const int id = AddImage(lib.conn, 1, "p", Pattern());
    // Starts from the stored picture as decoded, not from Pattern(), because the stored copy
    // already went through JPEG.
    const QImage stored = DecodeJpeg(StoredJpegOf(lib.conn, id)).image;

    QImage expected = RotatePicture(stored, -90);
    expected = FlipHorizontal(expected);
    expected = ToGrey(expected);
    // The CLI's "--contrast" is given no value, so the test expects 50 as its default.
    expected = Contrast(expected, 50);
    expected = Resample(expected, QSize(30, 20), ResampleFilter::Lanczos3);
    expected = RotatePicture(expected, 30);
    expected = AddBorder(expected, 2, QColor(255, 0, 0));
    // The crop leaves 20 x 10 pixels, which are the WidthX and HeightX the JSON row must report.
    expected = CropPicture(expected, QRect(1, 1, 20, 10));

    const CliRunner::Run run = runner_.run(
        lib.dir.path(), {"--json", "edit", QString::number(id), "--rotate", "-90", "--flip", "h", "--grey",
                         "--contrast", "--resize", "30x20:LANCZOS3", "--rotate", "30", "--border", "2:#ff0000",
                         "--crop", "1,1,20,10"});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The --json output is an array, and its first element is the edited picture's row.
    const QJsonObject row = QJsonDocument::fromJson(run.out.toUtf8()).array().at(0).toObject();
    QCOMPARE(row["ID"].toInt(), id);
    QCOMPARE(row["WidthX"].toInt(), 20);
    QCOMPARE(row["HeightX"].toInt(), 10);
    // Same pixels in, same encoder: the very same stream.
    QCOMPARE(StoredJpegOf(lib.conn, id), EncodeJpeg(expected, 80).data);
}

// Each row holds the CLI options and the font, colour, angle and position that StampText must be
// given to draw the same result.
void TestCliEdit::stampsTextAsTheToolDraws_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("at");
    // With no options: the default stamp font, black, no turn and position 0,0.
    QTest::newRow("defaults") << QStringList{} << DefaultStampFont() << QColor(Qt::black) << 0 << QPoint();
    // The font is given as "family:size:bold"; the third part is optional, as the last row shows,
    // and the options may come in any order.
    const QStringList every{"--font", "DejaVu Serif:30:bold", "--angle", "-90", "--color", "#000080", "--at",
                            "-20,15"};
    QTest::newRow("every option") << every << StampFont("DejaVu Serif", 30, true) << QColor(0, 0, 128) << -90
                                  << QPoint(-20, 15);
    QTest::newRow("plain font, turned")
        << QStringList{"--angle", "30", "--font", "DejaVu Sans:24"} << StampFont("DejaVu Sans", 24, false)
        << QColor(Qt::black) << 30 << QPoint();
}

void TestCliEdit::stampsTextAsTheToolDraws() {
    QFETCH(QStringList, options);
    QFETCH(QFont, font);
    QFETCH(QColor, colour);
    QFETCH(int, angle);
    QFETCH(QPoint, at);
    LibraryFixture lib;
    // A white 200 x 120 picture leaves room for the text and makes the glyphs the only dark
    // pixels.
    const int id = AddPicture(lib.conn, 1, "p", Qt::white, QSize(200, 120));
    const QImage stored = DecodeJpeg(StoredJpegOf(lib.conn, id)).image;
    // Chinese and Latin characters in one stamp.
    const QString text = QStringLiteral("图片Ab");

    const CliRunner::Run run =
        runner_.run(lib.dir.path(), QStringList{"edit", QString::number(id), "--text", text} + options);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QImage expected = StampText(stored, at, font, colour, angle, text);
    QCOMPARE(StoredJpegOf(lib.conn, id), EncodeJpeg(expected, 80).data);

    // The stored picture is dark where the glyphs are, and only there.
    const QImage after = DecodeJpeg(StoredJpegOf(lib.conn, id)).image;
    // Bounding box of the pixels darker than grey 96 in the expected picture, which marks where
    // the glyphs are.
    QRect glyphs;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (qGray(expected.pixel(x, y)) < 96) glyphs |= QRect(x, y, 1, 1);
    // Guards against a stamp that drew nothing, which would make the checks below pass trivially.
    QVERIFY(glyphs.width() >= 20 && glyphs.height() >= 10);
    int dark = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (qGray(after.pixel(x, y)) < 96) {
                // Two pixels of slack allow for JPEG ringing just outside the glyphs.
                QVERIFY2(glyphs.adjusted(-2, -2, 2, 2).contains(x, y),
                         qPrintable(QString("%1,%2").arg(x).arg(y)));
                ++dark;
            }
    // At least 40 dark pixels in the stored picture, so the text really reached it.
    QVERIFY(dark >= 40);
}

// Code 2 is a refused command line; code 1 is a valid line whose operation fails on this picture.
void TestCliEdit::badArgumentsWriteNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no operation") << QStringList{} << 2;
    QTest::newRow("angle not a number") << QStringList{"--rotate", "left"} << 2;
    QTest::newRow("missing value") << QStringList{"--grey", "--rotate"} << 2;
    QTest::newRow("flip direction") << QStringList{"--flip", "d"} << 2;
    // 0x5 is refused because a side of size zero is not allowed.
    QTest::newRow("zero size") << QStringList{"--resize", "0x5"} << 2;
    QTest::newRow("unknown filter") << QStringList{"--resize", "5x5:bicubic"} << 2;
    // A border of 100 is accepted in resultsPastTheReadersLimitAreRefused, so 101 is just past the
    // bound.
    QTest::newRow("border too wide") << QStringList{"--border", "101"} << 2;
    // "#12345" has five hex digits, which is not a full colour.
    QTest::newRow("short colour") << QStringList{"--border", "5:#12345"} << 2;
    QTest::newRow("crop of three numbers") << QStringList{"--crop", "1,2,3"} << 2;
    QTest::newRow("unknown operation") << QStringList{"--sepia"} << 2;
    QTest::newRow("text without a value") << QStringList{"--text"} << 2;
    // --font only applies to a --text stamp.
    QTest::newRow("font without text") << QStringList{"--font", "Serif:12"} << 2;
    QTest::newRow("font size not a number") << QStringList{"--text", "a", "--font", "Serif:big"} << 2;
    QTest::newRow("angle not whole") << QStringList{"--text", "a", "--angle", "1.5"} << 2;
    QTest::newRow("colour by name") << QStringList{"--text", "a", "--color", "red"} << 2;
    QTest::newRow("position of one number") << QStringList{"--text", "a", "--at", "5"} << 2;
    QTest::newRow("shape without a value") << QStringList{"--text", "a", "--at"} << 2;
    // The fixture's picture is 64 x 48: too small for a line of text.
    QTest::newRow("text on a small picture") << QStringList{"--grey", "--text", "a"} << 1;
    // A valid command line whose crop misses the picture: a failed item, still nothing written.
    QTest::newRow("crop outside, after a good step") << QStringList{"--grey", "--crop", "500,500,10,10"} << 1;
}

void TestCliEdit::badArgumentsWriteNothing() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    LibraryFixture lib;
    const int id = AddImage(lib.conn, 1, "p", Pattern());
    // The enciphered blob before the run, compared byte for byte afterwards.
    const QByteArray before = ReadPicBlobs(lib.conn, id)->PicData;
    const CliRunner::Run run = runner_.run(lib.dir.path(), QStringList{"edit", QString::number(id)} + args);
    QCOMPARE(run.code, code);
    // A refused line must print its usage.
    if (code == 2) QVERIFY2(run.err.contains("usage"), qPrintable(run.err));
    // Every failure prints something on stderr, including code 1.
    QVERIFY(!run.err.trimmed().isEmpty());
    // Even after a good --grey step, a failing later step leaves the stored blob unchanged, so an
    // edit writes only when every step succeeds.
    QCOMPARE(ReadPicBlobs(lib.conn, id)->PicData, before);
}

// A phone's photo, imported, then turned: its date, camera and profile stay, upright at its new size.
void TestCliEdit::photoKeepsItsMetadata() {
    LibraryFixture lib;
    // Imports the fixture's phone photo into the library and returns its picture ID.
    const int id = ImportPhoto(lib.conn, lib.dir.path());
    QVERIFY(id > 0);
    const QImage before = DecodeJpeg(StoredJpegOf(lib.conn, id)).image;

    const CliRunner::Run run = runner_.run(lib.dir.path(), {"edit", QString::number(id), "--rotate", "90"});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QByteArray stored = StoredJpegOf(lib.conn, id);
    QString why;
    // 60 x 30 is the size after the quarter turn; why names the fact that was lost.
    QVERIFY2(StoredAsPhoto(ReadPhotoFacts(stored), QSize(60, 30), &why), qPrintable(why));
    // Edited in sRGB and stored back in the profile's colours: the colour stays what it was.
    const QRgb was = before.pixel(15, 30), is = DecodeJpeg(stored).image.pixel(30, 15);
    QVERIFY2(qAbs(qRed(was) - qRed(is)) <= 3 && qAbs(qGreen(was) - qGreen(is)) <= 3 &&
                 qAbs(qBlue(was) - qBlue(is)) <= 3,
             qPrintable(QString("%1 became %2").arg(was, 0, 16).arg(is, 0, 16)));
}

void TestCliEdit::resultsPastTheReadersLimitAreRefused_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QStringList>("operation");
    // 1-based number of the run that must be refused; every earlier run must succeed.
    QTest::addColumn<int>("refusedRun"); // the first run refused
    // Light pictures whose results pass the limit at once: the refusal is made on sizes alone.
    QTest::newRow("a long picture turned") << QSize(65000, 8) << QStringList{"--rotate", "30"} << 1;
    // Each border run widens the picture: the first result is stored, and the second passes the
    // limit.
    QTest::newRow("a border past the widest side") << QSize(65200, 8) << QStringList{"--border", "100"} << 2;
}

// Each run stores its result while it can be read back; the run that would pass the readers'
// limit is refused with a message and leaves the stored picture as it was, still readable.
void TestCliEdit::resultsPastTheReadersLimitAreRefused() {
    QFETCH(QSize, picture);
    QFETCH(QStringList, operation);
    QFETCH(int, refusedRun);
    LibraryFixture lib;
    const int id = AddPicture(lib.conn, 1, "p", Qt::darkCyan, picture);
    for (int run = 1; run <= refusedRun; ++run) {
        // Taken fresh in each round, so the refused round is compared with what the round before
        // it stored.
        const QByteArray before = ReadPicBlobs(lib.conn, id)->PicData;
        const CliRunner::Run edit = runner_.run(lib.dir.path(), QStringList{"edit", QString::number(id)} + operation);
        if (run < refusedRun) {
            QVERIFY2(edit.code == 0, qPrintable(edit.err));
            continue;
        }
        QCOMPARE(edit.code, 1);
        QVERIFY2(edit.err.contains("more pixels than can be read"), qPrintable(edit.err));
        // The refused run leaves the stored picture exactly as it was.
        QCOMPARE(ReadPicBlobs(lib.conn, id)->PicData, before);
    }
    // verify must still pass, so every stored result, including the last accepted one, can be
    // read.
    const CliRunner::Run verify = runner_.run(lib.dir.path(), {"verify"});
    QVERIFY2(verify.code == 0, qPrintable(verify.err));
}

// Fonts, for the stamped text the test works out itself.
QTEST_MAIN(TestCliEdit)
#include "TestCliEdit.moc"
