#include "store/LibrarySnapshot.h"

#include "shell/FileWrite.h"
#include "store/DbQuery.h"
#include "store/LibraryCheck.h"
#include "store/Schema.h"
#include "store/SettingsTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// What another connection may have to wait for: one chunk of the copy, read under a read lock,
// 16 MB (a few milliseconds from the page cache, well under the 5 s other connections wait). Each
// time a commit starts the copy over, the chunk doubles, up to 256 MB, so that a library written to
// all the time is still copied between two of its commits.
constexpr qint64 ChunkBytes = 16 << 20;
constexpr qint64 MaxChunkBytes = 256 << 20;
const QString TempPattern = QStringLiteral(".snapshot-XXXXXX.partial");

const QRegularExpression& snapshotName() {
    static const QRegularExpression re(QStringLiteral("^Pic-(\\d{8}-\\d{6})(?:-(\\d+))?\\.mdb$"));
    return re;
}

struct NamedSnapshot {
    QString path;
    QDateTime taken;
    int sequence = 0; // two taken within one second: the later one gets -1, -2, ...
};

QList<NamedSnapshot> namedSnapshots(const QString& folder) {
    QList<NamedSnapshot> found;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("Pic-*.mdb")}, QDir::Files)) {
        const QRegularExpressionMatch m = snapshotName().match(file.fileName());
        if (!m.hasMatch()) continue;
        const QDateTime taken = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (taken.isValid()) found.append({file.filePath(), taken, m.captured(2).toInt()});
    }
    std::sort(found.begin(), found.end(), [](const NamedSnapshot& a, const NamedSnapshot& b) {
        return a.taken != b.taken ? a.taken > b.taken : a.sequence > b.sequence;
    });
    return found;
}

// A copy cut short by a crash leaves its temporary behind; one whose maker still runs holds a
// lock on it and stays.
void removeAbandonedCopies(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".snapshot-*.partial")}, QDir::Files | QDir::Hidden)) {
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) dir.remove(name);
        ::close(fd);
    }
}

QString describeFailure(int rc, const QString& folder) {
    if (rc == SQLITE_FULL) return QStringLiteral("the disk of %1 is full").arg(folder);
    return QStringLiteral("cannot write the snapshot in %1: %2").arg(folder, QString::fromUtf8(sqlite3_errstr(rc)));
}

qint64 pragmaValue(DbConnection& conn, const QString& pragma) {
    DbQuery query(conn, QStringLiteral("PRAGMA %1").arg(pragma));
    return query.next() ? query.integer(0) : 0;
}

// 0, or the errno of the write that failed (a full disk first gives a short write, then ENOSPC).
int writeAt(int fd, const QByteArray& bytes, qint64 at) {
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), at + done);
        if (n < 0 && errno != EINTR) return errno;
        if (n == 0) return EIO;
        if (n > 0) done += n;
    }
    return 0;
}

