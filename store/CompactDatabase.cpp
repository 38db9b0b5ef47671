#include "store/CompactDatabase.h"

#include "shell/FileWrite.h"
#include "shell/UnitGlobal.h"
#include "store/DbQuery.h"
#include "store/LibraryKey.h"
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
void checkCopy(const QString& copyPath, const DbKey& key, const RowCounts& expected) {
    DbConnection copy;
    OpenLibraryFile(copy, copyPath, key);
    DbQuery check(copy, QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.text(0) != QLatin1String("ok") || check.next())
        throw DbError(0, QStringLiteral("the compacted copy is damaged"));
    if (countRows(copy) != expected)
        throw DbError(0, QStringLiteral("the compacted copy does not hold every row"));
}

void exportCopy(DbConnection& conn, const QString& temp, const DbKey& key) {
    // The connection may not create files, so ATTACH gets an empty one, which is an empty database.
    if (!CreatePrivateFile(temp)) throw DbError(0, QStringLiteral("cannot create %1").arg(temp));
    conn.attach(temp, QStringLiteral("compacted"), key);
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

// Writes the copy whole or not at all, synced and private, so that a crash or a full disk never
// leaves a half-written copy that could pass for a backup. `read` hands out the source in chunks, an empty
// one at its end; false when it cannot be read.
bool copyFileSynced(const std::function<bool(QByteArray&)>& read, const QString& to) {
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(PrivateFileMode)) return false;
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
    if (!locked.isOpen()) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) return false;
        return copyFileSynced(
            [&](QByteArray& chunk) {
                chunk = in.read(ChunkBytes);
                return in.error() == QFileDevice::NoError;
            },
            to);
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
        to);
}

// A run that was killed leaves its copies (the compacted one, the library as it was, perhaps a
// half-written one of QSaveFile's "Pic.mdb.copy.XXXXXX"), each as large as the library. They
// go before the next run; the library was untouched while they existed.
void removeLeftovers(const QString& source) {
    const QFileInfo info(source);
    QDir dir = info.absoluteDir();
    QFile::remove(source + QStringLiteral(".compact"));
    QFile::remove(source + QStringLiteral(".copy"));
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".copy.??????")}, QDir::Files))
        dir.remove(name);
}

// A file cut short may still open, its missing end read as empty pages: only its length, a
// whole number of the pages its header names, tells.
bool isWhole(DbConnection& conn, const QString& path) {
    DbQuery pages(conn, QStringLiteral("PRAGMA page_count"));
    return pages.next() && pages.integer(0) * 4096 == QFileInfo(path).size();
}

