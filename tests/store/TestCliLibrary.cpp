// The library commands of morvane-cli, run as a separate program on a temporary library.

#include "LibraryFixture.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// Runs morvane-cli as a child process on temporary libraries and checks its exit codes and output:
// 1 when some named pictures are missing or damaged, and 2 for bad arguments and for a library it
// cannot use.
class TestCliLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void initRefusesToOverwrite();
    void listShowsRowsAsJson();
    void exportNeverWritesOutsideTheFolder();
    void settingsChecksValues();
    void verifyReportsDamagedRow();
    void unusableLibraryIsUsageError();

private:
    // The child's exit code, together with all of its standard output and standard error.
    struct Run {
        int code;
        QByteArray out;
        QByteArray err;
    };
    Run cli(const QString& library, const QStringList& args);
    int insertPicture(LibraryFixture& lib, const QString& title);
    // An empty folder that is passed as XDG_CONFIG_HOME to every run.
    QTemporaryDir config_;
};

void TestCliLibrary::initTestCase() {
    // The program must sit in the tests' own folder, because cli starts it from there.
    QVERIFY2(QFile::exists(QCoreApplication::applicationDirPath() + "/morvane-cli"),
             "morvane-cli must be built beside the tests");
}

// Starts the program with --library and the folder first and the subcommand's arguments after
// them, then waits; a run that takes longer than 60 seconds is reported as code -1 with no output.
TestCliLibrary::Run TestCliLibrary::cli(const QString& library, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Built-in keys only: no preference file of the user running the tests.
    env.insert("XDG_CONFIG_HOME", config_.path());
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/morvane-cli",
            QStringList{"--library", library} + args);
    if (!p.waitForFinished(60000)) return {-1, {}, {}};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

int TestCliLibrary::insertPicture(LibraryFixture& lib, const QString& title) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // Encodes with the PicKey of the Global that LibraryFixture installs.
    const EncodedPicture encoded = EncodePicture(image, SizeLimit{}, Global->PicKey);
    PicRow row;
    // Category 1 is the one category that a new library holds.
    row.TID = 1;
    row.PicName = title;
    // SizeX is stored as text, and the listing must return it as the string 12.5.
    row.SizeX = "12.5";
    row.WidthX = encoded.width;
    row.HeightX = encoded.height;
    // Returns the ID of the new row.
    return InsertPicture(lib.conn, row, encoded.picData, encoded.smallPic);
}

void TestCliLibrary::initRefusesToOverwrite() {
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"init"}).code, 0);
    // The library is the user's alone, whatever the umask.
    QCOMPARE(QFile::permissions(dir.filePath("Pic.mdb")) & ~QFile::Permissions(0x0F00),
             QFile::ReadOwner | QFile::WriteOwner);
    QFile lib(dir.filePath("Pic.mdb"));
    QVERIFY(lib.open(QIODevice::ReadOnly));
    // Keeps the file's bytes to prove that the second init leaves the file untouched.
    const QByteArray first = lib.readAll();
    lib.close();

    const Run again = cli(dir.path(), {"init"});
    // A second init fails with usage code 2 and an error message instead of overwriting the
    // library.
    QCOMPARE(again.code, 2);
    QVERIFY(!again.err.isEmpty());
    QVERIFY(lib.open(QIODevice::ReadOnly));
    QCOMPARE(lib.readAll(), first);

    const Run list = cli(dir.path(), {"list", "--json"});
    QCOMPARE(list.code, 0);
    // A new library lists no pictures and exactly one root category, ID 1 with UPID 0.
    QCOMPARE(list.out.trimmed(), QByteArray("[]"));
    const Run categories = cli(dir.path(), {"categories", "--json"});
    QCOMPARE(QJsonDocument::fromJson(categories.out).array(),
             QJsonArray({QJsonObject{{"ID", 1}, {"UPID", 0}, {"sType", "全部图片"}, {"img", 0}}}));
}

