// Find conditions on a real library: texts as bound values with LIKE's wildcards taken literally,
// and date ranges that include the whole to-date.

#include "CommandsFixture.h"
#include "browser/FindConditions.h"

#include <QtTest>

namespace {
// Builds the filter from the fields, lists pictures through ListPictures with 1 and "ID", and
// collects the row IDs in the order they come back; every expected list in these tests is in
// ascending ID order.
QList<int> found(DbConnection& conn, const FindFields& fields) {
    QList<int> ids;
    for (const PicRow& row : ListPictures(conn, 1, "ID", BuildFindConditions(fields)))
        ids << row.ID;
    return ids;
}

// Sets only the one text slot at the given index and leaves every other field at its default.
FindFields text(int field, const QString& value) {
    FindFields f;
    f.texts[size_t(field)] = value;
    return f;
}
} // namespace

class TestFindConditions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void fieldsAreJoinedWithAnd();
    void dateRanges();

private:
    LibraryFixture* lib_ = nullptr;
};

// Each title carries a character that needs quoting or escaping in SQL or in a LIKE pattern; "axb"
// is there so that an "_" wrongly treated as a wildcard would also match it. Memo2 holds "blue
// sky" on pictures 1 and 2, but only picture 2 has Memo5.
void TestFindConditions::initTestCase() {
    lib_ = new LibraryFixture;
    DbConnection& c = lib_->conn;
    const QStringList titles = {"it's", "100% sure", "a_b", "axb", "say \"hi\"", "back\\slash", "海边"};
    for (const QString& title : titles)
        AddPicture(c, 1, title); // IDs 1..7
    c.exec("UPDATE Pic SET Memo2 = 'blue sky' WHERE ID IN (1, 2)");
    c.exec("UPDATE Pic SET Memo5 = 'sky' WHERE ID = 2");
}

void TestFindConditions::texts_data() {
    // clang-format off
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("ids");
    // Field 5 searches the title and field 1 searches Memo2, as fieldsAreJoinedWithAnd checks. A
    // "%" or "_" taken as a wildcard would match all seven titles.
    QTest::newRow("quote") << 5 << "'" << QList<int>{1};
    QTest::newRow("percent") << 5 << "%" << QList<int>{2};
    QTest::newRow("underscore") << 5 << "_" << QList<int>{3};
    QTest::newRow("underscore in a word") << 5 << "a_b" << QList<int>{3};
    QTest::newRow("double quote") << 5 << "\"hi\"" << QList<int>{5};
    QTest::newRow("backslash") << 5 << "\\" << QList<int>{6};
    QTest::newRow("chinese") << 5 << "海" << QList<int>{7};
    // Spaces and the tab around the value are trimmed before matching.
    QTest::newRow("trimmed") << 5 << "  axb\t" << QList<int>{4};
    // A value that is blank after trimming adds no condition, so all seven pictures come back.
    QTest::newRow("blank is no condition") << 5 << "   " << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // "SKY" still finds "blue sky", so the match ignores case.
    QTest::newRow("remark 2") << 1 << "SKY" << QList<int>{1, 2};
    // Picture 1 has "sky" only in Memo2, so field 4 returns just picture 2.
    QTest::newRow("remark 5 only") << 4 << "sky" << QList<int>{2};
    QTest::newRow("nothing") << 5 << "zzz" << QList<int>{};
    // clang-format on
}

void TestFindConditions::texts() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QList<int>, ids);
    QCOMPARE(found(lib_->conn, text(field, value)), ids);
}

void TestFindConditions::fieldsAreJoinedWithAnd() {
    // "sky" in Memo2 matches pictures 1 and 2, and "sure" in the title matches only 2; with AND
    // the result is {2}.
    FindFields f = text(1, "sky");
    f.texts[5] = "sure";
    QCOMPARE(found(lib_->conn, f), QList<int>{2});
    const PicFilter filter = BuildFindConditions(f);
    // Remarks come before the title, as the dialog lists them.
    QVERIFY(filter.conditions.indexOf("Memo2") < filter.conditions.indexOf("PicName"));
    // Each value is wrapped in % and bound in the same order as its condition.
    QCOMPARE(filter.params, (QVariantList{"%sky%", "%sure%"}));
    QVERIFY(BuildFindConditions(FindFields()).conditions.isEmpty());
}

// Uses its own library so that the changed dates do not touch the shared fixture. addedNow keeps
// the AddAt that AddPicture gave it, and the test relies on that being today.
void TestFindConditions::dateRanges() {
    LibraryFixture lib;
    const QDate today = QDate::currentDate();
    const int addedNow = AddPicture(lib.conn, 1, "now");
    const int endOfDay = AddPicture(lib.conn, 1, "late");
    const int nextMidnight = AddPicture(lib.conn, 1, "next");
    const int old = AddPicture(lib.conn, 1, "old");
    const auto setDates = [&](int id, const QString& added, const QString& modified) {
        lib.conn.exec("UPDATE Pic SET AddAt = ?, ModifyDate = ? WHERE ID = ?", {added, modified, id});
    };
    const QString day = today.toString("yyyy-MM-dd");
    setDates(endOfDay, day + " 23:59:59", "2001-05-03 12:00:00");
    setDates(nextMidnight, today.addDays(1).toString("yyyy-MM-dd") + " 00:00:00", "2001-05-04 00:00:00");
    setDates(old, "2001-05-01 00:00:00", "2001-05-01 00:00:00");

    FindFields f;
    f.addedRange = true;
    f.addedFrom = f.addedTo = today;
    f.modifiedFrom = QDate(2001, 5, 1);
    f.modifiedTo = QDate(2001, 5, 3);
    // endOfDay at 23:59:59 is inside the range, while nextMidnight at tomorrow's 00:00 and old are
    // not. The modified dates are ignored because modifiedRange is still false.
    QCOMPARE(found(lib.conn, f), (QList<int>{addedNow, endOfDay}));

    f.addedRange = false;
    f.modifiedRange = true;
    // 2001-05-03 12:00 counts as part of the to-date and 2001-05-01 00:00 is the from-date's
    // start; 2001-05-04 00:00 is outside.
    QCOMPARE(found(lib.conn, f), (QList<int>{endOfDay, old}));

    f.modifiedTo = QDate(); // an invalid date leaves the range out
    // The from-date alone does not narrow anything either, so all four pictures come back.
    QCOMPARE(found(lib.conn, f).size(), 4);
}

QTEST_GUILESS_MAIN(TestFindConditions)
#include "TestFindConditions.moc"
