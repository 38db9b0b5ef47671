// Snapshots of the library: checked, private copies with the library's key, taken while another
// process writes, never named when cut short, pruned only after a new one is in place, and put back
// by a restore that keeps the file it replaces.

#include "shell/RawFileNames.h"
#include "store/DbQuery.h"
#include "store/LibraryHold.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/LibrarySnapshot.h"
#include "store/SettingsTable.h"
#include "tests/commands/CliRunner.h"
#include "tests/import/ImportFixture.h"
#include "tests/store/LibraryFixture.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/mount.h>

namespace {
// Rows whose pictures are random bytes: the copy does not look into them.
void fill(DbConnection& conn, int rows, int bytes) {
    // All rows go in under one transaction that commits at the end. randomblob gives each picture
    // random bytes of the requested size.
    DbTransaction tx(conn);
    for (int i = 0; i < rows; ++i)
        conn.exec("INSERT INTO Pic (TID, PicName, PicData) VALUES (1, ?, randomblob(?))",
                  {QString("row %1").arg(i), bytes});
    tx.commit();
}

// Opens the file with the key and counts Pic rows; a failed open throws out of the test instead of
// returning a count.
qint64 pictureCount(const QString& path, const DbKey& key) {
    DbConnection conn;
    OpenLibraryFile(conn, path, key);
    DbQuery q(conn, "SELECT count(*) FROM Pic");
    q.next();
    return q.integer(0);
}

// SHA-1 of the whole file, used to show a library is unchanged byte for byte.
QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Only finished snapshot files, sorted by name; the prune and restore checks compare against this
// list.
QStringList snapshotNames(const QString& folder) {
    return QDir(folder).entryList({"Pic-*.mdb"}, QDir::Files, QDir::Name);
}

// Hidden files named .snapshot-*, left while a copy is unfinished. QDir::Hidden is needed because
// the leading dot hides them.
QStringList partials(const QString& folder) {
    return QDir(folder).entryList({".snapshot-*"}, QDir::Files | QDir::Hidden);
}
} // namespace

class TestLibrarySnapshot : public QObject {
    Q_OBJECT
private slots:
    void snapshotIsAPrivateCheckedCopyWithTheLibrarysKey_data() {
        QTest::addColumn<bool>("protectedLibrary");
        QTest::newRow("plain key") << false;
        QTest::newRow("password key") << true;
    }
    void snapshotIsAPrivateCheckedCopyWithTheLibrarysKey() {
        QFETCH(bool, protectedLibrary);
        LibraryFixture lib;
        fill(lib.conn, 5, 1000);
        DbKey key = PlainLibraryKey();
        if (protectedLibrary) key = KeyLibrary(lib.conn, key, true, "s3cret pass");
        lib.conn.close();
        const QString folder = lib.dir.filePath("snapshots");

        const SnapshotResult result = TakeSnapshot(lib.path(), key, folder, 3);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // The name must end in "Pic-", eight digits, a dash, six digits and ".mdb".
        QVERIFY(QRegularExpression("/Pic-\\d{8}-\\d{6}\\.mdb$").match(result.path).hasMatch());
        // Neither the group nor others may read it.
        QCOMPARE(int(QFile::permissions(result.path) & 0x77), 0);
        // The snapshot opens with the library's key and holds all five rows. No partial file is
        // left beside it, and CheckSnapshot agrees on soundness and count.
        QCOMPARE(pictureCount(result.path, key), 5);
        QVERIFY(partials(folder).isEmpty());
        const SnapshotInfo info = CheckSnapshot(result.path, key);
        QVERIFY(info.sound);
        QCOMPARE(info.pictures, 5);
        // A password-keyed library gives a password-keyed snapshot.
        QCOMPARE(CheckSnapshot(result.path, PlainLibraryKey()).sound, !protectedLibrary);
    }

