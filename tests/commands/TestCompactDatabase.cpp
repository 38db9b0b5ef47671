// Compaction and repair of the library file: every row kept, damaged rows salvaged, the library
// untouched by a failure, a full disk or a killed run.

#include "CliRunner.h"
#include "CommandsFixture.h"
#include "store/CompactDatabase.h"
#include "store/DbQuery.h"
#include "store/LibraryKey.h"
#include "store/PageRecords.h"
#include "store/PicTable.h"
#include "store/SettingsTable.h"
#include "tests/store/LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

#include <map>
#include <sqlite3.h>
#include <thread>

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
qint64 pictureRows(DbConnection& conn) {
    DbQuery q(conn, "SELECT count(*) FROM Pic");
    q.next();
    return q.integer(0);
}

// Repairs sync every file they write; in memory the many cases stay quick.
QString scratchRoot() {
    return QFileInfo("/dev/shm").isWritable() ? QString("/dev/shm") : QDir::tempPath();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

constexpr qint64 Page = 4096;

// A library of 30 pictures in two categories with a link, its bytes, each picture's stored
// bytes and the pages that hold it (the b-tree page of its row and its overflow chain).
struct Pristine {
    QByteArray file;
    qint64 rows = 0; // picture rows, links included
    std::map<qint64, QByteArray> pictures;
    std::map<qint64, QSet<quint32>> pages;
};

const Pristine& pristine() {
    static const Pristine made = [] {
        Pristine p;
        LibraryFixture lib;
        lib.conn.exec("PRAGMA synchronous = OFF");
        const int holiday = AddCategory(lib.conn, 1, "holiday");
        AddNoisePictures(lib.conn, 20);
        for (int i = 0; i < 10; ++i)
            AddPicture(lib.conn, holiday, QString("h%1").arg(i), QColor(i * 20, 100, 50), QSize(200 + i, 150));
        InsertLink(lib.conn, 3, holiday);
        for (int id : HolderIDs(lib.conn)) {
            const std::optional<PicBlobs> blobs = ReadPicBlobs(lib.conn, id);
            p.pictures[id] = blobs->PicData + blobs->SmallPic;
        }
        p.rows = pictureRows(lib.conn);
        lib.conn.close();
        p.file = fileBytes(lib.path());
        ScanPageRecords(lib.path(), DbConnectionString::parse(LibraryConnStr(lib.path())).password.toUtf8(), 0,
                        [&](const PageRecord& r) {
                            if (r.index || !p.pictures.count(r.rowid) || r.types.size() < 18) return;
                            QSet<quint32>& pages = p.pages[r.rowid];
                            pages.insert(r.page);
                            for (quint32 page : r.overflow)
                                pages.insert(page);
                        },
                        [](quint32, quint32) {});
        return p;
    }();
    return made;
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
    void initTestCase() {
        LibraryFixture lib;
        QCOMPARE(pristine().pages.size(), size_t(30)); // every picture found on the pages
    }
    void compactionShrinksAndKeepsEveryRow();
    void damagedLibraryIsRebuiltFromItsIntactPages_data();
    void damagedLibraryIsRebuiltFromItsIntactPages();
    void symlinkedLibraryStaysLinked();
    void lostNewestPictureKeepsItsID();
    void deletedNewestPictureKeepsItsID();
    void picturesNamedOnlyOnInnerIndexPagesAreCounted();
    void secondRepairKeepsTheFirstDamagedCopy();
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

// Damage of every kind a disk or a broken copy leaves: bytes flipped on the first page (after
// the salt), on inner and index pages, on picture pages, and the file cut at many lengths.
void TestCompactDatabase::damagedLibraryIsRebuiltFromItsIntactPages_data() {
    QTest::addColumn<qint64>("at");     // first flipped byte, or the length the file is cut to
    QTest::addColumn<int>("flipped");   // bytes flipped from `at`; 0 cuts the file instead
    const qint64 pages = pristine().file.size() / Page;
    const qint64 mid = pages / 2, late = pages - pages / 6;
    // clang-format off
    const std::vector<std::tuple<const char*, qint64, int>> flips = {
        {"page 1, header", 16, 1},          {"page 1, schema cells", 3000, 8},
        {"page 1, cell pointers", 105, 2},  {"page 1, reserved end", 4060, 4},
        {"page 2", Page + 200, 1},          {"page 2, end", 2 * Page - 40, 16},
        {"page 3", 2 * Page + 8, 64},       {"page 4", 3 * Page + 1000, 3},
        {"page 5", 4 * Page + 17, 1},       {"page 6", 5 * Page + 3000, 32},
        {"page 8", 7 * Page + 100, 5},      {"middle", mid * Page + 1000, 1},
        {"middle, 64 bytes", (mid + 3) * Page + 2000, 64}, {"middle + 9", (mid + 9) * Page, 2},
        {"middle - 7", (mid - 7) * Page + 4000, 7}, {"late", late * Page + 50, 1},
        {"late + 1", (late + 1) * Page + 3500, 40}, {"late + 20", (late + 20) * Page + 9, 9},
        {"last page", (pages - 1) * Page + 10, 1}, {"last page, end", pages * Page - 30, 20},
    };
    const std::vector<std::pair<const char*, qint64>> cuts = {
        {"cut to 4095 bytes", 4095},     {"cut to 1 page", Page},        {"cut to 2 pages", 2 * Page},
        {"cut to 3 pages", 3 * Page},    {"cut in page 5", 4 * Page + 99}, {"cut at a quarter", pages / 4 * Page},
        {"cut in half", pages / 2 * Page + 7}, {"cut at three quarters", pages * 3 / 4 * Page},
        {"cut by 5 pages", (pages - 5) * Page}, {"cut by the last page", (pages - 1) * Page},
        {"cut by 100 bytes", pages * Page - 100}, {"cut by 1 byte", pages * Page - 1},
    };
    // clang-format on
    for (const auto& [name, at, n] : flips)
        QTest::newRow(name) << at << n;
    for (const auto& [name, length] : cuts)
        QTest::newRow(name) << length << 0;
}

void TestCompactDatabase::damagedLibraryIsRebuiltFromItsIntactPages() {
    QFETCH(qint64, at);
    QFETCH(int, flipped);
    const Pristine& before = pristine();
    QTemporaryDir dir(scratchRoot() + "/morvane-XXXXXX");
    const QString path = LibraryFile(dir.path());
    QByteArray damaged = before.file;
    QSet<quint32> damagedPages;
    if (flipped > 0) {
        for (qint64 i = at; i < at + flipped; ++i) {
            damaged[i] = char(~damaged[i]);
            damagedPages.insert(quint32(i / Page + 1));
        }
    } else {
        damaged.truncate(at);
        for (qint64 page = at / Page + 1; page <= before.file.size() / Page; ++page)
            damagedPages.insert(quint32(page));
    }
    writeFile(path, damaged);
    writeFile(path + ".bak", before.file); // the good backup of an earlier compaction

    const CompactReport report = CompactLibrary(dir.path());
    QCOMPARE(fileBytes(path + ".bak"), before.file);
    if (flipped == 0 && at < Page) {
        // Not one whole page: nothing to rebuild from, and nothing is touched.
        QCOMPARE(report.result, int(CompactFailed));
        QCOMPARE(fileBytes(path), damaged);
        return;
    }
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QVERIFY(report.repaired);
    QCOMPARE(report.backupPath, path + ".bak");
    QCOMPARE(fileBytes(report.damagedCopyPath), damaged);

    DbConnection conn;
    OpenLibraryFile(conn, path);
    std::map<qint64, QByteArray> after;
    QList<qint64> undecodable;
    for (int id : HolderIDs(conn)) {
        const std::optional<PicBlobs> blobs = ReadPicBlobs(conn, id);
        QVERIFY(blobs);
        after[id] = blobs->PicData + blobs->SmallPic;
        if (!DecodeStoredPicture(blobs->PicData, Global->PicKey).ok() ||
            !DecodeStoredThumbnail(blobs->SmallPic, Global->PicKey).ok())
            undecodable << id;
        // Nothing that comes back is altered.
        QCOMPARE(after[id], before.pictures.at(id));
    }
    for (const auto& [id, pages] : before.pages) {
        if (!pages.intersects(damagedPages))
            QVERIFY2(after.count(id), qPrintable(QString("picture %1 on intact pages is lost").arg(id)));
    }
    // The report counts what is there.
    QCOMPARE(report.pictures - report.lostPictures, pictureRows(conn));
    QVERIFY(report.pictures <= before.rows);
    QCOMPARE(report.damagedPictures, undecodable);
    DbQuery top(conn, "SELECT sType FROM sType WHERE ID = 1");
    QVERIFY(top.next());
    QVERIFY(!top.text(0).isEmpty());
    for (const QString& key : SettingKeys())
        QVERIFY2(ReadSetting(conn, key), qPrintable(key));
    DbQuery homeless(conn, "SELECT count(*) FROM Pic WHERE TID NOT IN (SELECT ID FROM sType)");
    QVERIFY(homeless.next());
    QCOMPARE(homeless.integer(0), 0);
}

// The library kept elsewhere behind a link: compaction works on the file it names, beside it,
// and the link keeps naming it.
void TestCompactDatabase::symlinkedLibraryStaysLinked() {
    LibraryFixture lib;
    fill(lib, 10, 20000);
    lib.conn.close();
    QTemporaryDir program;
    const QString link = LibraryFile(program.path());
    QVERIFY(QFile::link(lib.path(), link));
    const QByteArray original = fileBytes(lib.path());

    const CompactReport report = CompactLibrary(program.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QCOMPARE(QFileInfo(link).symLinkTarget(), lib.path());
    QCOMPARE(report.backupPath, lib.path() + ".bak");
    QCOMPARE(fileBytes(lib.path() + ".bak"), original);
    QCOMPARE(QDir(program.path()).entryList(QDir::Files | QDir::System), QStringList{"Pic.mdb"});
    OpenLibraryFile(lib.conn, link);
    QCOMPARE(readableRows(lib.conn).size(), size_t(10));
}

// The ID counter goes over even when the lost picture is the one with the highest ID, so a new
// picture never takes its ID (links that named it would show the newcomer).
void TestCompactDatabase::lostNewestPictureKeepsItsID() {
    LibraryFixture lib;
    fill(lib, 2, 20000);
    const qint64 before = QFileInfo(lib.path()).size();
    PicRow row;
    row.TID = 1;
    QCOMPARE(InsertPicture(lib.conn, row, pictureBytes(3, 60000), "S"), 3);
    const qint64 after = QFileInfo(lib.path()).size();
    lib.conn.close();
    {
        // Within the pages that the newest picture added.
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek((before + after) / 2 / 4096 * 4096 + 1000);
        f.write(QByteArray(64, '\x55'));
    }
    const CompactReport report = CompactLibrary(lib.dir.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QCOMPARE(report.lostPictures, qint64(1));

    OpenLibraryFile(lib.conn, lib.path());
    QCOMPARE(HolderIDs(lib.conn), (std::vector<int>{1, 2}));
    QCOMPARE(InsertPicture(lib.conn, row, "P", "S"), 4);
}

// A picture deleted before the damage leaves no row and no index entry: only the stored ID
// counter knows its ID, and a new picture must not take it over.
void TestCompactDatabase::deletedNewestPictureKeepsItsID() {
    LibraryFixture lib;
    fill(lib, 10, 20000);
    QCOMPARE(DeletePicture(lib.conn, 10), 1);
    lib.conn.close();
    QVERIFY(DamageMiddlePage(lib.path()));

    const CompactReport report = CompactLibrary(lib.dir.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QVERIFY(report.repaired);
    QCOMPARE(report.highestPictureId, qint64(10));

    OpenLibraryFile(lib.conn, lib.path());
    PicRow row;
    row.TID = 1;
    QCOMPARE(InsertPicture(lib.conn, row, "P", "S"), 11);
}

// With hundreds of pictures the indexes on the picture table grow inner pages, and the entries
// on those name rows that no leaf of the index names. A damaged table page holding such a row
// still counts it: it is reported lost, not left out of the count.
void TestCompactDatabase::picturesNamedOnlyOnInnerIndexPagesAreCounted() {
    constexpr int Count = 1500;
    LibraryFixture lib;
    {
        lib.conn.exec("PRAGMA synchronous = OFF");
        DbTransaction tx(lib.conn);
        for (int i = 0; i < Count; ++i)
            lib.conn.exec("INSERT INTO Pic (TID, PicName, SmallPic, PicData) VALUES (1, ?, 'S', 'P')",
                          {QString("p%1").arg(i)});
        tx.commit();
    }
    lib.conn.close();

    // Which rows only inner index pages name, and the table page of each row.
    QSet<quint32> innerPages;
    QSet<qint64> onInner, onLeaves;
    std::map<qint64, quint32> tablePage;
    std::map<quint32, int> rowsOnPage;
    QList<PageRecord> entries;
    ScanPageRecords(
        lib.path(), DbConnectionString::parse(LibraryConnStr(lib.path())).password.toUtf8(), 0,
        [&](const PageRecord& r) {
            if (r.index && r.types.size() == 2) entries << r;
            if (!r.index && r.types.size() == 18) {
                tablePage[r.rowid] = r.page;
                ++rowsOnPage[r.page];
            }
        },
        [&](quint32, quint32 parent) { innerPages.insert(parent); });
    for (const PageRecord& r : entries)
        (innerPages.contains(r.page) ? onInner : onLeaves).insert(r.rowid);
    const QSet<qint64> onlyInner = onInner - onLeaves;
    QVERIFY2(!onlyInner.isEmpty(), "the fixture's indexes have no inner page");
    const quint32 damagedPage = tablePage.at(*onlyInner.begin());
    {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(qint64(damagedPage - 1) * Page + 2000);
        f.write(QByteArray(16, '\x55'));
    }

    const CompactReport report = CompactLibrary(lib.dir.path());
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));
    QVERIFY(report.repaired);
    QCOMPARE(report.pictures, qint64(Count));
    QCOMPARE(report.lostPictures, qint64(rowsOnPage.at(damagedPage)));
}

// A library damaged again after a repair: the first damaged copy stays as it was, the second
// goes beside it; neither is written over.
void TestCompactDatabase::secondRepairKeepsTheFirstDamagedCopy() {
    LibraryFixture lib;
    fill(lib, 10, 20000);
    lib.conn.close();
    QByteArray damaged[2];
    for (int round = 0; round < 2; ++round) {
        QVERIFY(DamageMiddlePage(lib.path()));
        damaged[round] = fileBytes(lib.path());
        const CompactReport report = CompactLibrary(lib.dir.path());
        QVERIFY2(report.result == CompactOk, qPrintable(report.error));
        QVERIFY(report.repaired);
        QCOMPARE(report.damagedCopyPath, lib.path() + (round == 0 ? ".damaged" : ".damaged.1"));
    }
    QCOMPARE(fileBytes(lib.path() + ".damaged"), damaged[0]);
    QCOMPARE(fileBytes(lib.path() + ".damaged.1"), damaged[1]);
    QVERIFY(damaged[0] != damaged[1]);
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

// Another program (the running window, a second command) may write while the library is
// compacted: each of its pictures is either in the library afterwards or refused with an error.
// Its write comes at the worst moment: the copy is complete and about to replace the library.
void TestCompactDatabase::writesDuringCompactionSurvive() {
    LibraryFixture lib;
    fill(lib, 5, 1000);
    // Each picture named for its write; a refused write is known to its writer.
    QList<std::pair<int, QString>> stored;
    const auto write = [&stored](DbConnection& conn, const QString& name) {
        PicRow row;
        row.TID = 1;
        row.PicName = name;
        try {
            stored.append({InsertPicture(conn, row, "P", "S"), name});
        } catch (const DbError&) {
        }
    };
    // lib.conn stays open from before the compaction, as in a program that is running.
    write(lib.conn, "before");
    QSemaphore copyReady;
    QSemaphore writerWaits;
    // The writer says when it meets the compaction's lock, then keeps trying for a minute.
    sqlite3_busy_handler(
        lib.conn.handle(),
        [](void* waits, int attempts) {
            if (attempts == 0) static_cast<QSemaphore*>(waits)->release();
            sqlite3_sleep(2);
            return int(attempts < 30000);
        },
        &writerWaits);

    CompactReport report;
    std::thread compaction([&] {
        report = CompactLibrary(lib.dir.path(), PlainLibraryKey(), [&] {
            copyReady.release();
            // Goes on once the writer waits for the lock, or has got past it without waiting.
            writerWaits.tryAcquire(1, 60000);
        });
    });
    const bool reachedReplace = copyReady.tryAcquire(1, 60000);
    if (reachedReplace) write(lib.conn, "during");
    writerWaits.release();
    compaction.join();
    QVERIFY(reachedReplace);
    QVERIFY2(report.result == CompactOk, qPrintable(report.error));

    // After the compaction, the connection that held the old file and a new one.
    write(lib.conn, "after, old connection");
    DbConnection fresh;
    OpenLibraryFile(fresh, lib.path());
    write(fresh, "after, new connection");
    QCOMPARE(stored.last().second, "after, new connection");
    for (const auto& [id, name] : stored) {
        const std::optional<PicRow> row = ReadPicRow(fresh, id);
        QVERIFY2(row && row->PicName == name, qPrintable(QString("picture \"%1\" is lost").arg(name)));
    }
}

QTEST_GUILESS_MAIN(TestCompactDatabase)
#include "TestCompactDatabase.moc"
