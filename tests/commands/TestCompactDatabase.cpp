// Compaction and repair of the library file: every row kept, damaged rows salvaged, the library
// untouched by a failure, a full disk or a killed run.

#include "CliRunner.h"
#include "CommandsFixture.h"
#include "store/CompactDatabase.h"
#include "store/DbQuery.h"
#include "store/PicTable.h"
#include "store/SettingsTable.h"
#include "tests/store/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

#include <map>

namespace {
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pictureBytes(int i, int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(quint32(i + 1));
    for (char& c : bytes)
        c = char(gen.generate());
    return bytes;
}

// Every picture's ID and stored bytes, read row by row so that one damaged row does not hide
// the others.
std::map<int, QByteArray> readableRows(DbConnection& conn) {
    std::vector<int> ids;
    {
        DbQuery q(conn, "SELECT rowid FROM Pic NOT INDEXED ORDER BY rowid");
        while (q.next())
            ids.push_back(int(q.integer(0)));
    }
    std::map<int, QByteArray> rows;
    for (int id : ids) {
        try {
            if (auto blobs = ReadPicBlobs(conn, id)) rows[id] = blobs->PicData + blobs->SmallPic;
        } catch (const DbError&) {
        }
    }
    return rows;
}

void fill(LibraryFixture& lib, int count, int size) {
    PicRow row;
    row.TID = 1;
    lib.conn.exec("PRAGMA synchronous = OFF");
    for (int i = 0; i < count; ++i) {
        row.PicName = QString("p%1").arg(i);
        InsertPicture(lib.conn, row, pictureBytes(i, size), pictureBytes(-i - 2, 300));
    }
}
// Large enough for a compaction that takes a while, with every other picture deleted.
void fillWithGaps(LibraryFixture& lib) {
    fill(lib, 150, 60000);
    for (int id = 1; id <= 150; id += 2)
        DeletePicture(lib.conn, id);
}
} // namespace

class TestCompactDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LibraryFixture lib; }
    void compactionShrinksAndKeepsEveryRow();
    void damagedPagesAreSalvagedRowByRow();
    void truncatedLibraryIsSalvaged();
    void unreadableFileIsLeftAlone_data();
    void unreadableFileIsLeftAlone();
    void fullDiskLosesNothing_data();
    void fullDiskLosesNothing();
    void killedCompactionLeavesAWholeLibrary();
    void writesDuringCompactionSurvive();
};

void TestCompactDatabase::compactionShrinksAndKeepsEveryRow() {
    LibraryFixture lib;
    fill(lib, 60, 30000);
    for (int id = 1; id <= 60; id += 3) {
        lib.conn.exec("DELETE FROM Pic WHERE ID = ?", {id});
        lib.conn.exec("DELETE FROM Pic WHERE ID = ?", {id + 1});
    }
    InsertLink(lib.conn, 3, 1);
    const std::map<int, QByteArray> before = readableRows(lib.conn);
    lib.conn.close();
    const QByteArray original = fileBytes(lib.path());
    // A library kept private stays private, and so does its backup (the mask drops the bits
    // for the user running the test, which repeat the owner's).
    const QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(lib.path(), privateFile));

    const CompactReport report = CompactLibrary(lib.dir.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QVERIFY(!report.repaired);
    QCOMPARE(fileBytes(lib.path() + ".bak"), original);
    QCOMPARE(QFile::permissions(lib.path()) & ~QFile::Permissions(0x0F00), privateFile);
    QCOMPARE(QFile::permissions(lib.path() + ".bak") & ~QFile::Permissions(0x0F00), privateFile);
    QVERIFY(QFileInfo(lib.path()).size() < original.size() / 2);
    QVERIFY(!QFile::exists(lib.path() + ".compact"));
    OpenLibraryFile(lib.conn, lib.path());
    QCOMPARE(readableRows(lib.conn), before);
    QCOMPARE(ReadPicRow(lib.conn, 61)->LinkID, 3);
}

