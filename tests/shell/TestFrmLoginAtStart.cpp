// The start of the program against a protected library: the login opens a file keyed with the
// password, keys a file that is not yet, and Escape leaves the file as it was. Against a damaged
// library: the user chooses between repair, the newest snapshot and quitting before anything changes.

#include "shell/ClosingSnapshot.h"
#include "shell/DamageChoice.h"
#include "shell/LibraryStart.h"
#include "shell/UnitFrmLogin.h"
#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/DbQuery.h"
#include "store/LibraryProtection.h"
#include "store/LibrarySnapshot.h"
#include "store/SettingsTable.h"
#include "store/UnitDM.h"
#include "tests/shell/LoginTyper.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/store/LibraryFixture.h"

#include <QtTest>

class TestFrmLoginAtStart : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh TDM in the global DM, which OpenLibraryAtStart fills with its
    // connection and key; cleanup deletes it so no connection carries over.
    void init() { DM = new TDM; }
    void cleanup() {
        delete DM;
        DM = nullptr;
    }

    void lockedLibraryOpensWithTheRightPassword() {
        LibraryFixture lib;
        // USEPASS "1" marks the library protected, and KeyLibrary moves the file from the plain
        // key to the one from FirstPassword.
        WriteSetting(lib.conn, "USEPASS", "1");
        KeyLibrary(lib.conn, PlainLibraryKey(), true, FirstPassword);
        // The fixture's connection is closed so the start opens the file by itself.
        lib.conn.close();
        ShowMsgRecorder shown;
        // The first answer is wrong, which accounts for the single "密码错误" message; the second
        // answer opens the library.
        LoginTyper typer({"654321", FirstPassword});
        QCOMPARE(OpenLibraryAtStart(lib.dir.path()), LibraryStart::Ready);
        QCOMPARE(shown.messages, QStringList{"密码错误"});
        QVERIFY(DM->Conn.isOpen());
        // DM ends up with the password key, and Global takes USEPASS from the library.
        QVERIFY(IsPasswordKey(DM->Key));
        QCOMPARE(Global->UsePass, "1");
    }

    void protectedLibraryGetsItsFileKeyedAtLogin() {
        LibraryFixture lib;
        WriteSetting(lib.conn, "USEPASS", "1");
        // USEPASS is set, but the file still has the plain key; the login is expected to rekey it.
        lib.conn.close();
        ShowMsgRecorder shown;
        LoginTyper typer({FirstPassword});
        QCOMPARE(OpenLibraryAtStart(lib.dir.path()), LibraryStart::Ready);
        QVERIFY(shown.messages.isEmpty());
        DM->Close();
        // After closing, only the password key opens the file.
        QVERIFY(!OpensWith(lib.path(), PlainLibraryKey()));
        QVERIFY(OpensWith(lib.path(), PasswordLibraryKey(FirstPassword)));
    }

    void escapeLeavesTheFileAsItWas() {
        LibraryFixture lib;
        // The file is password keyed although USEPASS is never written, and the login still
        // appears for Escape to cancel.
        KeyLibrary(lib.conn, PlainLibraryKey(), true, FirstPassword);
        lib.conn.close();
        QFile file(lib.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is read so that it can be compared byte for byte after the cancelled
        // start.
        const QByteArray before = file.readAll();
        file.close();
        ShowMsgRecorder shown;
        LoginTyper typer({LoginTyper::Escape});
        QCOMPARE(OpenLibraryAtStart(lib.dir.path()), LibraryStart::Cancelled);
        QVERIFY(shown.messages.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }

    void damagedLibraryOffersItsNewestSnapshot_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("categories");
        // For restore, 3 is the number of sType rows when the snapshot was taken; -1 marks the
        // quit row, whose count is not checked.
        QTest::newRow("restore") << int(DamageChoice::Restore) << int(LibraryStart::Ready) << 3;
        QTest::newRow("quit") << int(DamageChoice::Quit) << int(LibraryStart::Cancelled) << -1;
    }
    void damagedLibraryOffersItsNewestSnapshot() {
        QFETCH(int, choice);
        QFETCH(int, start);
        QFETCH(int, categories);
        LibraryFixture lib;
        lib.conn.exec("INSERT INTO sType (UPID, sType) VALUES (1, 'a'), (1, 'b')");
        // An empty error means the snapshot was written into the snapshots folder.
        QVERIFY(TakeSnapshot(lib.path(), PlainLibraryKey(), lib.dir.filePath("snapshots"), 3).error.isEmpty());
        lib.conn.close();
        // The first page, with the salt of the key, overwritten with zeros.
        QFile file(lib.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Opening ReadWrite does not truncate, so only the first 4096 bytes change.
        file.write(QByteArray(4096, '\0'));
        file.close();
        // The damaged bytes are kept to prove that Quit leaves the file alone and that Restore
        // sets these same bytes aside.
        const QByteArray damaged = [&] {
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            file.close();
            return bytes;
        }();

        QList<QDateTime> offered;
        // The hook stands in for the question to the user: it records the offered snapshot time
        // and answers with the row's choice.
        SetDamageChoiceHook([&](const QDateTime& taken) {
            offered << taken;
            return DamageChoice(choice);
        });
        ShowMsgRecorder shown;
        QCOMPARE(int(OpenLibraryAtStart(lib.dir.path())), start);
        // An empty function clears the hook, so later tests cannot reach this lambda and its dead
        // references.
        SetDamageChoiceHook({});
        // The user is asked exactly once, and the time offered must be valid.
        QCOMPARE(offered.size(), 1);
        QVERIFY(offered[0].isValid());
        QVERIFY(shown.messages.isEmpty());
        if (categories < 0) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == damaged);
            return;
        }
        DbQuery count(DM->Conn, "SELECT count(*) FROM sType");
        QVERIFY(count.next());
        QCOMPARE(count.integer(0), categories);
        // Restore keeps the damaged file beside the library as Pic.mdb.before-restore, unchanged.
        QFile kept(lib.dir.filePath("Pic.mdb.before-restore"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == damaged);
    }

    // Every page is checked after a close that was not clean; after a clean one (or none yet), only
    // the open.
    void damagedInnerPageIsFoundAfterACrash_data() {
        QTest::addColumn<QString>("closedCleanly");
        QTest::addColumn<int>("questions");
        QTest::newRow("after a crash") << "0" << 1;
        QTest::newRow("after a clean close") << "1" << 0;
        QTest::newRow("at a first start") << "" << 0;
    }
    void damagedInnerPageIsFoundAfterACrash() {
        QFETCH(QString, closedCleanly);
        QFETCH(int, questions);
        LibraryFixture lib;
        DbTransaction tx(lib.conn);
        // Twenty rows of 3000 random bytes spread over many pages, so the page at offset 8 * 4096
        // = 32768 lies among the data, away from the header.
        for (int i = 0; i < 20; ++i)
            lib.conn.exec("INSERT INTO Pic (TID, PicName, PicData) VALUES (1, 'x', randomblob(3000))");
        tx.commit();
        lib.conn.close();
        QFile file(lib.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(8 * 4096);
        // Filling an inner page with 'x' leaves the first page intact, so only a check of every
        // page finds the damage.
        file.write(QByteArray(4096, 'x'));
        file.close();
        // The preference holds "0" after a crash, "1" after a clean close, and nothing at a first
        // start.
        Global->Reg->WriteString(ClosedCleanlyPreference, closedCleanly);

        int asked = 0;
        SetDamageChoiceHook([&](const QDateTime&) {
            ++asked;
            return DamageChoice::Quit;
        });
        // The result is not checked; only how often the damage question came matters.
        OpenLibraryAtStart(lib.dir.path());
        SetDamageChoiceHook({});
        QCOMPARE(asked, questions);
        // When the start goes on without asking, it writes "0" to the preference.
        if (questions == 0) QCOMPARE(Global->Reg->ReadString(ClosedCleanlyPreference), "0");
    }
};

QTEST_MAIN(TestFrmLoginAtStart)
#include "TestFrmLoginAtStart.moc"