bool isDamage(const DbError& error) {
    const int primary = error.code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Whether the engine's own check finds the open library sound. sqlcipher_export reports every
// failure alike; this tells damaged pages from a failing copy (a full disk).
bool isSound(DbConnection& conn) {
    try {
        DbQuery check(conn, QStringLiteral("PRAGMA quick_check"));
        return check.next() && check.text(0) == QLatin1String("ok") && !check.next();
    } catch (const DbError& e) {
        if (isDamage(e)) return false;
        throw;
    }
}

// Rebuilds the library from the rows on the intact pages of `copy` (the damaged file as it was)
// into temp and fills the report's repair fields.
void salvageInto(const QString& copy, const QString& temp, const DbKey& key, CompactReport& report) {
    QFile::remove(temp);
    const SalvageResult salvage = SalvageLibrary(copy, temp, key.password, key.kdfIter, Global->PicKey);
    QFile::setPermissions(temp, PrivateFileMode);
    report.repaired = true;
    report.pictures = salvage.pictures;
    report.lostPictures = salvage.pictures - salvage.salvagedPictures;
    report.damagedPictures = salvage.damagedPictures;
    report.highestPictureId = salvage.highestPictureId;
    report.lostOtherRows = salvage.lostCategories;
    report.resetSettings = salvage.resetSettings;
    report.refiledPictures = salvage.refiledPictures;
}

// The first free name for a damaged copy, so that no earlier one is ever replaced.
QString damagedCopyName(const QString& source) {
    const QString base = source + QStringLiteral(".damaged");
    QString name = base;
    for (int n = 1; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('.') + QString::number(n);
    return name;
}

// A library kept behind a symbolic link stays there: the work happens beside the file it names,
// and the link keeps naming it.
QString libraryTarget(const QString& libraryDir) {
    const QString link = LibraryFile(libraryDir);
    const QFileInfo info(link);
    if (!info.isSymLink()) return link;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? link : target;
}

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Synced and renamed over the library, so that a crash leaves the old file or the whole new one.
// A connection that still holds the old file is refused its next write ("readonly database"), so
// nothing it writes afterwards is lost unseen.
void renameOver(const QString& libraryPath, const QString& copyPath) {
    // The library keeps its own mode (a private one stays private).
    if (!QFile::setPermissions(copyPath, QFile::permissions(libraryPath)))
        throw DbError(0, QStringLiteral("cannot set the mode of %1").arg(copyPath));
    if (!syncPath(copyPath, false)) throw DbError(0, QStringLiteral("cannot sync %1").arg(copyPath));
    if (!renameFile(copyPath, libraryPath))
        throw DbError(0, QStringLiteral("cannot replace %1").arg(libraryPath));
    syncPath(QFileInfo(libraryPath).absolutePath(), true);
}
} // namespace

CompactReport CompactLibrary(const QString& libraryDir, const DbKey& key,
                             const std::function<void()>& beforeReplace) {
    CompactReport report;
    const QString source = libraryTarget(libraryDir);
    const QString backup = source + QStringLiteral(".bak");
    // Beside the library, so that putting a file in place is one rename on the same file system.
    const QString temp = source + QStringLiteral(".compact");
    // The library as it was: it becomes the backup when it proves sound, the damaged copy if not.
    const QString copy = source + QStringLiteral(".copy");
    removeLeftovers(source);
    if (QFileInfo::exists(backup)) report.backupPath = backup;
    if (!QFileInfo(source).isFile()) {
        report.result = CompactCopyFailed;
        report.error = QStringLiteral("%1 does not exist").arg(source);
        return report;
    }

    // Opened before the copy is taken: the open rolls back a journal left by a crash, so the
    // copy is a consistent file. A file the engine calls damaged is rebuilt from its pages.
    DbConnection conn;
    bool damaged = false;
    try {
        OpenLibraryFile(conn, source, key);
    } catch (const DbError& e) {
        if (!isDamage(e)) {
            report.error = e.message;
            return report;
        }
        damaged = true;
    }
    // Other processes may have the library open. From the copy until the new file has replaced
    // the library they cannot write (they wait, or report the library busy), so that nothing they
    // commit is missing from the new file.
    DbConnection writers;
    if (conn.isOpen()) {
        try {
            OpenLibraryFile(writers, source, key);
            writers.begin();
        } catch (const DbError& e) {
            report.error = e.message;
            return report;
        }
    }
    if (!copyLibrarySynced(writers, source, copy)) {
        QFile::remove(copy);
        report.result = CompactCopyFailed;
        report.error = QStringLiteral("cannot copy %1 to %2").arg(source, copy);
        return report;
    }

    try {
        if (!damaged && !isWhole(conn, source)) damaged = true;
        if (!damaged) {
            try {
                const RowCounts counts = countRows(conn);
                exportCopy(conn, temp, key);
                checkCopy(temp, key, counts);
            } catch (const DbError&) {
                if (isSound(conn)) throw;
                damaged = true;
            }
        }
        conn.close();
        if (damaged) salvageInto(copy, temp, key, report);
    } catch (const DbError& e) {
        conn.close();
        QFile::remove(temp);
        QFile::remove(copy);
        report.repaired = false;
        report.error = e.message;
        return report;
    }
    // The file as it was is put under its name before the new one replaces it, so that a crash
    // in between leaves the library as it was and no copy that the next run would remove.
    const QString kept = damaged ? damagedCopyName(source) : backup;
    if (!renameFile(copy, kept)) {
        QFile::remove(temp);
        QFile::remove(copy);
        report.result = CompactCopyFailed;
        report.error = QStringLiteral("cannot rename %1 to %2").arg(copy, kept);
        return report;
    }
    (damaged ? report.damagedCopyPath : report.backupPath) = kept;
    if (beforeReplace) beforeReplace();
    try {
        renameOver(source, temp);
    } catch (const DbError& e) {
        QFile::remove(temp);
        report.result = CompactCopyFailed;
        report.error = e.message;
        return report;
    }
    report.result = CompactOk;
    return report;
}

CompactReport CompactLibrary(const QString& libraryDir) {
    return CompactLibrary(libraryDir, PlainLibraryKey());
}

int CompactDatabase(const QString& libraryDir, const DbKey& key) {
    return CompactLibrary(libraryDir, key).result;
}

int CompactDatabase(const QString& libraryDir) {
    return CompactLibrary(libraryDir).result;
}