void TestCompactDatabase::damagedPagesAreSalvagedRowByRow() {
    LibraryFixture lib;
    fill(lib, 40, 20000);
    InsertLink(lib.conn, 40, 1);
    const std::map<int, QByteArray> healthy = readableRows(lib.conn);
    lib.conn.close();
    {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2 / 4096 * 4096 + 1000);
        f.write(QByteArray(64, '\x55'));
    }
    const QByteArray damaged = fileBytes(lib.path());
    OpenLibraryFile(lib.conn, lib.path()); // damage in the middle does not stop the open
    const std::map<int, QByteArray> readable = readableRows(lib.conn);
    lib.conn.close();
    QVERIFY(!readable.empty());
    QVERIFY(readable.size() < healthy.size());

    const CompactReport report = CompactLibrary(lib.dir.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QVERIFY(report.repaired);
    QCOMPARE(report.lostPictures, qint64(healthy.size() - readable.size()));
    QCOMPARE(fileBytes(lib.path() + ".bak"), damaged);

    OpenLibraryFile(lib.conn, lib.path());
    DbQuery check(lib.conn, "PRAGMA quick_check");
    QVERIFY(check.next());
    QCOMPARE(check.text(0), "ok");
    QCOMPARE(readableRows(lib.conn), readable);
    DbQuery settings(lib.conn, "SELECT count(*) FROM TbSet");
    QVERIFY(settings.next());
    QCOMPARE(settings.integer(0), 8);
    // IDs of lost rows are never given again.
    PicRow row;
    row.TID = 1;
    QCOMPARE(InsertPicture(lib.conn, row, "P", "S"), 42);
}

// A library cut short (a copy that stopped halfway, a full disk) is refused by the normal open;
// the rows of the part that is left are still taken over.
void TestCompactDatabase::truncatedLibraryIsSalvaged() {
    LibraryFixture lib;
    constexpr int Pictures = 15;
    AddNoisePictures(lib.conn, Pictures);
    lib.conn.close();
    QVERIFY(QFile::resize(lib.path(), QFileInfo(lib.path()).size() / 2));
    const QByteArray cut = fileBytes(lib.path());
    QVERIFY_THROWS_EXCEPTION(DbError, OpenLibraryFile(lib.conn, lib.path()));

    const CompactReport report = CompactLibrary(lib.dir.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QVERIFY(report.repaired);
    QCOMPARE(fileBytes(lib.path() + ".bak"), cut);

    OpenLibraryFile(lib.conn, lib.path());
    DbQuery check(lib.conn, "PRAGMA quick_check");
    QVERIFY(check.next());
    QCOMPARE(check.text(0), "ok");
    const std::vector<int> kept = HolderIDs(lib.conn);
    QCOMPARE(qint64(kept.size()) + report.lostPictures, qint64(Pictures));
    // The pictures were stored one after another, so the first ones lie wholly in the part left.
    QVERIFY2(kept.size() >= Pictures / 3, qPrintable(QString::number(kept.size())));
    QCOMPARE(kept.back(), int(kept.size()));
    for (int id : kept) {
        const std::optional<PicBlobs> blobs = ReadPicBlobs(lib.conn, id);
        QVERIFY(blobs);
        QVERIFY2(DecodeStoredPicture(blobs->PicData, Global->PicKey).ok(), qPrintable(QString::number(id)));
        QVERIFY2(DecodeStoredThumbnail(blobs->SmallPic, Global->PicKey).ok(), qPrintable(QString::number(id)));
    }
    QCOMPARE(ReadSetting(lib.conn, "MW"), "800");
}

void TestCompactDatabase::unreadableFileIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray otherKey;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("other.mdb");
        CreateLibraryWith("Data Source=" + path + ";Database Password=other");
        DbConnection conn;
        conn.open("Data Source=" + path + ";Database Password=other");
        AddNoisePictures(conn, 4);
        conn.close();
        otherKey = fileBytes(path);
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign") << pictureBytes(7, 50000);
    QTest::newRow("other key") << otherKey;
    QTest::newRow("other key, cut short") << otherKey.left(otherKey.size() / 2);
}

void TestCompactDatabase::unreadableFileIsLeftAlone() {
    QFETCH(QByteArray, content);
    LibraryFixture lib;
    lib.conn.close();
    {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
    }
    const CompactReport report = CompactLibrary(lib.dir.path());
    QCOMPARE(report.result, int(CompactFailed));
    QVERIFY(!report.error.isEmpty());
    QCOMPARE(fileBytes(lib.path()), content);
    QVERIFY(!QFile::exists(lib.path() + ".compact"));
}

void TestCompactDatabase::fullDiskLosesNothing_data() {
    // clang-format off
    QTest::addColumn<int>("tmpfsKiB");
    QTest::addColumn<int>("expected");
    // The library is about 3 MiB: the backup does not fit, or the backup fits but the copy not.
    QTest::newRow("no room for the backup") << 4 * 1024 << int(CompactCopyFailed);
    QTest::newRow("no room for the copy") << 7 * 1024 << int(CompactFailed);
    // clang-format on
}

