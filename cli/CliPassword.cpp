/*
 * Finds the password for one run from a file, then the environment variable, then the terminal,
 * and caches the first answer for every later call. The terminal prompt turns echo off on /dev/tty
 * and restores the saved settings after reading.
 */
#include "cli/CliPassword.h"

#include <QFile>

#include <optional>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Asks on the controlling terminal, so that the password is not echoed and never passes through the
// output.
QString askTerminal() {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty < 0) return QString();
    termios saved{};
    // Echo is hidden only when the terminal settings could be read; otherwise the password is read
    // with echo on.
    const bool canHide = ::tcgetattr(tty, &saved) == 0;
    if (canHide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    static const char prompt[] = "password: ";
    (void)!::write(tty, prompt, sizeof prompt - 1);
    QByteArray line;
    char c = 0;
    // Reads one byte at a time until a newline or end of input; the newline is not kept.
    while (::read(tty, &c, 1) == 1 && c != '\n')
        line.append(c);
    if (canHide) ::tcsetattr(tty, TCSAFLUSH, &saved);
    (void)!::write(tty, "\n", 1);
    ::close(tty);
    const QString text = QString::fromUtf8(line);
    // The raw bytes are overwritten once they have been converted.
    line.fill('\0');
    return text;
}
} // namespace

QString ReadPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QByteArray bytes = file.readAll();
    // Only the text before the first newline counts; a file without a newline is taken whole.
    const qsizetype end = bytes.indexOf('\n');
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    bytes.fill('\0');
    return text;
}

QString CliPassword(const CliContext& ctx) {
    // Cached even when empty, so a missing password is not asked for again in the same run.
    static std::optional<QString> given;
    if (!given) {
        if (!ctx.passwordFile.isEmpty())
            given = ReadPasswordFile(ctx.passwordFile);
        else if (qEnvironmentVariableIsSet("MORVANE_PASSWORD"))
            given = qEnvironmentVariable("MORVANE_PASSWORD");
        else if (::isatty(STDIN_FILENO))
            given = askTerminal();
        else
            given = QString(); // a script without a password is refused rather than left waiting
    }
    return *given;
}