    void theNewestAreKeptAfterANewOneIsChecked() {
        LibraryFixture lib;
        lib.conn.close();
        const QString folder = lib.dir.filePath("snapshots");
        QStringList taken;
        for (int i = 0; i < 5; ++i) {
            // Keeping 2 prunes after each new snapshot, so five runs leave the two newest.
            const SnapshotResult r = TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 2);
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            taken << r.path;
        }
        QCOMPARE(snapshotNames(folder).size(), 2);
        const QList<SnapshotInfo> listed = ListSnapshots(folder, PlainLibraryKey(), false);
        QCOMPARE(listed.size(), 2);
        // ListSnapshots returns newest first: the fifth snapshot taken, then the fourth.
        QCOMPARE(listed[0].path, taken[4]);
        QCOMPARE(listed[1].path, taken[3]);
        // 0 keeps every one.
        TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 0);
        // Keeping 0 prunes nothing: the two left plus the new one make 3.
        QCOMPARE(snapshotNames(folder).size(), 3);
    }

    void snapshotsTakenWhileAnotherProcessImports() {
        LibraryFixture lib;
        lib.conn.close();
        QTemporaryDir sources;
        QStringList files;
        // Large enough that the import lasts for several snapshots.
        const QByteArray photo = JpegBytes(Ramp(1600, 1200));
        for (int i = 0; i < 200; ++i) {
            const QString file = sources.filePath(QString("p%1.jpg").arg(i, 3, 10, QChar('0')));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(photo);
            files << file;
        }
        CliRunner cli;
        QProcess import;
        // The import runs in a separate process with one thread, so its writes interleave with the
        // snapshots taken here.
        cli.prepare(import, lib.dir.path(), QStringList{"import", "--threads", "1"} + files);
        import.start();
        QVERIFY(import.waitForStarted());
        const QString folder = lib.dir.filePath("snapshots");
        QStringList made;
        // Snapshots are taken every 20 ms until the import process ends; each must succeed while
        // the other process writes. Keeping 0 means none is pruned.
        while (import.state() != QProcess::NotRunning) {
            const SnapshotResult r = TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 0);
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            made << r.path;
            QTest::qWait(20);
        }
        QCOMPARE(import.exitCode(), 0);
        bool midway = false;
        for (const QString& snapshot : made) {
            // A prefix of the import: rows 1..n, each whole enough for verify.
            DbConnection conn;
            OpenLibraryFile(conn, snapshot, PlainLibraryKey());
            // coalesce turns the max of an empty table into 0, so an empty snapshot gives 0 and 0.
            DbQuery q(conn, "SELECT count(*), coalesce(max(ID), 0) FROM Pic");
            q.next();
            // Count equal to the largest ID means rows 1..n with no gaps: 57 rows must end at ID
            // 57, so a snapshot is never torn mid-import.
            QCOMPARE(q.integer(0), q.integer(1));
            QVERIFY(q.integer(0) <= 200);
            // Set once any snapshot holds fewer than all 200 rows.
            midway = midway || q.integer(0) < 200;
            conn.close();
            QTemporaryDir copy;
            // verify runs on a copy placed under the library's file name in a fresh folder, so the
            // CLI treats it as a library and the snapshot itself is never opened for writing.
            QVERIFY(QFile::copy(snapshot, LibraryFile(copy.path())));
            const CliRunner::Run verify = cli.run(copy.path(), {"verify"});
            QVERIFY2(verify.code == 0, qPrintable(verify.out + verify.err));
        }
        // At least one copy was finished while the import still wrote.
        QVERIFY(midway);
    }

    void aSnapshotKilledMidwayCarriesNoSnapshotName() {
        LibraryFixture lib;
        // 40 rows of 200 KiB, about 8 MiB, so a snapshot takes long enough to be killed partway.
        fill(lib.conn, 40, 200 * 1024);
        lib.conn.close();
        const QByteArray before = digest(lib.path());
        const QString folder = lib.dir.filePath("snapshots");
        CliRunner cli;
        for (int run = 0; run < 20; ++run) {
            QProcess p;
            cli.prepare(p, lib.dir.path(), {"snapshot"});
            p.start();
            QVERIFY(p.waitForStarted());
            // Each CLI snapshot is killed after 10 to 119 ms, since bounded() excludes its upper
            // end.
            QThread::msleep(QRandomGenerator::global()->bounded(10, 120));
            p.kill();
            p.waitForFinished();
        }
        for (const QString& name : snapshotNames(folder))
            QVERIFY2(CheckSnapshot(QDir(folder).filePath(name), PlainLibraryKey()).sound, qPrintable(name));
        // Killed snapshots leave the library itself unchanged byte for byte.
        QCOMPARE(digest(lib.path()), before);
        // The next snapshot is not tripped up by what the killed ones left, and clears it.
        const SnapshotResult r = TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 0);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // The next snapshot sweeps up the partial files the killed runs left.
        QVERIFY(partials(folder).isEmpty());
    }

    void aFullDiskLeavesTheOlderSnapshots() {
        LibraryFixture lib;
        QTemporaryDir disk;
        // A 512 KiB tmpfs can only be mounted with root rights, so the test is skipped otherwise.
        if (::mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP("a small tmpfs cannot be mounted here (needs root)");
        const QString folder = disk.filePath("snapshots");
        const SnapshotResult first = TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 3);
        // About 1 MiB of new pictures, which cannot fit in 512 KiB, so the second snapshot must
        // run out of space.
        fill(lib.conn, 4, 256 * 1024);
        const SnapshotResult second = TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 3);
        // Both lists are read before the unmount, because afterwards the folder is the empty mount
        // point again.
        const QStringList left = snapshotNames(folder);
        const QStringList leftPartials = partials(folder);
        ::umount(QFile::encodeName(disk.path()).constData());
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        // The failed snapshot gives no path and an error mentioning "full". Only the first
        // snapshot's name remains, and no partial file is left behind.
        QVERIFY(second.path.isEmpty());
        QVERIFY2(second.error.contains("full"), qPrintable(second.error));
        QCOMPARE(left, QStringList{QFileInfo(first.path).fileName()});
        QVERIFY(leftPartials.isEmpty());
    }

    void restoreKeepsTheFileItReplaces() {
        LibraryFixture lib;
        fill(lib.conn, 3, 100);
        const QString folder = lib.dir.filePath("snapshots");
        // The snapshot holds 3 rows; the library then gets 2 more, so it has 5 when restored.
        const SnapshotResult snap = TakeSnapshot(lib.path(), PlainLibraryKey(), folder, 3);
        QVERIFY(snap.error.isEmpty());
        fill(lib.conn, 2, 100);
        lib.conn.close();

        CliRunner cli;
        {
            // Refused while a window holds the library.
            const LibraryHold hold(lib.dir.path());
            const CliRunner::Run refused = cli.run(lib.dir.path(), {"restore", "newest"});
            QCOMPARE(refused.code, 1);
            QCOMPARE(pictureCount(lib.path(), PlainLibraryKey()), 5);
        }
        // Each restore keeps the file it replaces: the first as Pic.mdb.before-restore, the second
        // as .1 without overwriting the first.
        for (const char* kept : {"Pic.mdb.before-restore", "Pic.mdb.before-restore.1"}) {
            const CliRunner::Run run = cli.run(lib.dir.path(), {"restore", "newest"});
            QVERIFY2(run.code == 0, qPrintable(run.err));
            QVERIFY(QFileInfo::exists(lib.dir.filePath(kept)));
        }
        // The library is back to the snapshot's 3 rows, and the first kept file holds the 5 rows
        // it had before. The snapshot is still in place after two restores.
        QCOMPARE(pictureCount(lib.path(), PlainLibraryKey()), 3);
        QCOMPARE(pictureCount(lib.dir.filePath("Pic.mdb.before-restore"), PlainLibraryKey()), 5);
        QVERIFY(QFileInfo::exists(snap.path));

        // A damaged snapshot is not put in place.
        QFile damaged(snap.path);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        damaged.seek(4096);
        // 4096 bytes of 'x' written over the file from offset 4096.
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        const QByteArray library = digest(lib.path());
        // Restoring the damaged snapshot exits with 1, and the library stays byte for byte the
        // same.
        QCOMPARE(cli.run(lib.dir.path(), {"restore", snap.path}).code, 1);
        QCOMPARE(digest(lib.path()), library);
    }
};

QTEST_MAIN(TestLibrarySnapshot)
#include "TestLibrarySnapshot.moc"
