// Password protection of the library file: which keys open it, the in-place rekey, compaction of
// a protected library, and what an open settles after a run that was cut short.

#include "LibraryFixture.h"
#include "shell/UnitLib.h"
#include "store/CompactDatabase.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/PicTable.h"
#include "store/SettingsSave.h"
#include "store/SettingsTable.h"
#include "store/UnitDM.h"

#include <QtTest>

namespace {
// The password mixes Chinese characters, a blank and Latin letters, so keys built from it must
// carry non-ASCII text and inner spaces. Its toUpper() form changes only the Latin letters, which
// is what the case row relies on.
const QString Password = QStringLiteral("秘密 pass");

// A library keyed with Password holding one picture; the connection stays open.
struct ProtectedLibrary : LibraryFixture {
    // The key KeyLibrary returned when the fixture rekeyed its open connection. Tests open the
    // file with it, compare other keys against it, and some replace it.
    DbKey key;
    ProtectedLibrary() {
        PicRow row;
        row.TID = 1;
        // A 300000-byte blob of 'p' in the first picture row; opens() checks for exactly these
        // bytes under ID 1, so a key that opens the file but reads garbage still counts as
        // failing.
        InsertPicture(conn, row, QByteArray(300000, 'p'), "s");
        // The hash and the USEPASS flag are written while the file still has its plain key; the
        // rekey then follows, so these rows end up inside the protected file.
        WriteSetting(conn, "PASSWORD", HashPassword(Password));
        WriteSetting(conn, "USEPASS", "1");
        key = KeyLibrary(conn, PlainLibraryKey(), true, Password);
    }
};

// True only when the file opens with the key and picture 1 reads back as the fixture's blob. Any
// DbError, from the open or from the read, counts as not opening; other exceptions propagate.
bool opens(const QString& path, const DbKey& key) {
    DbConnection conn;
    try {
        OpenLibraryFile(conn, path, key);
        return ReadPicBlobs(conn, 1)->PicData == QByteArray(300000, 'p');
    } catch (const DbError&) {
        return false;
    }
}
} // namespace

