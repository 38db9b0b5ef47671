// Killing the importer at random moments during a watched import loses no picture: every source is
// either still in the folder or stored as a complete row. The subject is morvane-cli, killed with
// SIGKILL again and again and finally let run to its end.

#include "tests/import/ImportFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

class TestWatchedKill : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    QString cli;

    QProcess* start(const QStringList& args) {
        auto* process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path()); // default preferences, whatever the user's are
        process->setProcessEnvironment(env);
        process->start(cli, QStringList{"--library", home.path()} + args);
        if (!process->waitForStarted()) qFatal("morvane-cli does not start");
        return process;
    }
    // Runs to the end; returns standard output, or fails the test on a crash.
    QByteArray run(const QStringList& args, int expectedExit = 0) {
        QProcess* process = start(args);
        process->waitForFinished(120000);
        const QByteArray out = process->readAllStandardOutput();
        const QByteArray err = process->readAllStandardError();
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != expectedExit)
            qFatal("morvane-cli %s failed: %s", qPrintable(args.join(' ')), err.constData());
        delete process;
        return out;
    }
    QStringList folder(const QDir& dir) {
        QStringList names;
        for (const QString& name : dir.entryList({"*.jpg"}, QDir::Files, QDir::Name))
            names << dir.filePath(name);
        return names;
    }

    QJsonArray storedRows() {
        return QJsonDocument::fromJson(run({"--json", "list", "--category", "1"})).array();
    }
    // Every stored row decodes, and every source is still there or has a row.
    bool nothingLost(const QStringList& sources, const QStringList& left) {
        run({"verify"});
        QSet<QString> stored;
        for (const QJsonValue& row : storedRows())
            stored.insert(row.toObject().value("PicPath").toString());
        for (const QString& source : sources) {
            if (!stored.contains(source) && !left.contains(source)) {
                qWarning("lost: %s", qPrintable(source));
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase() {
        cli = QCoreApplication::applicationDirPath() + "/morvane-cli";
        QVERIFY2(QFileInfo(cli).isExecutable(), "build morvane-cli first");
        run({"init"});
    }
    void killedAtRandomMomentsLosesNothing();
};

void TestWatchedKill::killedAtRandomMomentsLosesNothing() {
    QDir watched(home.filePath("watched"));
    QVERIFY(watched.mkpath("."));
    QStringList sources;
    for (int i = 0; i < 50; ++i)
        sources << WriteJpeg(watched.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                             Ramp(1200 + i, 900));

    QRandomGenerator random(20240611);
    int kills = 0;
    for (int round = 0; round < 25 && !folder(watched).isEmpty(); ++round) {
        QProcess* process = start(QStringList{"import", "--watched"} + folder(watched));
        if (!process->waitForFinished(int(random.bounded(5, 250)))) {
            process->kill();
            process->waitForFinished();
            ++kills;
        }
        delete process;
        QVERIFY(nothingLost(sources, folder(watched)));
    }
    if (!folder(watched).isEmpty()) run(QStringList{"import", "--watched"} + folder(watched));
    qInfo("%d kills", kills);
    QVERIFY(kills > 0);
    QVERIFY(folder(watched).isEmpty());

    QVERIFY(nothingLost(sources, {}));
    // A kill between the commit and the deletion may store a picture twice, once per kill at most.
    QVERIFY(storedRows().size() <= sources.size() + kills);
}

QTEST_GUILESS_MAIN(TestWatchedKill)
#include "TestWatchedKill.moc"
