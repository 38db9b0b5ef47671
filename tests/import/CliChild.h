#pragma once
// Runs morvane-cli as a child and reports its exit code, its error output and its peak resident
// memory as the kernel counted it for that child alone (wait4), which QProcess cannot give.

#include "shell/RawFileNames.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

struct CliRun {
    int code = -1;
    qint64 peakKb = 0;
    QByteArray err;
};

// The program beside the calling one; `config` becomes its XDG_CONFIG_HOME, its errors go to `errFile`.
inline CliRun RunCliChild(const QStringList& args, const QString& errFile, const QString& config) {
    QList<QByteArray> owned = {EncodeFileName(QCoreApplication::applicationDirPath() + "/morvane-cli")};
    for (const QString& a : args)
        owned << EncodeFileName(a);
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    qputenv("XDG_CONFIG_HOME", EncodeFileName(config));
    const QByteArray errPath = EncodeFileName(errFile);
    CliRun run;
    // fork rather than posix_spawn: a spawned child shares the caller's memory until it executes the
    // program, and the kernel carries the caller's peak over into the child's. A forked child starts
    // from the caller's present size, which the caller keeps small. Only async-signal-safe calls
    // come between fork and exec.
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(127);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
        run.peakKb = usage.ru_maxrss;
    }
    QFile err(errFile);
    if (err.open(QIODevice::ReadOnly)) run.err = err.readAll();
    return run;
}
