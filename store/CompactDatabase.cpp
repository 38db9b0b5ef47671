#include "store/CompactDatabase.h"

#include "shell/FileWrite.h"
#include "shell/UnitGlobal.h"
#include "store/DbQuery.h"
#include "store/LibraryCheck.h"
#include "store/LibraryKey.h"
#include "store/SalvageCopy.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>
#include <sqlite3.h>

namespace {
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

// A library kept behind a symbolic link stays there: the work happens beside the file it names,
// and the link keeps naming it.
QString libraryTarget(const QString& libraryDir) {
    const QString link = LibraryFile(libraryDir);
    const QFileInfo info(link);
    if (!info.isSymLink()) return link;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? link : target;
}

// Synced and renamed over the library, so that a crash leaves the old file or the whole new one.
// A connection that still holds the old file is refused its next write ("readonly database"), so
// nothing it writes afterwards is lost unseen.
void renameOver(const QString& libraryPath, const QString& copyPath) {
    // The library keeps its own mode (a private one stays private).
    if (!QFile::setPermissions(copyPath, QFile::permissions(libraryPath)))
        throw DbError(0, QStringLiteral("cannot set the mode of %1").arg(copyPath));
    if (!SyncPath(copyPath, false)) throw DbError(0, QStringLiteral("cannot sync %1").arg(copyPath));
    if (!RenameFile(copyPath, libraryPath))
        throw DbError(0, QStringLiteral("cannot replace %1").arg(libraryPath));
    SyncPath(QFileInfo(libraryPath).absolutePath(), true);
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
        if (!IsDamageError(e)) {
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
        if (!damaged && !IsWholeLibraryFile(conn, source)) damaged = true;
        if (!damaged) {
            try {
                const RowCounts counts = CountLibraryRows(conn);
                exportCopy(conn, temp, key);
                CheckLibraryCopy(temp, key, counts, QStringLiteral("the compacted copy"));
            } catch (const DbError&) {
                if (IsLibrarySound(conn)) throw;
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
    const QString kept = damaged ? FirstFreeName(source + QStringLiteral(".damaged")) : backup;
    if (!RenameFile(copy, kept)) {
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
