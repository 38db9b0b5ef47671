// The importer thread over a real library: what reaches the main thread, in which order, and what
// happens to the source files.

#include "import/UnitADDFile.h"
#include "shell/UnitLib.h"
#include "store/CategoryTable.h"
#include "tests/import/ImportFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
ImportOptions NoLimit() {
    return ImportOptions{ImportSizeLimit("0", "", ""), Global->PicKey};
}
} // namespace

class TestUnitADDFile : public QObject {
    Q_OBJECT

    QString write(LibraryFixture& library, const QString& name, const QByteArray& bytes) {
        return WriteBytes(library.dir.filePath(name), bytes);
    }
    QString jpeg(LibraryFixture& library, const QString& name, int side = 64) {
        return WriteJpeg(library.dir.filePath(name), Ramp(side, side));
    }

    // Runs an importer to its end, noting each main-thread step as "saved NAME", "unsupported NAME"
    // and "done".
    QStringList run(TADDFileThread& importer) {
        QStringList steps;
        connect(&importer, &TADDFileThread::RecordSaved, this, [&](int id, const PreparedFile& file) {
            steps << QStringLiteral("saved %1 %2").arg(FileTitle(file.path)).arg(id > 0);
        });
        connect(&importer, &TADDFileThread::FileUnsupported, this,
                [&](const QString& path, const QString&) { steps << "unsupported " + FileTitle(path); });
        connect(&importer, &TADDFileThread::FileDone, this, [&] { steps << "done"; });
        QSignalSpy ended(&importer, &QThread::finished);
        importer.start();
        // Not ended.wait(): it counts only signals after it starts, and a short run may end first.
        if (!QTest::qWaitFor([&] { return !ended.isEmpty(); }, 60000)) qFatal("importer did not end");
        return steps;
    }

private slots:
    void userModeReportsEachUnreadableFileInOrder_data();
    void userModeReportsEachUnreadableFileInOrder();
    void watchedModeStoresUnderTheTopAndDeletesSources();
    void emptyListEndsFinished();
    void destroyWhileRunning();
};

void TestUnitADDFile::userModeReportsEachUnreadableFileInOrder_data() {
    QTest::addColumn<QString>("second"); // how the middle file is spoiled
    QTest::newRow("not a picture") << "text";
    QTest::newRow("vanished") << "vanished";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("cut short") << "cut";
}

// The middle file fails; the first and third are stored in the chosen category, the failure is
// reported between them, and every file ends with "done".
void TestUnitADDFile::userModeReportsEachUnreadableFileInOrder() {
    QFETCH(QString, second);
    LibraryFixture library;
    const int category = AddCategory(library.conn, 1, QStringLiteral("子类"));
    const QString bad = library.dir.filePath("b.jpg");
    if (second == "text")
        write(library, "b.jpg", "hello");
    else if (second == "folder")
        QDir(library.dir.path()).mkdir("b.jpg");
    else if (second == "cut")
        write(library, "b.jpg", JpegBytes(Ramp(300, 300)).left(2000));
    const QStringList files{jpeg(library, "a.jpg"), bad, jpeg(library, "c.jpg")};

    TADDFileThread importer(files, true, category, library.conn, NoLimit());
    QCOMPARE(run(importer), (QStringList{"saved a 1", "done", "unsupported b", "done", "saved c 1", "done"}));
    QVERIFY(importer.Finished);
    const std::vector<PicRow> rows = ListPictures(library.conn, category, "ID");
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].PicName, QStringLiteral("a"));
    QCOMPARE(rows[1].PicName, QStringLiteral("c"));
    QVERIFY(QFile::exists(files[0]) && QFile::exists(files[2]));
}

void TestUnitADDFile::watchedModeStoresUnderTheTopAndDeletesSources() {
    LibraryFixture library;
    const int category = AddCategory(library.conn, 1, QStringLiteral("子类"));
    const QStringList files{jpeg(library, "w1.jpg"), write(library, "bad.png", "not a png"),
                            jpeg(library, "w2.jpg")};

    TADDFileThread importer(files, false, category, library.conn, NoLimit());
    // Watched mode is silent about the unreadable file.
    QCOMPARE(run(importer), (QStringList{"saved w1 1", "done", "done", "saved w2 1", "done"}));
    QVERIFY(!QFile::exists(files[0]));
    QVERIFY(QFile::exists(files[1]));
    QVERIFY(!QFile::exists(files[2]));
    QCOMPARE(ListPictures(library.conn, category, "ID").size(), size_t(0));
    const std::vector<PicRow> rows = ListPictures(library.conn, 1, "ID");
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].TID, 1);
}

void TestUnitADDFile::emptyListEndsFinished() {
    LibraryFixture library;
    TADDFileThread importer({}, true, 1, library.conn);
    QCOMPARE(run(importer), QStringList());
    QVERIFY(importer.Finished);
}

// Releasing an importer that still has files must not wait on hand-overs nobody will carry out.
void TestUnitADDFile::destroyWhileRunning() {
    LibraryFixture library;
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files << jpeg(library, QStringLiteral("d%1.jpg").arg(i), 400);
    {
        TADDFileThread importer(files, false, 1, library.conn, NoLimit());
        QSignalSpy saved(&importer, &TADDFileThread::RecordSaved);
        importer.start();
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), 30000);
    }
    // Every source still in the folder has no row; every deleted one has a row.
    const qsizetype left =
        std::count_if(files.begin(), files.end(), [](const QString& f) { return QFile::exists(f); });
    QCOMPARE(qsizetype(ListPictures(library.conn, 1, "ID").size()), files.size() - left);
    QVERIFY(left > 0);
}

QTEST_GUILESS_MAIN(TestUnitADDFile)
#include "TestUnitADDFile.moc"
