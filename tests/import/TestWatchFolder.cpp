// The watched folder: the watcher's notifications and lifetime, which files a scan takes, and a
// watched import of what it found.

#include "import/FileSysThread.h"
#include "import/UnitADDFile.h"
#include "import/WatchFolder.h"
#include "tests/import/ImportFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;

class TestWatchFolder : public QObject {
    Q_OBJECT

    // Deadlines are generous: a loaded machine may be slow to run the watcher, never wrong. A
    // signal from another thread may come before QSignalSpy::wait() starts, which then misses it:
    // the tests look at the spy's count instead.
    static constexpr int Deadline = 30000;
    static void waitGone(const WatchOwner& owner) {
        QTRY_VERIFY_WITH_TIMEOUT(owner->load() == nullptr, Deadline);
    }

private slots:
    void watcherReportsChangesAndStops();
    void lateWatcherLeavesNewerOneNamed();
    void missingFolderEndsTheWatcher();
    void scanTakesSettledPicturesOnly();
    void fileRewrittenAtTheSameSizeIsNotSettled();
    void watchedImportOfAScan();
    void sourceStaysWhenItsRowIsNotStored();
};

void TestWatchFolder::watcherReportsChangesAndStops() {
    QTemporaryDir dir;
    auto owner = std::make_shared<std::atomic<TFileSysNotifyThread*>>(nullptr);
    auto* watcher = new TFileSysNotifyThread(dir.path(), owner);
    QCOMPARE(owner->load(), watcher);
    QSignalSpy changed(watcher, &TFileSysNotifyThread::FolderChanged);
    WriteBytes(dir.filePath("new.jpg"), "x");
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), Deadline);
    // Many writes before the main thread gets round to it fold into few notifications.
    for (int i = 0; i < 50; ++i)
        WriteBytes(dir.filePath(QStringLiteral("f%1.txt").arg(i)), "x");
    QTest::qWait(400);
    QVERIFY(changed.count() < 10);

    watcher->requestInterruption();
    waitGone(owner);
}

// A watcher that ends after a newer one took its place does not clear the newer one's name.
void TestWatchFolder::lateWatcherLeavesNewerOneNamed() {
    QTemporaryDir dir;
    auto owner = std::make_shared<std::atomic<TFileSysNotifyThread*>>(nullptr);
    auto* old = new TFileSysNotifyThread(dir.path(), owner);
    old->requestInterruption();
    auto* newer = new TFileSysNotifyThread(dir.path(), owner);
    QSignalSpy oldGone(old, &QObject::destroyed);
    QTRY_VERIFY_WITH_TIMEOUT(!oldGone.isEmpty(), Deadline);
    QCOMPARE(owner->load(), newer);
    newer->requestInterruption();
    waitGone(owner);
}

void TestWatchFolder::missingFolderEndsTheWatcher() {
    auto owner = std::make_shared<std::atomic<TFileSysNotifyThread*>>(nullptr);
    new TFileSysNotifyThread(QStringLiteral("/no/such/folder"), owner);
    waitGone(owner);
}

void TestWatchFolder::scanTakesSettledPicturesOnly() {
    LibraryFixture library; // for Global's extension list
    QTemporaryDir dir;
    const QString picture = WriteBytes(dir.filePath("a.JPG"), "x");
    WriteBytes(dir.filePath("notes.txt"), "x");
    QDir(dir.path()).mkdir("folder.jpg");
    const QString growing = WriteBytes(dir.filePath("growing.png"), "x");

    TWatchScanner scanner(300ms);
    TWatchScanner::Result first = scanner.Look(dir.path());
    QVERIFY(first.ready.isEmpty());
    QVERIFY(first.unsettled);

    QTest::qWait(350);
    QFile more(growing);
    QVERIFY(more.open(QIODevice::Append));
    more.write("more");
    more.close();
    TWatchScanner::Result second = scanner.Look(dir.path());
    QCOMPARE(second.ready, QStringList{picture});
    QVERIFY(second.unsettled);

    QTest::qWait(350);
    TWatchScanner::Result third = scanner.Look(dir.path());
    QCOMPARE(third.ready, (QStringList{picture, growing}));
    QVERIFY(!third.unsettled);
}

// A writer that rewrites a file in place keeps its size; only the new modification time tells.
void TestWatchFolder::fileRewrittenAtTheSameSizeIsNotSettled() {
    LibraryFixture library; // for Global's extension list
    QTemporaryDir dir;
    const QString picture = WriteBytes(dir.filePath("a.jpg"), "old bytes");
    TWatchScanner scanner(300ms);
    QVERIFY(scanner.Look(dir.path()).ready.isEmpty());

    QTest::qWait(350);
    WriteBytes(picture, "new bytes");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set apart from the first write even where the file system's clock is coarse.
    QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                             QFileDevice::FileModificationTime));
    file.close();
    const TWatchScanner::Result rewritten = scanner.Look(dir.path());
    QVERIFY(rewritten.ready.isEmpty());
    QVERIFY(rewritten.unsettled);

    QTest::qWait(350);
    QCOMPARE(scanner.Look(dir.path()).ready, QStringList{picture});
}

// A scan's files imported in watched mode: the picture is stored under the top and deleted, the
// unreadable file stays and comes up again at the next scan, the text file is never taken.
void TestWatchFolder::watchedImportOfAScan() {
    LibraryFixture library;
    QTemporaryDir dir;
    const QString picture = WriteJpeg(dir.filePath("photo.jpg"), Ramp(120, 80));
    const QString broken = WriteBytes(dir.filePath("broken.jpg"), "not a picture");
    const QString text = WriteBytes(dir.filePath("notes.txt"), "text");

    TWatchScanner scanner(0ms);
    const QStringList found = scanner.Look(dir.path()).ready;
    QCOMPARE(found, (QStringList{broken, picture}));
    TADDFileThread importer(found, false, 5, library.conn);
    QSignalSpy ended(&importer, &QThread::finished);
    importer.start();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), Deadline);

    const std::vector<PicRow> rows = ListPictures(library.conn, 1, "ID");
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].TID, 1);
    QCOMPARE(rows[0].PicName, QStringLiteral("photo"));
    QVERIFY(!QFile::exists(picture));
    QVERIFY(QFile::exists(text));
    QCOMPARE(scanner.Look(dir.path()).ready, QStringList{broken});
}

// A watched picture whose row the library refuses is not deleted: its source is all there is.
void TestWatchFolder::sourceStaysWhenItsRowIsNotStored() {
    LibraryFixture library;
    library.conn.exec("CREATE TRIGGER refuse BEFORE INSERT ON Pic BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    QTemporaryDir dir;
    const QString picture = WriteJpeg(dir.filePath("photo.jpg"), Ramp(120, 80));
    TADDFileThread importer({picture}, false, 5, library.conn);
    QSignalSpy ended(&importer, &QThread::finished);
    importer.start();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), Deadline);
    QVERIFY(ListPictures(library.conn, 1, "ID").empty());
    QVERIFY(QFile::exists(picture));
}

QTEST_GUILESS_MAIN(TestWatchFolder)
#include "TestWatchFolder.moc"
