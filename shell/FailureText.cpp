/*
 * Turns a failed library statement's SQLite result code, or a failed write's errno, into one
 * sentence that names the path with native separators. The common causes share the disk-full and
 * cannot-write texts through diskFull and cannotWrite, and any other cause appends the engine's
 * message or strerror's text.
 */
#include "shell/FailureText.h"

#include "store/DbError.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace {
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString diskFull(const QString& path) {
    return QStringLiteral("磁盘已满，“%1”无法写入").arg(shown(path));
}

QString cannotWrite(const QString& path) {
    return QStringLiteral("“%1”无法写入：没有写入权限或位置不存在").arg(shown(path));
}
} // namespace

QString LibraryFailureText(const DbError& error, const QString& libraryPath) {
    // Masking with 0xff reduces an extended result code to its primary code, so
    // SQLITE_BUSY_SNAPSHOT (517, that is 5 | 2 << 8) lands on the SQLITE_BUSY case.
    switch (error.code & 0xff) {
    case SQLITE_FULL:
        return diskFull(libraryPath);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("图片库“%1”正被另一个程序使用，请稍后再试").arg(shown(libraryPath));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("图片库“%1”已损坏，可用“压缩修复”找回完好的图片").arg(shown(libraryPath));
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return cannotWrite(libraryPath);
    default:
        return QStringLiteral("图片库“%1”出错：%2").arg(shown(libraryPath), error.message);
    }
}

QString FileWriteFailureText(const QString& path, int osError) {
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
        return diskFull(path);
    case EACCES:
    case EPERM:
    case EROFS:
    // A missing folder or a path component that is not a folder is reported with the cannot-write
    // text as well.
    case ENOENT:
    case ENOTDIR:
        return cannotWrite(path);
    default:
        return QStringLiteral("“%1”无法写入：%2")
            .arg(shown(path), QString::fromLocal8Bit(std::strerror(osError)));
    }
}

// errno is read as the argument is built, so this must be called before anything else that may set
// errno runs after the failing call.
QString LastWriteFailureText(const QString& path) {
    return FileWriteFailureText(path, errno);
}

QString PictureReadFailureText(const QString& name) {
    return QStringLiteral("图片“%1”无法读取：数据不完整或已损坏").arg(name);
}