// The copy is written behind: each chunk goes to the disk while the next one is read and leaves the
// file cache once it is there, and so does what the check has read back. A snapshot as large as the
// library then needs a few chunks of memory instead of pushing the library and its pictures out of
// the cache (and of asking the system for gigabytes of fresh pages), and the check reads the copy
// as the disk holds it. A failed write-back shows in the final sync.
class WriteBehind {
public:
    explicit WriteBehind(int fd) : fd_(fd) {}
    void written(qint64 at, qint64 length) {
        ::sync_file_range(fd_, at, length, SYNC_FILE_RANGE_WRITE);
        if (length_ > 0) {
            ::sync_file_range(fd_, at_, length_,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(fd_, at_, length_, POSIX_FADV_DONTNEED);
        }
        at_ = at;
        length_ = length;
    }

private:
    const int fd_;
    qint64 at_ = 0;
    qint64 length_ = 0;
};

// The check of the copy runs on a thread of its own while this one drops what it has read.
void checkReadingBehind(const QString& path, int fd, const DbKey& key, const RowCounts& counts) {
    auto checked = std::async(std::launch::async,
                              [&] { CheckLibraryCopy(path, key, counts, QStringLiteral("the snapshot")); });
    while (checked.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    checked.get();
}

// The file's bytes as they are, read through the engine's own descriptor (another descriptor of
// the library opened and closed here would drop this process's locks on it) a chunk at a time,
// each chunk under a read transaction, so writers wait for one chunk at most. A commit by another
// connection between two chunks starts the copy over. The last chunk's transaction also counts the
// rows, so the counts are those of the state the copy holds. The copy keeps the library's salt,
// and so its key.
QString copyLibrary(DbConnection& source, int target, const QString& folder, RowCounts& counts,
                    const SnapshotProgress& progress) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(source.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return QStringLiteral("cannot read the library");
    QByteArray chunk;
    WriteBehind behind(target);
    qint64 version = -1;
    qint64 step = ChunkBytes;
    for (qint64 at = 0;;) {
        source.exec(QStringLiteral("BEGIN DEFERRED"));
        // The first read of the transaction takes the read lock.
        const qint64 size = pragmaValue(source, QStringLiteral("page_count")) * 4096;
        const qint64 now = pragmaValue(source, QStringLiteral("data_version"));
        if (now != version) {
            if (version != -1) step = qMin(step * 2, MaxChunkBytes);
            version = now;
            at = 0;
        }
        const bool last = at + step >= size;
        if (last) counts = CountLibraryRows(source);
        chunk.resize(qMin(step, size - at));
        const int rc = chunk.isEmpty() ? SQLITE_OK
                                       : file->pMethods->xRead(file, chunk.data(), int(chunk.size()), at);
        source.exec(QStringLiteral("COMMIT"));
        if (rc != SQLITE_OK) return QStringLiteral("cannot read the library");
        if (const int error = writeAt(target, chunk, at))
            return describeFailure(error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR, folder);
        behind.written(at, chunk.size());
        at += chunk.size();
        if (last) return ::ftruncate(target, size) == 0 ? QString() : describeFailure(SQLITE_IOERR, folder);
        if (progress && !progress(at / 4096, size / 4096)) return QStringLiteral("the snapshot was stopped");
    }
}

// Named after the time it was finished, never over another file, and after every snapshot of the
// same second still there, so that the order of the names stays the order they were taken in.
QString nameSnapshot(const QString& temp, const QString& folder) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int sequence = 0;
    for (const NamedSnapshot& named : namedSnapshots(folder))
        if (named.taken.toString(QStringLiteral("yyyyMMdd-HHmmss")) == stamp) sequence = qMax(sequence, named.sequence + 1);
    for (int tries = 0; tries < 1000; ++tries, ++sequence) {
        const QString name = QDir(folder).filePath(
            QStringLiteral("Pic-%1%2.mdb").arg(stamp, sequence ? QStringLiteral("-%1").arg(sequence) : QString()));
        if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(name).constData()) == 0) return name;
        if (errno != EEXIST) return QString();
    }
    return QString();
}
} // namespace

QString SnapshotFolder(DbConnection& conn, const QString& libraryDir) {
    const QString chosen = ReadSetting(conn, QStringLiteral("SNAPDIR")).value_or(QString()).trimmed();
    return chosen.isEmpty() ? QDir(libraryDir).filePath(QStringLiteral("snapshots")) : chosen;
}

int SnapshotKeep(DbConnection& conn) {
    bool ok = false;
    const int keep = ReadSetting(conn, QStringLiteral("SNAPKEEP")).value_or(QString()).trimmed().toInt(&ok);
    return ok && keep >= 0 ? keep : DefaultSnapshotKeep;
}

SnapshotInfo CheckSnapshot(const QString& path, const DbKey& key) {
    SnapshotInfo info;
    info.path = path;
    info.size = QFileInfo(path).size();
    const QRegularExpressionMatch m = snapshotName().match(QFileInfo(path).fileName());
    if (m.hasMatch()) info.taken = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    try {
        DbConnection conn;
        OpenLibraryFile(conn, path, key);
        if (!IsWholeLibraryFile(conn, path) || !IsLibrarySound(conn)) {
            info.problem = QStringLiteral("damaged");
            return info;
        }
        DbQuery pictures(conn, QStringLiteral("SELECT count(*) FROM Pic"));
        info.pictures = pictures.next() ? pictures.integer(0) : 0;
        DbQuery categories(conn, QStringLiteral("SELECT count(*) FROM sType"));
        info.categories = categories.next() ? categories.integer(0) : 0;
        info.sound = true;
    } catch (const DbError& e) {
        info.problem = e.message;
    }
    return info;
}

QList<SnapshotInfo> ListSnapshots(const QString& folder, const DbKey& key, bool check) {
    QList<SnapshotInfo> list;
    for (const NamedSnapshot& named : namedSnapshots(folder)) {
        if (check) {
            list << CheckSnapshot(named.path, key);
            continue;
        }
        SnapshotInfo info;
        info.path = named.path;
        info.taken = named.taken;
        info.size = QFileInfo(named.path).size();
        list << info;
    }
    return list;
}

