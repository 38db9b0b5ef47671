// morvane-cli category, run as a separate program on a temporary library.

#include "BrowserLibrary.h"

#include <QCoreApplication>
#include <QProcess>

class TestCliCategory : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out;
        QString err;
    };
    // A temporary folder that each child run gets as XDG_CONFIG_HOME; it lives as long as the test
    // object, so every run shares it.
    QTemporaryDir config_;

    Run cli(const QString& library, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config_.path()); // built-in keys, as the fixture uses
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + "/morvane-cli",
                QStringList{"--library", library, "category"} + args);
        // A run still going after 60 seconds comes back as code -1 with empty output, which fails
        // any code comparison.
        if (!p.waitForFinished(60000)) return {-1, {}, {}};
        // Output is trimmed, so a printed ID parses with toInt and messages compare without their
        // trailing newline.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

private slots:
    void addRenameDelete();
    void refusals_data();
    void refusals();
};

void TestCliCategory::addRenameDelete() {
    BrowserLibrary lib;
    // The name is padded with spaces; the checks below expect it stored without them.
    const Run added = cli(lib.dir.path(), {"add", "--parent", "1", "  风景  "});
    QCOMPARE(added.code, 0);
    const int id = added.out.toInt();
    // A fresh library holds only category 1, so a new category's ID is above 1.
    QVERIFY(id > 1);
    std::optional<Category> made;
    for (const Category& c : ListCategories(lib.conn()))
        if (c.ID == id) made = c;
    QVERIFY(made);
    QCOMPARE(made->sType, QStringLiteral("风景"));
    QCOMPARE(made->UPID, 1);

    QCOMPARE(cli(lib.dir.path(), {"rename", QString::number(id), " 山水 "}).code, 0);
    // Relies on the category just added being listed last.
    QCOMPARE(ListCategories(lib.conn()).back().sType, QStringLiteral("山水"));
    QCOMPARE(cli(lib.dir.path(), {"delete", QString::number(id)}).code, 0);
    QCOMPARE(ListCategories(lib.conn()).size(), size_t(1));
}

void TestCliCategory::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // IDs 2 and 3 are the rows refusals() makes before each run: 2 holds a picture, 3 has a child.
    QTest::newRow("top") << QStringList{"delete", "1"} << 1 << "不能删除最顶项";
    QTest::newRow("pictures") << QStringList{"delete", "2"} << 1 << "有图片者不能删除";
    QTest::newRow("sub-items") << QStringList{"delete", "3"} << 1 << "有子项者不能删除";
    QTest::newRow("unknown") << QStringList{"delete", "99"} << 1 << "no such category: 99";
    QTest::newRow("unknown parent") << QStringList{"add", "--parent", "99", "x"} << 1
                                    << "no such category: 99";
    QTest::newRow("blank name") << QStringList{"add", "--parent", "1", "  "} << 2
                                << "a category needs a name";
    QTest::newRow("not an ID") << QStringList{"rename", "x1", "y"} << 2 << "not a category ID: x1";
    // With no verb only the exit code is checked, since an empty message skips the error-text
    // comparison.
    QTest::newRow("no verb") << QStringList{} << 2 << "";
}

void TestCliCategory::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    BrowserLibrary lib;
    // The ID comparisons pin the rows the data table names by number.
    QCOMPARE(AddCategory(lib.conn(), 1, "with pictures"), 2);
    QCOMPARE(AddCategory(lib.conn(), 1, "with a child"), 3);
    AddCategory(lib.conn(), 3, "child");
    lib.addPicture(2, "p");
    const Run run = cli(lib.dir.path(), args);
    QCOMPARE(run.code, code);
    if (!message.isEmpty()) QCOMPARE(run.err, message);
    // Top, 2, 3 and the child: a refused command leaves all four in place.
    QCOMPARE(ListCategories(lib.conn()).size(), size_t(4));
}

QTEST_GUILESS_MAIN(TestCliCategory)
#include "TestCliCategory.moc"
