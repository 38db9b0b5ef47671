// The reading order of names: Latin letters without regard to case, Chinese by pinyin, on every
// connection, in the tables that sort by name, and unknown to the library file itself.

#include "store/CategoryTable.h"
#include "store/DbQuery.h"
#include "store/PicTable.h"
#include "store/TextCollation.h"
#include "tests/commands/CliRunner.h"
#include "tests/store/LibraryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class TestTextCollation : public QObject {
    Q_OBJECT
private slots:
    void readingOrder_data();
    void readingOrder();
    void categoriesAndTitlesSortByIt();
    void stockClientReadsTheLibrary();
};

void TestTextCollation::readingOrder_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Case is ignored, so "a" sorts before "Z" even though "Z" is smaller in binary order.
    QTest::newRow("lower before upper") << "animals"
                                        << "Zoo";
    // "b" comes before "u" whatever the case; the digit has no effect on the result.
    QTest::newRow("digits inside a word") << "big1"
                                          << "Upper";
    QTest::newRow("bei before shang") << "北京"
                                      << "上海";
    QTest::newRow("shang before tian") << "上海"
                                       << "天津";
    // The Chinese order puts Chinese names before Latin ones.
    QTest::newRow("Chinese before Latin") << "北京"
                                          << "animals";
}

void TestTextCollation::readingOrder() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    LibraryFixture lib;
    const auto less = [&](const QString& a, const QString& b) {
        // Runs a one-value query that compares the two names, with the reading-order helper
        // applied to the first placeholder; 1 means less.
        DbQuery query(lib.conn, "SELECT " + InReadingOrder("?") + " < ?", {a, b});
        query.next();
        return query.integer(0) == 1;
    };
    QVERIFY(less(first, second));
    // The reverse check rules out the two names comparing equal.
    QVERIFY(!less(second, first));
}

void TestTextCollation::categoriesAndTitlesSortByIt() {
    LibraryFixture lib;
    const QStringList names{"天津", "Zoo", "上海", "animals", "北京"};
    for (const QString& name : names) {
        AddCategory(lib.conn, 1, name);
        PicRow row;
        row.TID = 1;
        row.PicName = name;
        InsertPicture(lib.conn, row, "P", "S");
    }
    // The top category's name takes its place by pinyin among the Chinese names, ahead of all
    // Latin ones.
    const QStringList categoryOrder{"北京", "全部图片", "上海", "天津", "animals", "Zoo"};
    const QStringList titleOrder{"北京", "上海", "天津", "animals", "Zoo"};
    QStringList categories;
    for (const Category& c : ListCategories(lib.conn))
        categories << c.sType;
    QCOMPARE(categories, categoryOrder);
    QStringList titles;
    for (const PicRow& row : ListPictures(lib.conn, 1, "PicName"))
        titles << row.PicName;
    QCOMPARE(titles, titleOrder);

    // The command-line program registers it on its own connection.
    lib.conn.close();
    // The library connection is closed first, so the separate program opens the file on its own.
    CliRunner cli;
    // Runs the program with JSON output, parses stdout as an array and collects one key from each
    // object.
    const auto listed = [&](const QStringList& args, const QString& key) {
        QStringList values;
        for (const QJsonValue& v :
             QJsonDocument::fromJson(cli.run(lib.dir.path(), args).out.toUtf8()).array())
            values << v.toObject()[key].toString();
        return values;
    };
    QCOMPARE(listed({"--json", "categories"}, "sType"), categoryOrder);
    QCOMPARE(listed({"--json", "list", "--sort", "PicName"}, "PicName"), titleOrder);
}

// The schema never names the order: the engine's own shell opens the library and sorts it in
// its binary order.
void TestTextCollation::stockClientReadsTheLibrary() {
    // Without the sqlcipher shell this test cannot run, so it is skipped rather than failed.
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty()) QSKIP("the sqlcipher shell is not installed");
    LibraryFixture lib;
    for (const char* name : {"animals", "Zoo"})
        AddCategory(lib.conn, 1, name);
    // Lists the categories once, so the order has been used on this file before it is closed.
    ListCategories(lib.conn);
    lib.conn.close();
    // The key comes from the library's connection string; any single quote in it is doubled so it
    // stays inside the SQL literal.
    const DbConnectionString parts = DbConnectionString::parse(LibraryConnStr(lib.path()));
    QProcess p;
    p.start(shell, {lib.path()});
    p.write(QString("PRAGMA key = '%1';\nPRAGMA cipher_page_size = 4096;\n"
                    "PRAGMA integrity_check;\nSELECT sType FROM sType WHERE ID > 1 ORDER BY sType;\n")
                .arg(QString(parts.password).replace("'", "''"))
                .toUtf8());
    p.closeWriteChannel();
    // Allows the shell up to 60 seconds.
    QVERIFY(p.waitForFinished(60000));
    // "ok" is the integrity check's answer; "Zoo" before "animals" is binary order, so the file
    // opens and sorts without the custom order.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"ok", "Zoo", "animals"}));
}

QTEST_GUILESS_MAIN(TestTextCollation)
#include "TestTextCollation.moc"
