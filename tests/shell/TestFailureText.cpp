// Failures are told in Chinese and name what failed; only the rare rest keeps the system's reason.

#include "shell/FailureText.h"
#include "store/DbError.h"

#include <QtTest>

#include <cerrno>
#include <sqlite3.h>

class TestFailureText : public QObject {
    Q_OBJECT
private slots:
    void libraryFailures_data();
    void libraryFailures();
    void fileWriteFailures_data();
    void fileWriteFailures();
};

void TestFailureText::libraryFailures_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    // Each row pairs an SQLite result code with the message expected for the library
    // "/lib/Pic.mdb".
    QTest::newRow("disk full") << SQLITE_FULL << "磁盘已满，“/lib/Pic.mdb”无法写入";
    // SQLITE_BUSY_SNAPSHOT is an extended code, and it must still get the busy message.
    QTest::newRow("busy, extended code")
        << SQLITE_BUSY_SNAPSHOT << "图片库“/lib/Pic.mdb”正被另一个程序使用，请稍后再试";
    QTest::newRow("damaged") << SQLITE_CORRUPT << "图片库“/lib/Pic.mdb”已损坏，可用“压缩修复”找回完好的图片";
    QTest::newRow("read-only") << SQLITE_READONLY << "“/lib/Pic.mdb”无法写入：没有写入权限或位置不存在";
    // A code with no message of its own falls back to a generic text that ends with the DbError's
    // own text.
    QTest::newRow("rare rest keeps the reason")
        << SQLITE_CONSTRAINT << "图片库“/lib/Pic.mdb”出错：engine text";
}

void TestFailureText::libraryFailures() {
    QFETCH(int, code);
    QFETCH(QString, expected);
    // "engine text" should show up only in the fallback row.
    QCOMPARE(LibraryFailureText(DbError(code, "engine text"), "/lib/Pic.mdb"), expected);
}

void TestFailureText::fileWriteFailures_data() {
    QTest::addColumn<int>("osError");
    QTest::addColumn<QString>("expected");
    QTest::newRow("disk full") << ENOSPC << "磁盘已满，“/out/a.jpg”无法写入";
    // A quota error shares the disk full text with ENOSPC.
    QTest::newRow("quota") << EDQUOT << "磁盘已满，“/out/a.jpg”无法写入";
    QTest::newRow("no permission") << EACCES << "“/out/a.jpg”无法写入：没有写入权限或位置不存在";
    // A missing folder and a missing permission give the same text.
    QTest::newRow("no folder") << ENOENT << "“/out/a.jpg”无法写入：没有写入权限或位置不存在";
    // The fallback appends strerror's text decoded from the local 8-bit encoding, so the expected
    // string follows the system's locale.
    QTest::newRow("rare rest") << EIO << "“/out/a.jpg”无法写入：" + QString::fromLocal8Bit(strerror(EIO));
}

void TestFailureText::fileWriteFailures() {
    QFETCH(int, osError);
    QFETCH(QString, expected);
    QCOMPARE(FileWriteFailureText("/out/a.jpg", osError), expected);
}

QTEST_GUILESS_MAIN(TestFailureText)
#include "TestFailureText.moc"