SnapshotInfo NewestSoundSnapshot(const QString& folder, const DbKey& key) {
    for (const NamedSnapshot& named : namedSnapshots(folder)) {
        SnapshotInfo info = CheckSnapshot(named.path, key);
        if (info.sound) return info;
    }
    return {};
}

SnapshotResult TakeSnapshot(const QString& libraryPath, const DbKey& key, const QString& folder, int keep,
                            const SnapshotProgress& progress) {
    SnapshotResult result;
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder) || (made && !QFile::setPermissions(folder, PrivateFileMode | QFile::ExeOwner))) {
        result.error = QStringLiteral("cannot make the snapshot folder %1").arg(folder);
        return result;
    }
    removeAbandonedCopies(folder);
    // Private from its first byte, and locked while it is being written.
    QTemporaryFile temp(QDir(folder).filePath(TempPattern));
    if (!temp.open() || ::flock(temp.handle(), LOCK_EX | LOCK_NB) != 0) {
        result.error = QStringLiteral("cannot write in the snapshot folder %1").arg(folder);
        return result;
    }
    try {
        DbConnection source;
        OpenLibraryFile(source, libraryPath, key);
        RowCounts counts;
        result.error = copyLibrary(source, temp.handle(), folder, counts, progress);
        if (!result.error.isEmpty()) return result;
        source.close();
        checkReadingBehind(temp.fileName(), temp.handle(), key, counts);
    } catch (const DbError& e) {
        result.error = (e.code & 0xff) == SQLITE_FULL ? describeFailure(SQLITE_FULL, folder) : e.message;
        return result;
    }
    if (!SyncPath(temp.fileName(), false)) {
        result.error = describeFailure(SQLITE_IOERR, folder);
        return result;
    }
    result.path = nameSnapshot(temp.fileName(), folder);
    if (result.path.isEmpty()) {
        result.error = QStringLiteral("cannot name the snapshot in %1").arg(folder);
        return result;
    }
    SyncPath(folder, true);
    // Only now, with the new one in place, do the oldest go.
    if (keep > 0) {
        const QList<NamedSnapshot> all = namedSnapshots(folder);
        for (qsizetype i = keep; i < all.size(); ++i)
            if (QFile::remove(all[i].path)) result.removed << all[i].path;
    }
    return result;
}

bool SnapshotDue(const QString& libraryPath, const QString& folder) {
    const QList<NamedSnapshot> all = namedSnapshots(folder);
    if (all.isEmpty()) return true;
    const QDateTime newest = all.first().taken;
    return QFileInfo(libraryPath).lastModified() > newest && newest.secsTo(QDateTime::currentDateTime()) > 24 * 3600;
}

RestoreResult RestoreSnapshot(const QString& snapshot, const QString& libraryDir, const DbKey& key) {
    RestoreResult result;
    const SnapshotInfo info = CheckSnapshot(snapshot, key);
    if (!info.sound) {
        result.error = QStringLiteral("%1 does not pass its check: %2").arg(snapshot, info.problem);
        return result;
    }
    const QString library = LibraryFile(libraryDir);
    // Copied beside the library first, so that putting it in place is one rename.
    const QString temp = library + QStringLiteral(".restore");
    QFile::remove(temp);
    if (!QFile::copy(snapshot, temp) || !QFile::setPermissions(temp, PrivateFileMode) || !SyncPath(temp, false)) {
        QFile::remove(temp);
        result.error = QStringLiteral("cannot copy %1 beside the library").arg(snapshot);
        return result;
    }
    if (QFileInfo::exists(library)) {
        result.keptAs = FirstFreeName(library + QStringLiteral(".before-restore"));
        if (::link(QFile::encodeName(library).constData(), QFile::encodeName(result.keptAs).constData()) != 0) {
            QFile::remove(temp);
            result.error = QStringLiteral("cannot keep %1 as %2").arg(library, result.keptAs);
            result.keptAs.clear();
            return result;
        }
        // A journal left by a crash belongs to the old file: it goes with it, never onto the new one.
        const QString journal = library + QStringLiteral("-journal");
        if (QFileInfo::exists(journal)) RenameFile(journal, result.keptAs + QStringLiteral("-journal"));
    }
    if (!RenameFile(temp, library)) {
        QFile::remove(temp);
        result.error = QStringLiteral("cannot put the snapshot in place of %1").arg(library);
        return result;
    }
    SyncPath(libraryDir, true);
    return result;
}
