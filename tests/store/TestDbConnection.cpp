// The engine layer: opening only what is ours, bound values, transactions.

#include "LibraryFixture.h"
#include "store/DbQuery.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class TestDbConnection : public QObject {
    Q_OBJECT
private slots:
    void parsesOnlyTheOneForm_data();
    void parsesOnlyTheOneForm();
    void refusesWhatIsNotOurs_data();
    void refusesWhatIsNotOurs();
    void fileIsUnreadableWithoutTheKey();
    void boundValuesComeBackAsWritten();
    void failedTransactionLeavesNothing();
    void oneStatementPerQuery();
};

void TestDbConnection::parsesOnlyTheOneForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    // Only the form Data Source=...;Database Password=... is accepted; the password is everything
    // after Database Password=, so a semicolon inside it survives.
    QTest::newRow("plain") << "Data Source=/a/Pic.mdb;Database Password=pw"
                           << "/a/Pic.mdb"
                           << "pw";
    QTest::newRow("semicolon in password") << "Data Source=/a b/P.mdb;Database Password=x;y"
                                           << "/a b/P.mdb"
                                           << "x;y";
    QTest::newRow("empty password") << "Data Source=/p;Database Password="
                                    << "/p"
                                    << "";
    // Rows with an empty expected path must throw DbError: a provider or Jet form, an empty file
    // name, or a text with no password part.
    QTest::newRow("jet form") << "Provider=X;Data Source=/p;Jet OLEDB:Database Password=x"
                              << ""
                              << "";
    QTest::newRow("no file") << "Data Source=;Database Password=x"
                             << ""
                             << "";
    QTest::newRow("no password part") << "Data Source=/p"
                                      << ""
                                      << "";
}

void TestDbConnection::parsesOnlyTheOneForm() {
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, password);
    // An empty expected path marks a row whose text must be refused.
    if (path.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DbError, DbConnectionString::parse(text));
        return;
    }
    const DbConnectionString parts = DbConnectionString::parse(text);
    QCOMPARE(parts.path, path);
    QCOMPARE(parts.password, password);
}

void TestDbConnection::refusesWhatIsNotOurs_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("wrong key") << "key";
    QTest::newRow("foreign file") << "foreign";
    QTest::newRow("plain sqlite file") << "sqlite";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("damaged first page") << "damaged";
}

void TestDbConnection::refusesWhatIsNotOurs() {
    QFETCH(QString, kind);
    LibraryFixture lib;
    // Closes the fixture's connection before each case alters the library file or its key.
    lib.conn.close();
    QString connStr = LibraryConnStr(lib.path());
    if (kind == "key") {
        // An extra x at the end of the connection string changes the password.
        connStr += "x";
    } else if (kind == "foreign") {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'M'));
    } else if (kind == "sqlite") {
        QFile::remove(lib.path());
        // Needs the sqlite3 tool on the path; a readable, unencrypted SQLite file must still be
        // refused.
        QCOMPARE(QProcess::execute("sqlite3", {lib.path(), "CREATE TABLE Pic(ID INTEGER)"}), 0);
    } else if (kind == "missing") {
        QFile::remove(lib.path());
    } else {
        QFile f(lib.path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Overwrites 200 bytes from offset 100 with zeros and leaves the file's size unchanged.
        f.seek(100);
        f.write(QByteArray(200, '\0'));
    }
    DbConnection conn;
    QVERIFY_THROWS_EXCEPTION(DbError, conn.open(connStr));
    // A failed open leaves the connection closed.
    QVERIFY(!conn.isOpen());
    if (kind == "missing") QVERIFY(!QFile::exists(lib.path())); // never made by a failed open
}

