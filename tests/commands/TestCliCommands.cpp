// The library commands of morvane-cli as a user runs them: find, copy/link/move, delete, repair.

#include "CliRunner.h"
#include "CommandsFixture.h"
#include "shell/UnitLib.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

// Each slot runs morvane-cli as its own process against a library in a temporary directory, then
// checks the exit code, stdout, stderr and the library file afterwards. The cases expect 0 for
// success, 1 when a named item fails while the others go on, and 2 for a refused command line.
class TestCliCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void find_data();
    void find();
    void copyLinkMoveAndDelete();
    void repairReportsLostPictures();
    void repairFailsWhenAKeptPictureNoLongerDecodes();
    void exportGoesOnAfterAMissingPicture();
    void importKeepsOneKeyAndOneLinePerFile();
    void categoryNamesAreOneLineOfLimitedLength_data();
    void categoryNamesAreOneLineOfLimitedLength();

private:
    // Every run goes through the one runner_, so all slots share its empty configuration directory
    // and only the built-in keys apply.
    CliRunner::Run cli(const QString& library, const QStringList& args) { return runner_.run(library, args); }
    // The library that find and export run against. Slots that change rows make their own
    // LibraryFixture, so their changes never reach this one.
    LibraryFixture* lib_ = nullptr;
    CliRunner runner_;
};

void TestCliCommands::initTestCase() {
    QVERIFY2(QFile::exists(CliRunner::program()), "morvane-cli must be built beside the tests");
    lib_ = new LibraryFixture;
    // The titles hold the LIKE wildcards % and _ and a quote, so find must match them literally.
    // If "_" were a wildcard, "--title _" would match both "a_b" and "axb", but only ID 3 is
    // expected.
    for (const char* title : {"100% sure", "it's", "a_b", "axb"})
        AddPicture(lib_->conn, 1, QString::fromUtf8(title)); // IDs 1..4
    // Only picture 4 gets a remark and an old modify date, for the "remark and title" and
    // "modified range" rows.
    lib_->conn.exec("UPDATE Pic SET Memo3 = 'sea', ModifyDate = '2001-05-03 10:00:00' WHERE ID = 4");
}

// Each row holds the options after "find", the expected exit code and the IDs expected in the
// first column of stdout, in order. Every refused row expects no IDs at all.
void TestCliCommands::find_data() {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // clang-format off
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("percent") << QStringList{"--title", "%"} << 0 << QStringList{"1"};
    QTest::newRow("quote") << QStringList{"--title", "'"} << 0 << QStringList{"2"};
    QTest::newRow("underscore") << QStringList{"--title", "_"} << 0 << QStringList{"3"};
    // "SEA" matches the stored 'sea' regardless of case, and title "x" keeps only "axb", so both
    // filters must hold together.
    QTest::newRow("remark and title") << QStringList{"--memo3", "SEA", "--title", "x"} << 0 << QStringList{"4"};
    QTest::newRow("added today") << QStringList{"--added", today, today} << 0 << QStringList{"1", "2", "3", "4"};
    QTest::newRow("modified range") << QStringList{"--modified", "2001-05-01", "2001-05-03"} << 0 << QStringList{"4"};
    // February 30 is not a date, so the whole command line is refused.
    QTest::newRow("bad date") << QStringList{"--added", "2001-02-30", today} << 2 << QStringList{};
    QTest::newRow("date and junk") << QStringList{"--added", today + "junk", today} << 2 << QStringList{};
    QTest::newRow("missing value") << QStringList{"--title"} << 2 << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--colour", "red"} << 2 << QStringList{};
    // clang-format on
}

void TestCliCommands::find() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, ids);
    const CliRunner::Run run = cli(lib_->dir.path(), QStringList{"find"} + args);
    QCOMPARE(run.code, code);
    // A refused command line says why, at least with the command's usage.
    if (code == 2) QVERIFY2(!run.err.trimmed().isEmpty(), "wrong usage without a message");
    // The ID is the text before the first tab of each non-empty line; a refused run prints
    // nothing, so found stays empty.
    QStringList found;
    for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts))
        found << line.section('\t', 0, 0);
    QCOMPARE(found, ids);
}

void TestCliCommands::copyLinkMoveAndDelete() {
    LibraryFixture lib;
    const int holder = AddPicture(lib.conn, 1, "holder");
    const int target = AddCategory(lib.conn, 1, "target");
    const QString dir = lib.dir.path();
    const QString to = QString::number(target);

    // One real ID and one missing ID: the missing one is reported on stderr with exit 1, but the
    // real one is still linked.
    CliRunner::Run run = cli(dir, {"link", "--to", to, QString::number(holder), "999"});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, "999: no such picture\n");
    // section('\t', 1) takes everything after the first tab, which here is the new link's ID.
    const int link = run.out.section('\t', 1).trimmed().toInt();
    QCOMPARE(ReadPicRow(lib.conn, link)->LinkID, holder);

    // A target category that does not exist is a refused command line, not a failed item.
    QCOMPARE(cli(dir, {"move", "--to", "77", QString::number(holder)}).code, 2);
    // Copying a link gives another link to the same holder, so the holder now has two links.
    run = cli(dir, {"copy", "--to", to, QString::number(link)});
    QCOMPARE(run.code, 0);
    QCOMPARE(ReadPicRow(lib.conn, run.out.section('\t', 1).trimmed().toInt())->LinkID, holder);
    QCOMPARE(cli(dir, {"move", "--to", to, QString::number(holder)}).code, 0);
    QCOMPARE(ReadPicRow(lib.conn, holder)->TID, target);

    run = cli(dir, {"--json", "delete", QString::number(holder)});
    QCOMPARE(run.code, 0);
    // The JSON list names three pictures, so it holds two commas.
    QCOMPARE(run.out.count(','), 2); // the holder and its two links
    QVERIFY(ListPictures(lib.conn, 1, "ID").empty());
    // An ID that is not a number is refused with 2.
    QCOMPARE(cli(dir, {"delete", "x"}).code, 2);
}

