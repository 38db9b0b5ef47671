#include "store/CompactDatabase.h"

#include "store/DbQuery.h"
#include "store/SalvageCopy.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {
using RowCounts = QMap<QString, qint64>;

RowCounts countRows(DbConnection& conn) {
    QStringList tables;
    {
        DbQuery query(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                           " AND substr(name, 1, 7) <> 'sqlite_'"));
        while (query.next())
            tables << query.text(0);
    }
    RowCounts counts;
    for (const QString& table : tables) {
        // The table's own pages are counted, not an index that might be damaged or stale.
        DbQuery query(conn, QStringLiteral("SELECT count(*) FROM \"%1\" NOT INDEXED")
                                .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        query.next();
        counts[table] = query.integer(0);
    }
    return counts;
}

// The copy must open with the key, pass the engine's own check and hold the rows it was meant
// to; only then may it replace the library.
void checkCopy(const QString& copyPath, const RowCounts& expected) {
    DbConnection copy;
    OpenLibraryFile(copy, copyPath);
    DbQuery check(copy, QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.text(0) != QLatin1String("ok") || check.next())
        throw DbError(0, QStringLiteral("the compacted copy is damaged"));
    if (countRows(copy) != expected)
        throw DbError(0, QStringLiteral("the compacted copy does not hold every row"));
}

void exportCopy(DbConnection& conn, const QString& temp, const QString& password) {
    // The connection may not create files, so ATTACH gets an empty one, which is an empty database.
    if (!QFile(temp).open(QIODevice::WriteOnly))
        throw DbError(0, QStringLiteral("cannot create %1").arg(temp));
    conn.exec(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {temp, password});
    try {
        conn.exec(QStringLiteral("PRAGMA compacted.cipher_page_size = 4096"));
        // The copy is synced as a whole before it is used; a journal of its own would only cost.
        conn.exec(QStringLiteral("PRAGMA compacted.journal_mode = MEMORY"));
        conn.exec(QStringLiteral("PRAGMA compacted.synchronous = OFF"));
        conn.exec(QStringLiteral("SELECT sqlcipher_export('compacted')"));
        conn.exec(QStringLiteral("DETACH DATABASE compacted"));
    } catch (...) {
        try {
            conn.exec(QStringLiteral("DETACH DATABASE compacted"));
        } catch (const DbError&) {
            // Removed by the caller anyway.
        }
        throw;
    }
}

bool syncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(), directory ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Replaces the backup whole or not at all, synced, so that a crash or a full disk never leaves a
// half-written backup in place of a good one. `read` hands out the source in chunks, an empty
// one at its end; false when it cannot be read.
bool copyFileSynced(const std::function<bool(QByteArray&)>& read, const QString& to,
                    QFile::Permissions permissions) {
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(permissions)) return false;
    QByteArray chunk;
    do {
        if (!read(chunk) || out.write(chunk) != chunk.size()) return false;
    } while (!chunk.isEmpty());
    return out.commit();
}

// The library read through the engine's own descriptor while `locked` holds it: opening and
// closing another descriptor of the file would drop every lock this process has on it, as POSIX
// locks belong to the process, not to a descriptor.
bool copyLibrarySynced(DbConnection& locked, const QString& source, const QString& to) {
    constexpr qint64 ChunkBytes = 1 << 20;
    // A private library gets a private backup.
    const QFile::Permissions permissions = QFile::permissions(source);
    if (!locked.isOpen()) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) return false;
        return copyFileSynced(
            [&](QByteArray& chunk) {
                chunk = in.read(ChunkBytes);
                return in.error() == QFileDevice::NoError;
            },
            to, permissions);
    }
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(locked.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    qint64 at = 0;
    return copyFileSynced(
        [&](QByteArray& chunk) {
            chunk.resize(qMin(ChunkBytes, qint64(size) - at));
            if (!chunk.isEmpty() &&
                file->pMethods->xRead(file, chunk.data(), int(chunk.size()), at) != SQLITE_OK)
                return false;
            at += chunk.size();
            return true;
        },
        to, permissions);
}

// A file the engine calls damaged (most often one cut short) is opened for repair instead, so
// that the rows it still holds are salvaged. A wrong key or a foreign file fail as before.
void openLibraryOrRepair(DbConnection& conn, const QString& source) {
    try {
        OpenLibraryFile(conn, source);
    } catch (const DbError& e) {
        if ((e.code & 0xff) != SQLITE_CORRUPT) throw;
        try {
            conn.openForRepair(LibraryConnStr(source));
        } catch (const DbError&) {
            throw e;
        }
    }
}

