// File names that are not UTF-8: their bytes are kept from the command line and the watched folder
// (or a drop) to the reading and the removal of the file; the row's title shows what text can show.

#include "import/ImportPipeline.h"
#include "import/WatchFolder.h"
#include "shell/RawFileNames.h"
#include "store/PicTable.h"
#include "tests/import/CliChild.h"
#include "tests/import/ImportFixture.h"

#include <QMimeData>
#include <QtTest>

#include <unistd.h>

namespace {

// The test checks by the raw bytes through the system call, since QFile cannot name these files.
bool Exists(const QByteArray& path) {
    return ::access(path.constData(), F_OK) == 0;
}

// This is what a row title holds for the two bytes \xff and \xfe, which are not UTF-8.
const QString Unshown = QString(2, QChar::ReplacementCharacter);

} // namespace

class TestRawFileNames : public QObject {
    Q_OBJECT
    LibraryFixture library; // also the program's preferences
    QTemporaryDir files;

    // "\xff\xfe.jpg" in the files folder, a 32 x 24 JPEG.
    QByteArray writeLatin1Named() {
        // WriteRaw refuses a name that already exists, so watchedFolderReadsTheFile must remove
        // its copy before cliImportsAndRemovesTheFile writes it again.
        const QByteArray path = EncodeFileName(files.path()) + "/\xff\xfe.jpg";
        if (!WriteRaw(path, JpegBytes(Ramp(32, 24)))) qFatal("fixture not written");
        return path;
    }

private slots:
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void droppedUrlsKeepTheirBytes();
    void watchedFolderReadsTheFile();
    void cliImportsAndRemovesTheFile();
};

void TestRawFileNames::namesKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("/tmp/a b.jpg") << true;
    QTest::newRow("Chinese") << QByteArray("/tmp/\xe5\x9b\xbe\xe7\x89\x87.jpg") << true;
    QTest::newRow("Latin-1") << QByteArray("/tmp/\xff\xfe.jpg") << false;
    QTest::newRow("character cut short") << QByteArray("/tmp/\xe5\x9b.jpg") << false;
    QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf.jpg") << false;
    // The UTF-8 form of a lone surrogate must not pass for a kept byte.
    QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xb3\xbf.jpg") << false;
    QTest::newRow("mixed") << QByteArray("/tmp/\xe5\x9b\xbe\xff\xe7\x89\x87") << false;
}

void TestRawFileNames::namesKeepTheirBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString name = DecodeFileName(bytes);
    // Decoding and then encoding gives back the very bytes, whatever they are. The name equals the
    // plain UTF-8 decoding only when the bytes were valid UTF-8.
    QCOMPARE(EncodeFileName(name), bytes);
    QCOMPARE(name == QString::fromUtf8(bytes), utf8);
    const QString shown = ShownFileName(name);
    // The shown name is ordinary text: it encodes as its own UTF-8, and it holds replacement
    // characters exactly when the bytes were not UTF-8.
    QCOMPARE(EncodeFileName(shown), shown.toUtf8());
    QCOMPARE(shown.contains(QChar::ReplacementCharacter), !utf8);
}

void TestRawFileNames::droppedUrlsKeepTheirBytes() {
    QMimeData dropped;
    // %FF is a byte that is not UTF-8 and %20 is a space. The http entry is not a local file and
    // is left out, so two names remain.
    dropped.setData("text/uri-list", "file:///tmp/a%FF%20b.jpg\r\n"
                                     "http://example.com/c.jpg\r\n"
                                     "file:///tmp/%E5%9B%BE.jpg\r\n");
    const QStringList names = LocalFileNames(dropped.urls());
    QCOMPARE(names.size(), 2);
    QCOMPARE(EncodeFileName(names[0]), QByteArray("/tmp/a\xff b.jpg"));
    QCOMPARE(names[1], QStringLiteral("/tmp/图.jpg"));
}

void TestRawFileNames::watchedFolderReadsTheFile() {
    const QByteArray raw = writeLatin1Named();
    TWatchScanner scanner(std::chrono::milliseconds(0));
    const QStringList ready = scanner.Look(files.path()).ready;
    QCOMPARE(ready.size(), 1);
    QCOMPARE(EncodeFileName(ready[0]), raw);
    const PreparedFile file = PrepareFile(ready[0], GlobalImportOptions());
    QVERIFY2(file.ok(), qPrintable(file.error));
    QCOMPARE(file.row.WidthX, 32);
    // The title cannot show the two bytes, so it holds replacement characters while the path keeps
    // them.
    QCOMPARE(file.row.PicName, Unshown);
    // Removing by the decoded name must reach the raw file, which is checked by its bytes next.
    QVERIFY(RemoveFile(ready[0]));
    QVERIFY(!Exists(raw));
}

void TestRawFileNames::cliImportsAndRemovesTheFile() {
    const QByteArray raw = writeLatin1Named();
    // The library is closed while the child processes use it, and it is reopened after both runs
    // to read their rows.
    library.conn.close();
    const QString err = files.filePath("stderr.txt");
    const QStringList import = {"--library", library.dir.path(), "import"};
    CliRun run = RunCliChild(import + QStringList{DecodeFileName(raw)}, err, files.path());
    QVERIFY2(run.code == 0, run.err.constData());
    // A plain import leaves the source in place; the second run with --watched removes it.
    QVERIFY(Exists(raw));
    run = RunCliChild(import + QStringList{"--watched", DecodeFileName(raw)}, err, files.path());
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY(!Exists(raw));

    OpenLibraryFile(library.conn, library.path());
    // Each of the two imports added a row, ids 1 and 2, and both are titled with the replacement
    // characters.
    for (const int id : {1, 2}) {
        const std::optional<PicRow> row = ReadPicRow(library.conn, id);
        QVERIFY(row);
        QCOMPARE(row->PicName, Unshown);
    }
}

QTEST_GUILESS_MAIN(TestRawFileNames)
#include "TestRawFileNames.moc"
