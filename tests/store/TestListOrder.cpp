// The list's order read from an index and sorted apart from the engine: the same order as the
// engine's own ORDER BY, for every kind of value a column may hold, whichever index is read.

#include "browser/FindConditions.h"
#include "store/CategoryTable.h"
#include "store/ListOrder.h"
#include "store/PicTable.h"
#include "tests/store/LibraryFixture.h"

#include <QtTest>

class TestListOrder : public QObject {
    Q_OBJECT
private slots:
    void sortsAsTheEngine_data();
    void sortsAsTheEngine();
    void findsAsTheEngine_data();
    void findsAsTheEngine();

private:
    // Rows whose values trip a sort: equal keys, case, Chinese and Latin, empty and missing
    // values, numbers in text, a comma as the decimal mark.
    static void fill(DbConnection& conn, int sub) {
        // A null QVariant stores SQL NULL, apart from the empty strings in other rows, so missing
        // and empty values both get sorted.
        const QVariant null;
        // Columns: TID, PicName, SizeX, AddAt, Memo1, LinkID. Four rows use the subcategory, which
        // the count of 4 below relies on.
        const QList<QVariantList> rows = {
            {1, "北京", "100", "2024-01-02 03:04:05", "风景", 0},
            {sub, "animals", "20", "2024-01-02 03:04:05", "", 0},
            {1, "Zoo", "3,5", null, null, 3},
            {sub, "zoo", null, "2023-12-31 23:59:59", "Memo", 0},
            {1, "", "abc", "2024-01-02 03:04:05", "memo", 1},
            {1, null, "", "", "北京 memo", 0},
            {sub, "123", "7", "2025-06-01 00:00:00", "10%", 0},
            {1, "a_b", "20", "2024-01-02 03:04:05", "a_b", 2},
            {1, "上海", "1e3", "2024-01-02 03:04:05", "上海", 0},
            {sub, "ABC", "-4", "2024-01-02 03:04:05", null, 0},
            {1, "abc", "0.5", "2024-01-02 03:04:05", "abc", 0},
            {1, "Äpfel", "12", "2024-01-02 03:04:05", "天津", 0},
        };
        for (const QVariantList& r : rows)
            conn.exec("INSERT INTO Pic (TID, PicName, SizeX, AddAt, Memo1, LinkID) VALUES (?, ?, ?, ?, ?, ?)", r);
    }
    // The IDs in the order ListPictures returns them, the engine's own ORDER BY.
    static QList<int> engineOrder(DbConnection& conn, int category, const QString& sort, const PicFilter& filter) {
        QList<int> ids;
        for (const PicRow& row : ListPictures(conn, category, sort, filter))
            ids << row.ID;
        return ids;
    }
    static QList<int> listOrder(DbConnection& conn, int category, const QString& sort, const PicFilter& filter) {
        // ListOrder gives a std::vector, which is turned into a QList so QCOMPARE can print both
        // orders.
        const std::vector<int> ids = ListOrder(conn, category, sort, filter);
        return QList<int>(ids.begin(), ids.end());
    }
};

void TestListOrder::sortsAsTheEngine_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("everyRow");
    // Six sort columns, each over every row and over one category: twelve data rows.
    for (const char* sort : {"ID", "PicName", "SizeX", "AddAt", "Memo1", "LinkID"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, every row").arg(sort))) << sort << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, one category").arg(sort))) << sort << false;
    }
}

void TestListOrder::sortsAsTheEngine() {
    QFETCH(QString, sort);
    QFETCH(bool, everyRow);
    LibraryFixture lib;
    // The subcategory sits under category 1; the count of 12 below shows listing category 1 also
    // takes in its subcategory's rows.
    const int sub = AddCategory(lib.conn, 1, QStringLiteral("sub"));
    fill(lib.conn, sub);
    const int category = everyRow ? 1 : sub;
    const QList<int> expected = engineOrder(lib.conn, category, sort, {});
    QCOMPARE(expected.size(), everyRow ? 12 : 4);
    QCOMPARE(listOrder(lib.conn, category, sort, {}), expected);
}

void TestListOrder::findsAsTheEngine_data() {
    QTest::addColumn<int>("field"); // 0-4: Memo1-5, 5: the title
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("found");
    // "b" finds "a_b", "ABC" and "abc": three rows, so the title search ignores letter case.
    QTest::newRow("title, by ID") << 5 << "b" << "ID" << 3;
    // "O" finds only "Zoo" and "zoo"; no other title contains an o.
    QTest::newRow("title, by title") << 5 << "O" << "PicName" << 2;
    // "_" matches only "a_b", so the underscore is taken literally and not as LIKE's
    // single-character wildcard.
    QTest::newRow("title with a wildcard") << 5 << "_" << "ID" << 1;
    QTest::newRow("title, by size") << 5 << "b" << "SizeX" << 3;
    // "memo" finds "Memo", "memo" and "北京 memo" in Memo1, again ignoring case.
    QTest::newRow("remark, by title") << 0 << "memo" << "PicName" << 3;
    // Only "10%" contains a percent sign, so % is also matched literally.
    QTest::newRow("remark with a percent") << 0 << "%" << "ID" << 1;
}

void TestListOrder::findsAsTheEngine() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, sort);
    QFETCH(int, found);
    LibraryFixture lib;
    // Passing 1 as the subcategory puts all twelve rows in category 1.
    fill(lib.conn, 1);
    FindFields fields;
    // texts is indexed by the field number from the data rows.
    fields.texts[size_t(field)] = text;
    const PicFilter filter = BuildFindConditions(fields);
    const QList<int> expected = engineOrder(lib.conn, 1, sort, filter);
    QCOMPARE(expected.size(), found);
    QCOMPARE(listOrder(lib.conn, 1, sort, filter), expected);
}

QTEST_GUILESS_MAIN(TestListOrder)
#include "TestListOrder.moc"