void TestDbConnection::fileIsUnreadableWithoutTheKey() {
    LibraryFixture lib;
    lib.conn.exec("INSERT INTO Pic (TID, PicName) VALUES (1, 'secret-title')");
    lib.conn.close();
    QFile f(lib.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // The stored file has no SQLite header and contains neither the title nor the schema text in
    // readable form.
    QVERIFY(!raw.startsWith("SQLite format 3"));
    QVERIFY(!raw.contains("secret-title"));
    QVERIFY(!raw.contains("CREATE TABLE"));

    QProcess sqlite;
    sqlite.start("sqlite3", {lib.path(), "SELECT count(*) FROM Pic"});
    QVERIFY(sqlite.waitForFinished());
    // The sqlite3 tool cannot read the file without the key.
    QVERIFY(sqlite.exitCode() != 0);
}

void TestDbConnection::boundValuesComeBackAsWritten() {
    LibraryFixture lib;
    const QString text = "它's \"quoted\" -- ; DROP TABLE Pic; 图片";
    const QDateTime when(QDate(2023, 2, 28), QTime(23, 59, 58));
    const QByteArray bytes("\0\x01\xff blob", 8);
    lib.conn.exec("INSERT INTO Pic (TID, PicName, ModifyDate, WidthX, PicData) VALUES (?, ?, ?, ?, ?)",
                  {qint64(1) << 40, text, when, 12345, bytes});
    const qint64 id = lib.conn.lastInsertId();
    QVERIFY(id > 0);

    DbQuery q(lib.conn, "SELECT * FROM Pic WHERE ID = ?", {id});
    QVERIFY(q.next());
    // Column names match regardless of their case.
    QCOMPARE(q.integer("tid"), qint64(1) << 40);
    QCOMPARE(q.text("PICNAME"), text);
    QCOMPARE(q.date("ModifyDate"), when);
    // Dates are stored as text in the form yyyy-MM-dd HH:mm:ss.
    QCOMPARE(q.text("ModifyDate"), "2023-02-28 23:59:58");
    QCOMPARE(q.integer("WidthX"), 12345);
    QCOMPARE(q.bytes("PicData"), bytes);
    // Empty fields read as empty values.
    QCOMPARE(q.text("Memo1"), QString());
    QCOMPARE(q.integer("HeightX"), 0);
    QVERIFY(q.date("Memo2").isNull());
    QVERIFY(q.bytes("SmallPic").isEmpty());
    QCOMPARE(q.integer("LinkID"), 0); // the table's default
    // An unknown column name throws instead of giving an empty value.
    QVERIFY_THROWS_EXCEPTION(DbError, q.text("NoSuchColumn"));
    QVERIFY(!q.next());
}

void TestDbConnection::failedTransactionLeavesNothing() {
    LibraryFixture lib;
    try {
        // The second insert throws before commit is reached, so the transaction must undo the
        // first insert as well.
        DbTransaction tx(lib.conn);
        lib.conn.exec("INSERT INTO Pic (TID) VALUES (1)");
        lib.conn.exec("INSERT INTO NoSuchTable (x) VALUES (1)");
        tx.commit();
        QFAIL("the second insert should have thrown");
    } catch (const DbError& e) {
        QVERIFY(e.message.contains("NoSuchTable"));
    }
    DbQuery q(lib.conn, "SELECT count(*) FROM Pic");
    QVERIFY(q.next());
    // Reads column 0 by index: no row survived the failed transaction.
    QCOMPARE(q.integer(0), 0);
}

void TestDbConnection::oneStatementPerQuery() {
    LibraryFixture lib;
    // Two statements in one call are refused.
    QVERIFY_THROWS_EXCEPTION(DbError, lib.conn.exec("DELETE FROM Pic; DELETE FROM TbSet"));
    QVERIFY_THROWS_EXCEPTION(DbError, lib.conn.exec("DELETE FROM Pic WHERE ID = ?")); // unbound
    // exec returns the number of changed rows, and the settings table holds eight.
    QCOMPARE(lib.conn.exec("UPDATE TbSet SET sValue = sValue"), 8);
}

QTEST_GUILESS_MAIN(TestDbConnection)
#include "TestDbConnection.moc"