void TestCliLibrary::listShowsRowsAsJson() {
    LibraryFixture lib;
    // The title contains quotes and Chinese to exercise JSON escaping.
    const int id = insertPicture(lib, "标题 \"q\"");
    // Adds a link row in category 1 for the picture, so the listing shows two rows.
    InsertLink(lib.conn, id, 1);
    // The global --json option may come before the subcommand.
    const Run run = cli(lib.dir.path(), {"--json", "list", "--category", "1"});
    QCOMPARE(run.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(run.out).array();
    QCOMPARE(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    // Each row has exactly these 16 columns as keys.
    QCOMPARE(first.keys().size(), 16);
    for (const char* key : {"ID", "TID", "PicName", "PicPath", "AddAt", "ModifyDate", "Memo1", "Memo2",
                            "Memo3", "Memo4", "Memo5", "SizeX", "WidthX", "HeightX", "ColorX", "LinkID"})
        QVERIFY2(first.contains(key), key);
    QCOMPARE(first["ID"], QJsonValue(id));
    QCOMPARE(first["PicName"], QJsonValue("标题 \"q\""));
    QCOMPARE(first["WidthX"], QJsonValue(120));
    QCOMPARE(first["SizeX"], QJsonValue("12.5"));
    // The second row is the link, whose LinkID is the picture's ID.
    QCOMPARE(rows[1].toObject()["LinkID"], QJsonValue(id));
    // An unknown sort column is a usage error.
    QCOMPARE(cli(lib.dir.path(), {"list", "--sort", "NoSuch"}).code, 2);
}

void TestCliLibrary::exportNeverWritesOutsideTheFolder() {
    LibraryFixture lib;
    // The titles contain parent steps, an absolute path, separators, a newline, a leading dot,
    // nothing at all and plain Chinese; each must end up as a plain file name inside the target
    // folder.
    const QStringList titles = {"../../escape", "/etc/passwd", "..", "a\\b\nc", ".hidden", "", "普通"};
    QList<int> ids;
    for (const QString& t : titles)
        ids << insertPicture(lib, t);
    // The link to the last picture is exported as well, under the link's own ID.
    const int link = InsertLink(lib.conn, ids.last(), 1);

    QTemporaryDir outer;
    const QString to = outer.filePath("out");
    QStringList args = {"export", "--to", to, "--thumb"};
    for (int id : ids)
        args << QString::number(id);
    // 999 has no row, so the run names it and exits with 1 while still exporting the rest.
    args << QString::number(link) << "999";
    const Run run = cli(lib.dir.path(), args);
    QCOMPARE(run.code, 1); // 999 does not exist
    QVERIFY(run.err.contains("999"));

    // Everything landed in the folder itself, as plain files, two per picture.
    QStringList written;
    // Walks everything under outer, hidden and system files included, so a file written beside out
    // would also be found.
    QDirIterator it(outer.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        QCOMPARE(f.absolutePath(), QDir(to).absolutePath());
        QVERIFY2(!f.fileName().startsWith(QChar('.')), qPrintable(f.fileName()));
        written << f.fileName();
    }
    // Each picture or link gives two files, the image and its thumbnail: 2 x (7 + 1) = 16.
    QCOMPARE(written.size(), 2 * (titles.size() + 1));
    QVERIFY(written.contains(QString::number(link) + "_普通.JPG"));
    // The first title becomes a name with the ID as prefix and no path separators left in it.
    QFile jpeg(QDir(to).filePath(QString::number(ids[0]) + "__.._escape.JPG"));
    QVERIFY2(jpeg.open(QIODevice::ReadOnly), qPrintable(written.join(", ")));
    // The file holds JPEG data, which starts with the bytes FF D8.
    QVERIFY(jpeg.readAll().startsWith("\xFF\xD8"));
}

void TestCliLibrary::settingsChecksValues() {
    LibraryFixture lib;
    // Closes the fixture's own connection before the child program opens the library.
    lib.conn.close();
    const QString dir = lib.dir.path();
    // Setting names ignore case: mw is written, and MW reads back as the name, a tab and the
    // value.
    QCOMPARE(cli(dir, {"settings", "mw", "1024"}).code, 0);
    QCOMPARE(cli(dir, {"settings", "MW"}).out, QByteArray("MW\t1024\n"));
    // Each of these is refused with usage code 2: out-of-range or non-numeric values, a relative
    // folder, and an unknown name.
    for (const QStringList& bad : QList<QStringList>{{"settings", "MH", "50"},
                                                     {"settings", "Auto", "x"},
                                                     {"settings", "USEPASS", "2"},
                                                     {"settings", "PASSWORD", "0"},
                                                     {"settings", "SNAPKEEP", "-1"},
                                                     {"settings", "SNAPDIR", "relative/folder"},
                                                     {"settings", "Nope"}})
        QCOMPARE(cli(dir, bad).code, 2);
    const Run all = cli(dir, {"settings", "--json"});
    QCOMPARE(all.code, 0);
    const QJsonObject values = QJsonDocument::fromJson(all.out).object();
    // The eight rows and the two snapshot settings, at their defaults while the library has no row.
    QCOMPARE(values.size(), 10);
    QCOMPARE(values["MH"], QJsonValue("600"));
    QCOMPARE(values["SNAPKEEP"], QJsonValue("3"));
    QCOMPARE(values["SNAPDIR"], QJsonValue(""));
    QCOMPARE(values["USEPASS"], QJsonValue("0"));
}

void TestCliLibrary::verifyReportsDamagedRow() {
    LibraryFixture lib;
    insertPicture(lib, "good");
    const int bad = insertPicture(lib, "bad");
    // Two intact pictures pass, with code 0.
    QCOMPARE(cli(lib.dir.path(), {"verify"}).code, 0);
    // Replaces the bad picture's data with 4000 bytes of 'z', which verify must report.
    lib.conn.exec("UPDATE Pic SET PicData = ? WHERE ID = ?", {QByteArray(4000, 'z'), bad});
    const Run run = cli(lib.dir.path(), {"verify"});
    QCOMPARE(run.code, 1);
    // Exactly one line is reported, for the damaged row, and it starts with that row's ID and a
    // colon.
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].startsWith(QByteArray::number(bad) + ":"));

    // A picture whose category is gone (a repair could not read the category's row) is shown
    // nowhere in the program.
    lib.conn.exec("UPDATE Pic SET PicData = (SELECT PicData FROM Pic WHERE ID = 1) WHERE ID = ?", {bad});
    // No category 77 exists, so the report must name both the row and the category.
    lib.conn.exec("UPDATE Pic SET TID = 77 WHERE ID = ?", {bad});
    const Run orphan = cli(lib.dir.path(), {"verify"});
    QCOMPARE(orphan.code, 1);
    QVERIFY2(orphan.err.startsWith(QByteArray::number(bad) + ":") && orphan.err.contains("77"),
             orphan.err.constData());
}

void TestCliLibrary::unusableLibraryIsUsageError() {
    QTemporaryDir dir;
    // Without Pic.mdb, each of these commands exits with 2 and names the missing file.
    for (const char* command : {"list", "categories", "settings", "verify"}) {
        const Run missing = cli(dir.path(), {command});
        QCOMPARE(missing.code, 2);
        QVERIFY(missing.err.contains("Pic.mdb"));
    }
    QFile foreign(dir.filePath("Pic.mdb"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    // A file of 4096 bytes of 'x' is not a library, and list and export refuse it in the same way.
    foreign.write(QByteArray(4096, 'x'));
    foreign.close();
    QCOMPARE(cli(dir.path(), {"list"}).code, 2);
    QCOMPARE(cli(dir.path(), {"export", "--to", dir.filePath("o"), "1"}).code, 2);
}

QTEST_GUILESS_MAIN(TestCliLibrary)
#include "TestCliLibrary.moc"