// A run that was killed leaves its copy and perhaps a half-written backup (QSaveFile's
// "Pic.mdb.bak.XXXXXX"); each is as large as the library, so they go before the next run.
void removeLeftovers(const QString& source) {
    const QFileInfo info(source);
    QDir dir = info.absoluteDir();
    QFile::remove(source + QStringLiteral(".compact"));
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".bak.??????")}, QDir::Files))
        dir.remove(name);
}

// Writes the compacted copy of an open library to temp and checks it; fills the report's repair
// fields when the file was damaged.
void writeCheckedCopy(DbConnection& conn, const QString& temp, const QString& password,
                      CompactReport& report) {
    try {
        const RowCounts counts = countRows(conn);
        exportCopy(conn, temp, password);
        checkCopy(temp, counts);
        return;
    } catch (const DbError&) {
        // sqlcipher_export reports every failure alike. The salvage tells damaged pages of the
        // library from a failing copy (a full disk), and gives up on the latter.
    }
    QFile::remove(temp);
    const SalvageResult salvage = SalvageCopy(conn, temp, password);
    report.repaired = true;
    for (auto it = salvage.lost.begin(); it != salvage.lost.end(); ++it) {
        if (it.key().compare(QLatin1String("Pic"), Qt::CaseInsensitive) == 0)
            report.lostPictures += it.value();
        else
            report.lostOtherRows += it.value();
    }
    checkCopy(temp, salvage.copied);
}

// Synced and renamed over the library, so that a crash leaves the old file or the whole new one.
// A connection that still holds the old file is refused its next write ("readonly database"), so
// nothing it writes afterwards is lost unseen.
void renameOver(const QString& libraryPath, const QString& copyPath) {
    // The copy was made with the default mode; a library kept private stays private.
    if (!QFile::setPermissions(copyPath, QFile::permissions(libraryPath)))
        throw DbError(0, QStringLiteral("cannot set the mode of %1").arg(copyPath));
    if (!syncPath(copyPath, false)) throw DbError(0, QStringLiteral("cannot sync %1").arg(copyPath));
    if (std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(libraryPath).constData()) != 0)
        throw DbError(0, QStringLiteral("cannot replace %1").arg(libraryPath));
    syncPath(QFileInfo(libraryPath).absolutePath(), true);
}
} // namespace

CompactReport CompactLibrary(const QString& libraryDir) {
    CompactReport report;
    const QString source = LibraryFile(libraryDir);
    const QString backup = source + QStringLiteral(".bak");
    // Beside the library, so that putting the copy in place is one rename on the same file system.
    const QString temp = source + QStringLiteral(".compact");
    removeLeftovers(source);

    // Opened before the backup is taken: the open rolls back a journal left by a crash, so the
    // backup is a consistent file.
    DbConnection conn;
    try {
        openLibraryOrRepair(conn, source);
    } catch (const DbError& e) {
        report.error = e.message;
    }
    // Other processes may have the library open. From the backup until the copy has replaced the
    // library they cannot write (they wait, or report the library busy), so that nothing they
    // commit is missing from the copy.
    DbConnection writers;
    if (conn.isOpen()) {
        try {
            openLibraryOrRepair(writers, source);
            writers.begin();
        } catch (const DbError& e) {
            report.error = e.message;
            return report;
        }
    }
    if (!copyLibrarySynced(writers, source, backup)) {
        report.result = CompactCopyFailed;
        report.error = QStringLiteral("cannot copy %1 to %2").arg(source, backup);
        return report;
    }
    if (!conn.isOpen()) return report;

    try {
        const QString password = DbConnectionString::parse(LibraryConnStr(source)).password;
        writeCheckedCopy(conn, temp, password, report);
    } catch (const DbError& e) {
        conn.close();
        QFile::remove(temp);
        report = CompactReport{CompactFailed, false, 0, 0, e.message};
        return report;
    }
    conn.close();
    try {
        renameOver(source, temp);
    } catch (const DbError& e) {
        QFile::remove(temp);
        report = CompactReport{CompactCopyFailed, false, 0, 0, e.message};
        return report;
    }
    report.result = CompactOk;
    return report;
}

int CompactDatabase(const QString& libraryDir) {
    return CompactLibrary(libraryDir).result;
}
