#pragma once
// morvane-cli as a separate program beside the tests, with the built-in keys only: no preference
// file of the user running the tests.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

struct CliRunner {
    QTemporaryDir config;

    static QString program() { return QCoreApplication::applicationDirPath() + "/morvane-cli"; }

    // Sets up a process for `morvane-cli --library LIBRARY ARGS...` without starting it.
    void prepare(QProcess& p, const QString& library, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        p.setProcessEnvironment(env);
        p.setProgram(program());
        p.setArguments(QStringList{"--library", library} + args);
    }

    struct Run {
        int code;
        QString out;
        QString err;
    };
    Run run(const QString& library, const QStringList& args) {
        QProcess p;
        prepare(p, library, args);
        p.start();
        if (!p.waitForFinished(60000)) return {-1, {}, {}};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};
