// The start of the program against a protected library: the login opens a file keyed with the
// password, keys a file that is not yet, and Escape leaves the file as it was.

#include "shell/LibraryStart.h"
#include "shell/UnitFrmLogin.h"
#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/SettingsTable.h"
#include "store/UnitDM.h"
#include "tests/shell/LoginTyper.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/store/LibraryFixture.h"

#include <QtTest>

class TestFrmLoginAtStart : public QObject {
    Q_OBJECT
private slots:
    void init() { DM = new TDM; }
    void cleanup() {
        delete DM;
        DM = nullptr;
    }

    void lockedLibraryOpensWithTheRightPassword() {
        LibraryFixture lib;
        WriteSetting(lib.conn, "USEPASS", "1");
        KeyLibrary(lib.conn, PlainLibraryKey(), true, FirstPassword);
        lib.conn.close();
        ShowMsgRecorder shown;
        LoginTyper typer({"654321", FirstPassword});
        QCOMPARE(OpenLibraryAtStart(lib.dir.path()), LibraryStart::Ready);
        QCOMPARE(shown.messages, QStringList{"密码错误"});
        QVERIFY(DM->Conn.isOpen());
        QVERIFY(IsPasswordKey(DM->Key));
        QCOMPARE(Global->UsePass, "1");
    }

    void protectedLibraryGetsItsFileKeyedAtLogin() {
        LibraryFixture lib;
        WriteSetting(lib.conn, "USEPASS", "1");
        lib.conn.close();
        ShowMsgRecorder shown;
        LoginTyper typer({FirstPassword});
        QCOMPARE(OpenLibraryAtStart(lib.dir.path()), LibraryStart::Ready);
        QVERIFY(shown.messages.isEmpty());
        DM->Close();
        QVERIFY(!OpensWith(lib.path(), PlainLibraryKey()));
        QVERIFY(OpensWith(lib.path(), PasswordLibraryKey(FirstPassword)));
    }

    void escapeLeavesTheFileAsItWas() {
        LibraryFixture lib;
        KeyLibrary(lib.conn, PlainLibraryKey(), true, FirstPassword);
        lib.conn.close();
        QFile file(lib.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ShowMsgRecorder shown;
        LoginTyper typer({LoginTyper::Escape});
        QCOMPARE(OpenLibraryAtStart(lib.dir.path()), LibraryStart::Cancelled);
        QVERIFY(shown.messages.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }
};

QTEST_MAIN(TestFrmLoginAtStart)
#include "TestFrmLoginAtStart.moc"
