// The data module: opening the library at start, the repair attempt, the settings rows.

#include "LibraryFixture.h"
#include "shell/UnitLib.h"
#include "store/CompactDatabase.h"
#include "store/DbQuery.h"
#include "store/PicTable.h"
#include "store/SettingsTable.h"
#include "store/UnitDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestUnitDM : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsTheEightSettings();
    void settingsKeyInOtherCaseIsFound();
    void missingRowIsNeitherBorrowedNorOverwritten();
    void openFailsWithReason_data();
    void openFailsWithReason();
    void compactionKeepsRowsAndBackup();
    void failedCompactionLeavesTheLibrary();
    void settableValues_data();
    void settableValues();
};

void TestUnitDM::initTestCase() {
    LibraryFixture lib; // builds Global
}

void TestUnitDM::loadsTheEightSettings() {
    LibraryFixture lib;
    // The fixture's connection is closed so that TDM opens the library itself.
    lib.conn.close();
    TDM dm;
    QString reason;
    QVERIFY2(dm.Open(lib.dir.path(), &reason), qPrintable(reason));
    QCOMPARE(Global->AutoSec, "3");
    QCOMPARE(Global->WatchDir, "");
    QCOMPARE(Global->UserWatch, "0");
    QCOMPARE(Global->UseWH, "0");
    QCOMPARE(Global->MaxW, "800");
    QCOMPARE(Global->MaxH, "600");
    QCOMPARE(Global->UsePass, "0");
    // The stored password is the hash of FirstPassword, never the plain text.
    QCOMPARE(Global->Password, HashPassword(FirstPassword));
    // ExecSQL returns the number of rows changed; the fresh library has no picture row 1, so the
    // result is 0.
    QCOMPARE(dm.ExecSQL("UPDATE Pic SET TID = ? WHERE ID = ?", {1, 1}), 0);
    // A successful open leaves no .bak file behind.
    QVERIFY(!QFile::exists(lib.path() + ".bak")); // no repair was needed
}

void TestUnitDM::settingsKeyInOtherCaseIsFound() {
    LibraryFixture lib;
    lib.conn.exec("UPDATE TbSet SET sName = 'mw', sValue = '1024' WHERE sName = 'MW'");
    lib.conn.exec("UPDATE TbSet SET sName = 'Usepass' WHERE sName = 'USEPASS'");
    // Setting keys are matched without regard to case, both when reading and when writing.
    QCOMPARE(ReadSetting(lib.conn, "MW"), "1024");
    WriteSetting(lib.conn, "USEPASS", "1");
    DbQuery q(lib.conn, "SELECT sName, sValue FROM TbSet WHERE sName LIKE 'usepass'");
    QVERIFY(q.next());
    // The write updated the existing row and kept its stored spelling, and the next check shows no
    // second row was added.
    QCOMPARE(q.text(0), "Usepass");
    QCOMPARE(q.text(1), "1");
    QVERIFY(!q.next());
}

void TestUnitDM::missingRowIsNeitherBorrowedNorOverwritten() {
    LibraryFixture lib;
    lib.conn.exec("DELETE FROM TbSet WHERE sName = 'MH'");
    lib.conn.close();
    TDM dm;
    QVERIFY(dm.Open(lib.dir.path()));
    // With its row missing, MaxH stays empty instead of taking another setting's value.
    QCOMPARE(Global->MaxH, QString());
    QCOMPARE(Global->MaxW, "800");

    // Saving a missing key adds its row back, bringing the table to eight rows again, while MW
    // keeps 800.
    dm.SaveSetting("MH", "700");
    QCOMPARE(ReadSetting(dm.Conn, "MH"), "700");
    QCOMPARE(ReadSetting(dm.Conn, "MW"), "800");
    DbQuery q(dm.Conn, "SELECT count(*) FROM TbSet");
    QVERIFY(q.next());
    QCOMPARE(q.integer(0), 8);
}

void TestUnitDM::openFailsWithReason_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("foreign") << "foreign";
    QTest::newRow("no settings table") << "tables";
}

void TestUnitDM::openFailsWithReason() {
    QFETCH(QString, kind);
    LibraryFixture lib;
    if (kind == "tables") {
        lib.conn.exec("DROP TABLE TbSet");
        lib.conn.close();
    } else {
        lib.conn.close();
        // The missing and foreign cases both start by removing the library file.
        QFile::remove(lib.path());
        if (kind == "foreign") {
            QFile f(lib.path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("GIF89a not a library");
        }
    }
    TDM dm;
    QString reason;
    QVERIFY(!dm.Open(lib.dir.path(), &reason));
    QVERIFY(!reason.isEmpty());
    // A failed open leaves the connection closed and a reason given.
    QVERIFY(!dm.Conn.isOpen());
    // Open never creates a missing file and never removes one it cannot read.
    QCOMPARE(QFile::exists(lib.path()), kind != "missing"); // nothing made, nothing removed
    if (kind == "foreign") {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("GIF89a not a library"));
    }
}

