// The settings dialog's save and the password change on a real library.

#include "shell/UnitLib.h"
#include "store/DbQuery.h"
#include "store/SettingsSave.h"
#include "store/SettingsTable.h"
#include "tests/store/LibraryFixture.h"

#include <QtTest>

class TestSettingsSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LibraryFixture lib; }
    void numberFields_data();
    void numberFields();
    void writesEveryKeyToItsOwnRow();
    void passwordChange_data();
    void passwordChange();
};

// Blanks around a number are trimmed; empty, fractional or non-numeric input, or a width outside
// the accepted range, leaves the previous Global value (3 and 800 here); 99 and 2049 are rejected,
// 2048 is kept.
void TestSettingsSave::numberFields_data() {
    // clang-format off
    QTest::addColumn<QString>("autoSec");
    QTest::addColumn<QString>("maxW");
    QTest::addColumn<QString>("expectedAuto");
    QTest::addColumn<QString>("expectedW");
    QTest::newRow("whole numbers") << " 7 " << "1024" << "7" << "1024";
    QTest::newRow("cleared") << "" << "" << "3" << "800";
    QTest::newRow("fractions") << "2.5" << "640.5" << "3" << "800";
    QTest::newRow("text") << "abc" << "wide" << "3" << "800";
    QTest::newRow("width below the limit") << "4" << "99" << "4" << "800";
    QTest::newRow("width at the limits") << "4" << "2048" << "4" << "2048";
    QTest::newRow("width above the limit") << "4" << "2049" << "4" << "800";
    // clang-format on
}

void TestSettingsSave::numberFields() {
    QFETCH(QString, autoSec);
    QFETCH(QString, maxW);
    QFETCH(QString, expectedAuto);
    QFETCH(QString, expectedW);
    LibraryFixture lib;
    // Set before saving, so the fallback values expected for rejected input are known.
    Global->AutoSec = "3";
    Global->MaxW = "800";
    SaveSettings(lib.conn, {autoSec, "", false, false, maxW, "600", false, "", ""});
    // The saved row and Global must hold the same value afterwards.
    QCOMPARE(ReadSetting(lib.conn, "Auto"), expectedAuto);
    QCOMPARE(ReadSetting(lib.conn, "MW"), expectedW);
    QCOMPARE(Global->AutoSec, expectedAuto);
    QCOMPARE(Global->MaxW, expectedW);
}

void TestSettingsSave::writesEveryKeyToItsOwnRow() {
    LibraryFixture lib;
    // Removes the MH row and changes USEWH's case first, so the save is checked against a table
    // that lacks a key and holds one under another case.
    lib.conn.exec("DELETE FROM TbSet WHERE sName = 'MH'");
    lib.conn.exec("UPDATE TbSet SET sName = 'usewh' WHERE sName = 'USEWH'");
    SaveSettings(lib.conn, {"5", " /pictures/in ", true, true, "1000", "700", true, "", "3"});

    const QStringList keys = {"Auto", "WatchDir", "UserWatch", "USEWH", "MW", "MH", "USEPASS", "PASSWORD"};
    const QStringList values = {"5",    "/pictures/in", "1", "1",
                                "1000", "700",          "1", HashPassword(FirstPassword)};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(ReadSetting(lib.conn, keys[i]), values[i]);
    DbQuery q(lib.conn, "SELECT count(*) FROM TbSet");
    QVERIFY(q.next());
    // After the save the table holds exactly 8 rows.
    QCOMPARE(q.integer(0), 8);
    QCOMPARE(Global->WatchDir, "/pictures/in");
    QCOMPARE(Global->MaxH, "700");
    QCOMPARE(Global->UsePass, "1");

    // Blank folder input stores an empty WatchDir and UserWatch "0"; the snapshot folder is stored
    // trimmed.
    SaveSettings(lib.conn, {"5", "", false, false, "1000", "700", false, " /mnt/second ", "2"});
    QCOMPARE(ReadSetting(lib.conn, "WatchDir"), "");
    QCOMPARE(ReadSetting(lib.conn, "UserWatch"), "0");
    QCOMPARE(Global->UseWH, "0");
    QCOMPARE(ReadSetting(lib.conn, "SNAPDIR"), "/mnt/second");
    QCOMPARE(ReadSetting(lib.conn, "SNAPKEEP"), "2");
    // A relative folder or a count below 0 keeps what was there.
    SaveSettings(lib.conn, {"5", "", false, false, "1000", "700", false, "second", "-1"});
    QCOMPARE(ReadSetting(lib.conn, "SNAPDIR"), "/mnt/second");
    QCOMPARE(ReadSetting(lib.conn, "SNAPKEEP"), "2");
}

void TestSettingsSave::passwordChange_data() {
    // clang-format off
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("stored"); // the password the row stands for afterwards
    const QString first = FirstPassword;
    // The old password is compared after trimming and case-sensitively; a quote in it fails like
    // any wrong password; a blank new field gives Incomplete, and new and confirm differing only
    // in case give Mismatch.
    QTest::newRow("changed") << first << "new pass" << "new pass" << int(PasswordChange::Changed) << "new pass";
    QTest::newRow("blanks around") << " " + first + "\t" << " x " << "x" << int(PasswordChange::Changed) << "x";
    QTest::newRow("same as old") << first << first << first << int(PasswordChange::Changed) << first;
    QTest::newRow("wrong old") << "654321" << "x" << "x" << int(PasswordChange::Failed) << first;
    QTest::newRow("old in other case") << first.toUpper() + "a" << "x" << "x" << int(PasswordChange::Failed) << first;
    QTest::newRow("quote in old") << "' OR '1'='1" << "x" << "x" << int(PasswordChange::Failed) << first;
    QTest::newRow("blank field") << first << "  " << "" << int(PasswordChange::Incomplete) << first;
    QTest::newRow("mismatch") << first << "abc" << "ABC" << int(PasswordChange::Mismatch) << first;
    // clang-format on
}

void TestSettingsSave::passwordChange() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirm);
    QFETCH(int, result);
    QFETCH(QString, stored);
    LibraryFixture lib;
    // Global->Password is set to the known hash, and in every row it is unchanged afterwards:
    // ChangePassword writes only the table row.
    Global->Password = HashPassword(FirstPassword);
    QCOMPARE(int(ChangePassword(lib.conn, oldText, newText, confirm)), result);
    QCOMPARE(ReadSetting(lib.conn, "PASSWORD"), HashPassword(stored));
    QCOMPARE(Global->Password, HashPassword(FirstPassword));
}

QTEST_GUILESS_MAIN(TestSettingsSave)
#include "TestSettingsSave.moc"