void TestCliCommands::repairReportsLostPictures() {
    LibraryFixture lib;
    // Thirty noise pictures fill many pages, so the damaged middle page hits picture data. Closing
    // first puts everything on disk before the damage is written.
    AddNoisePictures(lib.conn, 30);
    lib.conn.close();
    QVERIFY(DamageMiddlePage(lib.path()));
    const CliRunner::Run run = cli(lib.dir.path(), {"repair"});
    QCOMPARE(run.code, 1); // pictures were lost
    // Both counts must be at least 1: some pictures survive and some are lost.
    QVERIFY2(QRegularExpression("^repaired: [1-9][0-9]* of 30 pictures taken over, [1-9][0-9]* lost\n")
                 .match(run.out)
                 .hasMatch(),
             qPrintable(run.out));
    QVERIFY2(run.out.contains("the damaged file is kept as " + lib.path() + ".damaged\n"), qPrintable(run.out));
    QVERIFY(QFile::exists(lib.path() + ".damaged"));
}

// Nothing is lost (the damage is a torn page past the library's end), but one picture kept
// holds bytes that no longer decode: the run still reports a failed item.
void TestCliCommands::repairFailsWhenAKeptPictureNoLongerDecodes() {
    LibraryFixture lib;
    AddPicture(lib.conn, 1, "sound");
    PicRow row;
    row.TID = 1;
    // The row holds bytes that are not an encoded picture, so it is kept by the repair but cannot
    // be decoded.
    const int broken = InsertPicture(lib.conn, row, "not a picture", "not a thumbnail");
    lib.conn.close();
    {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::Append));
        // 1000 bytes past the end form a partial page, which is damage that holds no rows.
        f.write(QByteArray(1000, '\x55'));
    }
    const CliRunner::Run run = cli(lib.dir.path(), {"repair"});
    QVERIFY2(run.out.startsWith("repaired: 2 of 2 pictures taken over, 0 lost\n"), qPrintable(run.out));
    QVERIFY2(run.out.contains(QString("no longer decodes: %1\n").arg(broken)), qPrintable(run.out));
    QCOMPARE(run.code, 1);
}

void TestCliCommands::exportGoesOnAfterAMissingPicture() {
    QTemporaryDir out;
    // The missing 999 comes first, so the test sees that pictures 1 and 2 are still exported after
    // the failure.
    const CliRunner::Run run = cli(lib_->dir.path(), {"export", "--to", out.path(), "999", "1", "2"});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, "999: no such picture\n");
    const QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written.size(), 2);
    // Sorted by name, the exported files begin with their picture ID and an underscore.
    QVERIFY2(written[0].startsWith("1_") && written[1].startsWith("2_"), qPrintable(written.join(' ')));
}

void TestCliCommands::importKeepsOneKeyAndOneLinePerFile() {
    LibraryFixture lib;
    AddPicture(lib.conn, 1, "first");
    lib.conn.close();
    QTemporaryDir files;
    // A file name containing a newline checks that the output stays one line per file.
    const QString odd = files.filePath("two\nlines.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(odd, "PNG"));
    CliRunner::Run run = cli(lib.dir.path(), {"import", odd});
    QCOMPARE(run.code, 0);
    // The newline in the path is printed as backslash-n, and the new picture gets ID 2 after the
    // fixture's picture 1.
    QCOMPARE(run.out, "2\t" + files.filePath("two\\nlines.png") + "\n");

    // A key text set for the window holds for morvane-cli as well; one that does not decipher
    // the pictures already stored is refused before anything is stored.
    CliRunner other;
    {
        QSettings window(other.config.path() + "/Morvane.ini", QSettings::IniFormat);
        // The window's settings file, with a key text that does not decipher the stored picture.
        window.setValue("PicKeyText", EncipherText("another key"));
    }
    run = other.run(lib.dir.path(), {"import", odd});
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains("picture key"), qPrintable(run.err));
    // Reopened to show the refused import stored nothing: the library still holds two holders.
    OpenLibraryFile(lib.conn, lib.path());
    QCOMPARE(HolderIDs(lib.conn).size(), size_t(2));
}

void TestCliCommands::categoryNamesAreOneLineOfLimitedLength_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    // 255 characters is the longest name accepted, and 256 is refused.
    QTest::newRow("longest") << QString(255, 'x') << true;
    QTest::newRow("too long") << QString(256, 'x') << false;
    QTest::newRow("newline") << "two\nlines" << false;
    QTest::newRow("escape") << "a\x1b[31m" << false;
}

void TestCliCommands::categoryNamesAreOneLineOfLimitedLength() {
    QFETCH(QString, name);
    QFETCH(bool, taken);
    LibraryFixture lib;
    // Closed so the CLI writes a file that nothing else holds open; reopened below to count
    // categories.
    lib.conn.close();
    const CliRunner::Run run = cli(lib.dir.path(), {"category", "add", "--parent", "1", name});
    QCOMPARE(run.code == 0, taken);
    OpenLibraryFile(lib.conn, lib.path());
    // The fresh library has one category, so an accepted name makes two.
    QCOMPARE(ListCategories(lib.conn).size(), size_t(taken ? 2 : 1));
}

// No GUI is needed: every check runs a process or reads the library.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "TestCliCommands.moc"