class TestLibraryProtection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LibraryFixture lib; }

    void protectedFileOpensOnlyWithItsKey_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kdfIter");
        QTest::addColumn<bool>("opens");
        QTest::newRow("password") << Password << ProtectedKdfIter << true;
        QTest::newRow("password with blanks, as the login trims it")
            << " " + Password + "\t" << ProtectedKdfIter << true;
        // An empty password selects the plain key with 0 rounds; the protected file must refuse
        // it.
        QTest::newRow("database password alone") << QString() << 0 << false;
        QTest::newRow("other letter case") << Password.toUpper() << ProtectedKdfIter << false;
        // Same password, but 0 rounds instead of ProtectedKdfIter: a refused open shows that the
        // round count is part of the key.
        QTest::newRow("password stretched with the default rounds") << Password << 0 << false;
    }
    void protectedFileOpensOnlyWithItsKey() {
        QFETCH(QString, password);
        QFETCH(int, kdfIter);
        QFETCH(bool, opens);
        ProtectedLibrary lib;
        // The data rows copy ProtectedKdfIter into their keys, so only the password text or the
        // rounds differ from the fixture's key.
        QCOMPARE(lib.key.kdfIter, ProtectedKdfIter);
        // The connection that was rekeyed goes on reading and writing.
        QCOMPARE(InsertPicture(lib.conn, PicRow{}, "P", "S"), 2);
        lib.conn.close();
        DbKey key = password.isEmpty() ? PlainLibraryKey() : PasswordLibraryKey(password);
        // The row's round count overrides whatever the key builder set.
        key.kdfIter = kdfIter;
        QCOMPARE(::opens(lib.path(), key), opens);
        // For refused keys, also check that the error is the one IsKeyedOtherwise recognises and
        // not some other DbError.
        if (!opens) {
            DbConnection conn;
            try {
                OpenLibraryFile(conn, lib.path(), key);
                QFAIL("opened");
            } catch (const DbError& e) {
                QVERIFY(IsKeyedOtherwise(e));
            }
        }
    }

    void switchingOffKeysWithTheDatabasePasswordAgain() {
        ProtectedLibrary lib;
        // Rekeying with false and an empty password gives a key IsPasswordKey rejects. Afterwards
        // the file opens with the plain key, and the password key no longer opens it.
        const DbKey plain = KeyLibrary(lib.conn, lib.key, false, QString());
        QVERIFY(!IsPasswordKey(plain));
        lib.conn.close();
        QVERIFY(opens(lib.path(), PlainLibraryKey()));
        QVERIFY(!opens(lib.path(), lib.key));
    }

    void passwordChangeKeysWithTheNewPassword() {
        ProtectedLibrary lib;
        DbKey key = lib.key;
        // A wrong old password gives Failed and leaves the caller's key untouched, checked on the
        // next line.
        QCOMPARE(ChangePassword(lib.conn, "wrong", "new one", "new one", &key), PasswordChange::Failed);
        QCOMPARE(key.password, lib.key.password);
        // With the right old password and the new one given twice, the stored hash, the file's key
        // and the key passed in all move to the new password.
        QCOMPARE(ChangePassword(lib.conn, Password, "new one", "new one", &key), PasswordChange::Changed);
        QCOMPARE(ReadSetting(lib.conn, "PASSWORD"), HashPassword("new one"));
        lib.conn.close();
        QVERIFY(opens(lib.path(), PasswordLibraryKey("new one")));
        QVERIFY(!opens(lib.path(), lib.key));
    }

    void compactionKeepsTheKey() {
        ProtectedLibrary lib;
        lib.conn.close();
        // Compaction is given the key. Its result and the .bak copy both open only with that key,
        // so neither is left unprotected.
        QCOMPARE(CompactLibrary(lib.dir.path(), lib.key).result, int(CompactOk));
        QVERIFY(opens(lib.path(), lib.key));
        QVERIFY(!opens(lib.path(), PlainLibraryKey()));
        QVERIFY(opens(lib.path() + ".bak", lib.key));
        // Without the key a protected library is not touched.
        QCOMPARE(CompactLibrary(lib.dir.path()).result, int(CompactFailed));
        QVERIFY(opens(lib.path(), lib.key));
    }

    // What a run killed between the rekey and the settings rows leaves, and what the next open
    // with the password makes of it.
    void openSettlesWhatARunCutShortLeft_data() {
        // keyed: whether the file is still password-keyed when the run stops; usePass: the USEPASS
        // row; digestOf: the password whose hash sits in PASSWORD; keyedAfter: what the settling
        // open must end with.
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("usePass");
        QTest::addColumn<QString>("digestOf");
        QTest::addColumn<bool>("keyedAfter");
        // The file is still keyed but USEPASS already says off; the open keeps the protection.
        QTest::newRow("switch-off cut short") << true << "0" << Password << true;
        // The file is keyed with Password but PASSWORD holds the hash of "old one"; after
        // settling, PASSWORD holds the hash of Password again.
        QTest::newRow("password change cut short") << true << "1"
                                                   << "old one" << true;
        QTest::newRow("switch-on cut short, or protected before the file was")
            << false << "1" << Password << true;
        QTest::newRow("no protection") << false << "0" << Password << false;
    }
    void openSettlesWhatARunCutShortLeft() {
        QFETCH(bool, keyed);
        QFETCH(QString, usePass);
        QFETCH(QString, digestOf);
        QFETCH(bool, keyedAfter);
        ProtectedLibrary lib;
        // For the plain rows, rekey back to the plain key first, so the settings rows written next
        // land in a plain file.
        if (!keyed) lib.key = KeyLibrary(lib.conn, lib.key, false, QString());
        WriteSetting(lib.conn, "USEPASS", usePass);
        WriteSetting(lib.conn, "PASSWORD", HashPassword(digestOf));
        lib.conn.close();

        TDM dm;
        // Open succeeds only on a plain file. A keyed file leaves dm locked until Unlock receives
        // the right password, and "wrong" must fail.
        QCOMPARE(dm.Open(lib.dir.path()), !keyed);
        QCOMPARE(dm.Locked(), keyed);
        if (keyed) {
            QVERIFY(!dm.Unlock("wrong"));
            QVERIFY(dm.Unlock(Password));
        }
        // SettleProtection returns the key the file ends with, and the test stores it in dm.Key.
        // Close and the final open below then use the settled state.
        dm.Key = SettleProtection(dm.Conn, dm.Key, Password);
        QCOMPARE(IsPasswordKey(dm.Key), keyedAfter);
        // USEPASS is made to agree with the key, and PASSWORD is checked only when the file stays
        // keyed.
        QCOMPARE(ReadSetting(dm.Conn, "USEPASS"), keyedAfter ? "1" : "0");
        if (keyedAfter) QCOMPARE(ReadSetting(dm.Conn, "PASSWORD"), HashPassword(Password));
        dm.Close();
        QVERIFY(opens(lib.path(), keyedAfter ? PasswordLibraryKey(Password) : PlainLibraryKey()));
    }

    void foreignFileIsNoLockedLibrary() {
        LibraryFixture lib;
        lib.conn.close();
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A file that starts like a GIF: Open fails, and Locked stays false, so a foreign file is
        // not taken for a password-keyed library.
        f.write("GIF89a not a library");
        f.close();
        TDM dm;
        QVERIFY(!dm.Open(lib.dir.path()));
        QVERIFY(!dm.Locked());
    }
};

QTEST_MAIN(TestLibraryProtection)
#include "TestLibraryProtection.moc"
