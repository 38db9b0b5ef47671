/*
 * Wraps POSIX open, fchmod, fsync and rename around paths encoded with QFile::encodeName.
 * WriteNewFile writes an exclusive hidden temporary in the target's folder, syncs it, then renames
 * it over the target, so the name holds either the old file or the whole new one. SyncPath lets a
 * caller then sync the folder so that the rename is on the disk.
 */
#include "shell/FileWrite.h"

#include "shell/FailureText.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Read from the process status: setting the umask to learn it would change it for a moment
// for every other thread too.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            // The line reads like "Umask:\t0022"; what follows the six-character label is trimmed
            // and parsed as octal.
            if (line.startsWith("Umask:")) return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    // Without a readable status file the usual 0022 is assumed, which gives new files 0644.
    return 0022;
}
} // namespace

bool CreatePrivateFile(const QString& path) {
    // O_EXCL with O_NOFOLLOW fails on any existing name, a symbolic link included, so nothing
    // already there is opened or reused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

QString WriteNewFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    // A new name of the folder's own, made exclusively: nothing there is written through.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open()) return LastWriteFailureText(path);
    const int fd = int(file.handle());
    // QTemporaryFile creates the file 0600; fchmod widens it to 0666 minus the umask (umask 0022
    // gives 0644), and fsync comes before the rename so a crash cannot leave the name on an
    // unwritten file.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fchmod(fd, 0666 & ~currentUmask()) != 0 ||
        ::fsync(fd) != 0)
        return LastWriteFailureText(path);
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return LastWriteFailureText(path);
    // Auto-removal is turned off only after the rename succeeds; on every earlier return the
    // temporary is deleted when file goes out of scope.
    file.setAutoRemove(false);
    return QString();
}

bool SyncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool RenameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString FirstFreeName(const QString& base) {
    QString name = base;
    // A dangling symbolic link makes exists() false, so isSymLink() is checked too; with base and
    // base.1 taken, base.2 is returned.
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('.') + QString::number(n);
    return name;
}
