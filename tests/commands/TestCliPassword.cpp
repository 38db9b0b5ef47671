// morvane-cli on a library protected by a password: where it takes the password from, what a
// wrong one leaves, switching protection and changing the password, and a kill during the rekey.

#include "CliRunner.h"
#include "CommandsFixture.h"
#include "store/LibraryKey.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How many pictures the file holds when opened with `key`; -1 when it does not open.
int picturesWith(const QString& path, const DbKey& key) {
    DbConnection conn;
    try {
        // With the wrong key, OpenLibraryFile throws DbError, which is turned into -1 below.
        OpenLibraryFile(conn, path, key);
        // Counts the pictures in category 1, where the fixture and AddPicture put them.
        return int(ListPictures(conn, 1, "ID").size());
    } catch (const DbError&) {
        return -1;
    }
}
} // namespace

class TestCliPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(CliRunner::program()), "morvane-cli must be built beside the tests");
    }
    void protectedLibraryNeedsItsPassword_data();
    void protectedLibraryNeedsItsPassword();
    void switchAndChangeThePassword();
    void killDuringTheRekeyLeavesOneKeyThatOpens();

private:
    // Runs with MORVANE_PASSWORD set to `password` (none when null).
    CliRunner::Run cli(const QString& library, const QStringList& args, const QString& password = QString()) {
        QProcess p;
        runner_.prepare(p, library, args);
        QProcessEnvironment env = p.processEnvironment();
        // Removes any MORVANE_PASSWORD the test itself inherited, so it cannot leak into a run. A
        // null password sets none, while an empty string is passed as empty.
        env.remove("MORVANE_PASSWORD");
        if (!password.isNull()) env.insert("MORVANE_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start();
        // Allows 120 s instead of CliRunner's 60 s, because switching protection rewrites the
        // whole file.
        if (!p.waitForFinished(120000)) return {-1, {}, {}};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString passwordFile(const QString& text) {
        // Each call writes a new numbered file, so a path given to an earlier run keeps its
        // content.
        const QString path = files_.filePath(QString::number(++fileCount_));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // A trailing newline is added to every file, so the CLI must accept a password line that
        // ends in one.
        f.write(text.toUtf8() + "\n");
        return path;
    }
    CliRunner runner_;
    QTemporaryDir files_;
    int fileCount_ = 0;
};

void TestCliPassword::protectedLibraryNeedsItsPassword_data() {
    QTest::addColumn<QString>("env");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::newRow("none") << QString() << QString() << 2;
    QTest::newRow("wrong in the environment") << "12345" << QString() << 2;
    // A wrong password in the file fails even with the right one in the environment, so the file
    // wins over the environment.
    QTest::newRow("wrong in the file, right in the environment") << FirstPassword << "1234567" << 2;
    QTest::newRow("in the environment") << FirstPassword << QString() << 0;
    // The file's text begins with a space, and the run still succeeds.
    QTest::newRow("in the file") << QString() << QString(" ") + FirstPassword << 0;
}

void TestCliPassword::protectedLibraryNeedsItsPassword() {
    QFETCH(QString, env);
    QFETCH(QString, file);
    QFETCH(int, code);
    LibraryFixture lib;
    AddPicture(lib.conn, 1, "a");
    lib.conn.close();
    // Turns protection on with FirstPassword, so every case below starts from a protected library.
    QCOMPARE(cli(lib.dir.path(), {"settings", "USEPASS", "1"}, FirstPassword).code, 0);
    // The file's bytes before the run: a wrong password must leave them identical.
    const QByteArray before = fileBytes(lib.path());

    QStringList args{"list"};
    if (!file.isNull()) args << "--password-file" << passwordFile(file);
    const CliRunner::Run run = cli(lib.dir.path(), args, env);
    QCOMPARE(run.code, code);
    if (code == 0) {
        QVERIFY(run.out.contains("a"));
    } else {
        // The "none" row gets the same message as a wrong password.
        QCOMPARE(run.err.trimmed(), "wrong password");
        QVERIFY(fileBytes(lib.path()) == before);
    }
}

void TestCliPassword::switchAndChangeThePassword() {
    LibraryFixture lib;
    for (int i = 0; i < 3; ++i)
        AddPicture(lib.conn, 1, QString::number(i));
    lib.conn.close();
    const QString dir = lib.dir.path();
    const QString path = lib.path();

    // Switching on takes the current password, checked against the digest.
    QCOMPARE(cli(dir, {"settings", "USEPASS", "1"}, "654321").code, 2);
    QCOMPARE(picturesWith(path, PlainLibraryKey()), 3);
    QCOMPARE(cli(dir, {"settings", "USEPASS", "1"}, FirstPassword).code, 0);
    // After the switch, the file opens only with the password key.
    QCOMPARE(picturesWith(path, PlainLibraryKey()), -1);
    QCOMPARE(picturesWith(path, PasswordLibraryKey(FirstPassword)), 3);

    // Changing the password also checks the current one first.
    QCOMPARE(cli(dir, {"password", "--new-password-file", passwordFile("新的")}, "654321").code, 2);
    QCOMPARE(cli(dir, {"password", "--new-password-file", passwordFile("新的")}, FirstPassword).code, 0);
    QCOMPARE(picturesWith(path, PasswordLibraryKey(FirstPassword)), -1);
    // The old password no longer opens the file, so even verify is refused.
    QCOMPARE(cli(dir, {"verify"}, FirstPassword).code, 2);
    QCOMPARE(cli(dir, {"compact"}, "新的").code, 0);
    QCOMPARE(cli(dir, {"verify"}, "新的").code, 0);
    // The .bak written by compact holds the library under the new password.
    QCOMPARE(picturesWith(path + ".bak", PasswordLibraryKey("新的")), 3);

    QCOMPARE(cli(dir, {"settings", "USEPASS", "0"}, "新的").code, 0);
    QCOMPARE(picturesWith(path, PlainLibraryKey()), 3);
    // After protection is switched off, no password is needed at all.
    QCOMPARE(cli(dir, {"verify"}).code, 0);
}

void TestCliPassword::killDuringTheRekeyLeavesOneKeyThatOpens() {
    LibraryFixture lib;
    AddNoisePictures(lib.conn, 40);
    lib.conn.close();
    // SQLite's rollback journal, whose growth shows how far the rekey has got.
    const QString journal = lib.path() + "-journal";
    const qint64 size = QFileInfo(lib.path()).size();
    // Killed as soon as the rekey has begun, and when it is about half done.
    for (const qint64 journalled : {qint64(1), size / 2}) {
        QProcess p;
        runner_.prepare(p, lib.dir.path(), {"settings", "USEPASS", "1"});
        QProcessEnvironment env = p.processEnvironment();
        env.insert("MORVANE_PASSWORD", FirstPassword);
        p.setProcessEnvironment(env);
        p.start();
        QVERIFY(p.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Polls every 200 µs, stopping early if the process ends by itself or two minutes pass.
        while (QFileInfo(journal).size() < journalled && p.state() == QProcess::Running &&
               waited.elapsed() < 120000)
            QThread::usleep(200);
        p.kill();
        p.waitForFinished();
        const int plain = picturesWith(lib.path(), PlainLibraryKey());
        const int keyed = picturesWith(lib.path(), PasswordLibraryKey(FirstPassword));
        // After the kill, one of the two keys must still open all 40 pictures.
        QVERIFY2(plain == 40 || keyed == 40, qPrintable(QString("plain %1, keyed %2").arg(plain).arg(keyed)));
        // Back to the start for the next round: a run that finished leaves the file keyed.
        if (keyed == 40) QCOMPARE(cli(lib.dir.path(), {"settings", "USEPASS", "0"}, FirstPassword).code, 0);
    }
}

QTEST_MAIN(TestCliPassword)
#include "TestCliPassword.moc"