void TestUnitDM::compactionKeepsRowsAndBackup() {
    LibraryFixture lib;
    PicRow row;
    row.TID = 1;
    // Twenty rows of 50000 bytes each, filled with the byte value i, so row 20 holds char(19).
    for (int i = 0; i < 20; ++i)
        InsertPicture(lib.conn, row, QByteArray(50000, char(i)), "S");
    // Deleting rows 1 to 15 leaves five rows and a lot of free space in the file.
    for (int i = 1; i <= 15; ++i)
        DeletePicture(lib.conn, i);
    lib.conn.close();
    const qint64 before = QFileInfo(lib.path()).size();

    QCOMPARE(CompactDatabase(lib.dir.path()), CompactOk);
    // The backup is the library as it was before compaction, so its size equals before.
    QCOMPARE(QFileInfo(lib.path() + ".bak").size(), before);
    // Freeing 15 of the 20 large rows must shrink the file to less than half its size.
    QVERIFY(QFileInfo(lib.path()).size() < before / 2);
    OpenLibraryFile(lib.conn, lib.path());
    QCOMPARE(ListPictures(lib.conn, 1, "ID").size(), size_t(5));
    QCOMPARE(ReadPicBlobs(lib.conn, 20)->PicData, QByteArray(50000, char(19)));
    // Numbering goes on after the highest ID ever given.
    QCOMPARE(InsertPicture(lib.conn, row, "P", "S"), 21);
}

void TestUnitDM::failedCompactionLeavesTheLibrary() {
    LibraryFixture lib;
    lib.conn.close();
    QFile f(lib.path());
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The salt the key is made from: without it no page deciphers.
    f.seek(4);
    // Overwrites the 8 bytes starting at offset 4 with a fixed byte, damaging the file.
    f.write(QByteArray(8, '\x55'));
    f.close();
    const QByteArray damaged = [&] {
        QFile g(lib.path());
        g.open(QIODevice::ReadOnly);
        return g.readAll();
    }();

    // A failed compaction leaves the damaged file byte for byte as it was.
    QCOMPARE(CompactDatabase(lib.dir.path()), CompactFailed);
    QFile g(lib.path());
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), damaged);
    // No copy of a file that could not be repaired stands in for a backup.
    QCOMPARE(QDir(lib.dir.path()).entryList({"Pic.mdb*"}, QDir::Files), QStringList{"Pic.mdb"});
    // A folder with no library to copy gives CompactCopyFailed.
    QCOMPARE(CompactDatabase(lib.dir.path() + "/nothing-here"), CompactCopyFailed);
}

void TestUnitDM::settableValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Auto accepts only a numeric value.
    QTest::newRow("auto") << "Auto"
                          << "5" << true;
    QTest::newRow("auto text") << "Auto"
                               << "five" << false;
    QTest::newRow("mw low") << "MW"
                            << "99" << false;
    // MW and MH accept 100 to 2048 inclusive: 99 and 2049 are refused, and both edges pass.
    QTest::newRow("mw low edge") << "mw"
                                 << "100" << true;
    QTest::newRow("mh high edge") << "MH"
                                  << "2048" << true;
    QTest::newRow("mh high") << "MH"
                             << "2049" << false;
    // Keys match without regard to case, as "mw" and "USEWH" show; "yes" is refused where "1" is
    // taken.
    QTest::newRow("switch") << "USEWH"
                            << "1" << true;
    QTest::newRow("switch other") << "UserWatch"
                                  << "yes" << false;
    QTest::newRow("watch dir") << "WatchDir"
                               << "" << true;
    // WatchDir may be empty or any absolute path, even one not yet made; relative paths and bare
    // names are refused.
    QTest::newRow("watch dir absolute, not yet made") << "WatchDir"
                                                      << "/no/such/folder/yet" << true;
    QTest::newRow("watch dir relative") << "WatchDir"
                                        << "../../etc" << false;
    QTest::newRow("watch dir bare name") << "WatchDir"
                                         << "in" << false;
    // The password cannot be set through this check, and unknown keys are refused too.
    QTest::newRow("password") << "PASSWORD"
                              << "x" << false;
    QTest::newRow("unknown") << "Colour"
                             << "1" << false;
}

void TestUnitDM::settableValues() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QCOMPARE(IsSettableValue(key, value), accepted);
}

QTEST_GUILESS_MAIN(TestUnitDM)
#include "TestUnitDM.moc"
