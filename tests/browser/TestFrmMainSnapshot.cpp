// The main window while morvane-cli snapshots its library: the window lists and writes on, none of
// its steps fails, and the snapshot holds the library as it was at one moment between its writes.

#include "BrowserLibrary.h"
#include "MainWindowFixture.h"
#include "store/LibraryKey.h"
#include "store/LibrarySnapshot.h"
#include "tests/commands/CliRunner.h"
#include "tests/shell/ShowMsgRecorder.h"

#include <QProcess>
#include <QtTest>

class TestFrmMainSnapshot : public QObject {
    Q_OBJECT
private slots:
    void theWindowGoesOnDuringASnapshotItDidNotStart();
};

void TestFrmMainSnapshot::theWindowGoesOnDuringASnapshotItDidNotStart() {
    BrowserLibrary lib;
    ShowMsgRecorder shown;
    for (int i = 0; i < 20; ++i)
        lib.addPicture(1, QStringLiteral("图片 %1").arg(i));
    // Large rows make the copy one of a dozen chunks.
    const int filler = AddCategory(lib.conn(), 1, QStringLiteral("填充"));
    {
        DbTransaction tx(lib.conn());
        for (int i = 0; i < 192; ++i)
            lib.conn().exec("INSERT INTO Pic (TID, PicName, PicData) VALUES (?, 'filler', randomblob(1048576))",
                            {filler});
        tx.commit();
    }
    ShownMainWindow window;
    const QList<int> listed = window.ids();
    QCOMPARE(listed.size(), 20 + 192);

    CliRunner cli;
    QProcess snapshot;
    cli.prepare(snapshot, lib.dir.path(), {"snapshot"});
    snapshot.start();
    QVERIFY(snapshot.waitForStarted());
    // The window reloads its list and adds a category, again and again, while the copy runs.
    QList<int> added;
    while (snapshot.state() != QProcess::NotRunning) {
        window.form.ADO1AfterScroll();
        window.waitForWalk();
        QCOMPARE(window.ids(), listed);
        added << AddCategory(lib.conn(), 1, QStringLiteral("快照时新建 %1").arg(added.size()));
    }
    QVERIFY(!added.isEmpty());
    QCOMPARE(snapshot.exitCode(), 0);
    QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.join('\n')));

    // The snapshot holds the library as it was at one moment: the window's first categories, up to one.
    const SnapshotInfo info = CheckSnapshot(QString::fromUtf8(snapshot.readAllStandardOutput()).trimmed(),
                                            PlainLibraryKey());
    QVERIFY2(info.sound, qPrintable(info.problem));
    DbConnection copy;
    OpenLibraryFile(copy, info.path, PlainLibraryKey());
    QList<int> held;
    DbQuery categories(copy, "SELECT ID FROM sType WHERE ID >= ? ORDER BY ID", {added.first()});
    while (categories.next())
        held << int(categories.integer(0));
    QCOMPARE(held, added.mid(0, held.size()));
}

QTEST_MAIN(TestFrmMainSnapshot)
#include "TestFrmMainSnapshot.moc"