void TestCompactDatabase::fullDiskLosesNothing() {
    QFETCH(int, tmpfsKiB);
    QFETCH(int, expected);
    if (geteuid() != 0) QSKIP("a small file system can only be mounted as root");
    QTemporaryDir mountPoint;
    const QByteArray options = "size=" + QByteArray::number(tmpfsKiB) + "k";
    if (mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, options.constData()) !=
        0)
        QSKIP("mounting a tmpfs is not permitted here");
    struct Unmount {
        QString path;
        ~Unmount() { umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{mountPoint.path()};

    const QString path = LibraryFile(mountPoint.path());
    {
        LibraryFixture lib;
        fill(lib, 100, 30000);
        lib.conn.close();
        QVERIFY(QFile::copy(lib.path(), path));
    }
    const QByteArray original = fileBytes(path);
    QVERIFY(original.size() > 3 * 1024 * 1024);

    const CompactReport report = CompactLibrary(mountPoint.path());
    QCOMPARE(report.result, expected);
    QVERIFY(!report.error.isEmpty());
    QCOMPARE(fileBytes(path), original);
    QVERIFY(!QFile::exists(path + ".compact"));
    DbConnection conn;
    OpenLibraryFile(conn, path);
    QCOMPARE(readableRows(conn).size(), size_t(100));
}

void TestCompactDatabase::killedCompactionLeavesAWholeLibrary() {
    if (!QFile::exists(CliRunner::program())) QSKIP("morvane-cli is not built beside the tests");
    LibraryFixture lib;
    fillWithGaps(lib);
    const std::map<int, QByteArray> rows = readableRows(lib.conn);
    lib.conn.close();

    CliRunner runner;
    int killedWhileWriting = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess p;
        runner.prepare(p, lib.dir.path(), {"compact"});
        p.start();
        QVERIFY(p.waitForStarted());
        // Even rounds die at a moment while the copy is written, odd ones at a fixed time.
        if (round % 2 == 0) {
            QVERIFY(QTest::qWaitFor(
                [&] { return QFile::exists(lib.path() + ".compact") || p.state() != QProcess::Running; },
                10000));
            QTest::qWait(round * 10);
        } else {
            QTest::qWait(20 + 60 * round);
        }
        if (p.state() == QProcess::Running && QFile::exists(lib.path() + ".compact")) ++killedWhileWriting;
        p.kill();
        p.waitForFinished();

        OpenLibraryFile(lib.conn, lib.path());
        QCOMPARE(readableRows(lib.conn), rows);
        lib.conn.close();
    }
    QVERIFY(killedWhileWriting > 0);
    // The next run clears what the killed ones left.
    QCOMPARE(CompactDatabase(lib.dir.path()), int(CompactOk));
    QCOMPARE(QDir(lib.dir.path()).entryList({"Pic.mdb*"}, QDir::Files),
             (QStringList{"Pic.mdb", "Pic.mdb.bak"}));
}

// Another process (the running program, a second command) may write while the library is
// compacted: each of its pictures is either in the library afterwards or refused with an error.
void TestCompactDatabase::writesDuringCompactionSurvive() {
    if (!QFile::exists(CliRunner::program())) QSKIP("morvane-cli is not built beside the tests");
    LibraryFixture lib;
    fillWithGaps(lib);
    lib.conn.close();

    CliRunner runner;
    QProcess p;
    runner.prepare(p, lib.dir.path(), {"compact"});
    p.start();
    QVERIFY(p.waitForStarted());
    QList<int> stored;
    PicRow row;
    row.TID = 1;
    while (p.state() == QProcess::Running) {
        try {
            DbConnection writer;
            OpenLibraryFile(writer, lib.path());
            stored << InsertPicture(writer, row, "P", "S");
        } catch (const DbError&) {
            // Refused: the writer knows its picture was not stored.
        }
        QCoreApplication::processEvents();
    }
    p.waitForFinished();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(!stored.isEmpty());
    OpenLibraryFile(lib.conn, lib.path());
    for (int id : stored)
        QVERIFY2(ReadPicRow(lib.conn, id), qPrintable(QString("picture %1 is lost").arg(id)));
}

QTEST_GUILESS_MAIN(TestCompactDatabase)
#include "TestCompactDatabase.moc"
