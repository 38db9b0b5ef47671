#pragma once
// Snapshots: checked copies of the library, taken while it is in use, kept in a folder of their
// own as Pic-YYYYMMDD-HHMMSS.mdb with the library's key. A copy gets that name only once it has
// passed its check, so a file with a snapshot's name is a snapshot that can be restored.

#include "store/DbConnection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

inline constexpr int DefaultSnapshotKeep = 3;

// The snapshot folder: SNAPDIR of the library's settings, else snapshots/ beside the library.
QString SnapshotFolder(DbConnection& conn, const QString& libraryDir);
// How many snapshots are kept (SNAPKEEP, 3 when unset; 0: no automatic snapshots).
int SnapshotKeep(DbConnection& conn);

struct SnapshotInfo {
    QString path;
    QDateTime taken;
    qint64 size = 0;
    qint64 pictures = -1;   // -1: not read
    qint64 categories = -1;
    bool sound = false;     // opened with the key and passed the engine's check
    QString problem;        // why it is not sound
};

// The snapshots in `folder`, newest first; each opened with `key` and checked when `check`.
QList<SnapshotInfo> ListSnapshots(const QString& folder, const DbKey& key, bool check);
SnapshotInfo CheckSnapshot(const QString& path, const DbKey& key);
// The newest snapshot that passes its check; an empty path when there is none.
SnapshotInfo NewestSoundSnapshot(const QString& folder, const DbKey& key);

struct SnapshotResult {
    QString path;           // the new snapshot
    QStringList removed;    // older snapshots deleted beyond the number kept
    QString error;          // why no snapshot was made (nothing carries a snapshot's name then)
};

// (pages copied, pages in all); false stops the copy.
using SnapshotProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies the library at `libraryPath` (keyed with `key`) into `folder` a chunk at a time, each
// under a read lock, so that other connections wait at most a chunk; checks the copy,
// makes it private, syncs it and only then gives it its name. Afterwards the oldest snapshots
// beyond `keep` (when above 0) are deleted.
SnapshotResult TakeSnapshot(const QString& libraryPath, const DbKey& key, const QString& folder, int keep,
                            const SnapshotProgress& progress = {});

// Whether the library changed since the newest snapshot and that one is older than a day (or
// there is none): the window takes one when it closes.
bool SnapshotDue(const QString& libraryPath, const QString& folder);

struct RestoreResult {
    QString keptAs; // the library as it was, when there was one
    QString error;
};

// Puts a copy of `snapshot` in the library's place after checking it with `key`; the library as
// it was is kept as Pic.mdb.before-restore (.1, .2, ... when taken). The snapshot stays.
RestoreResult RestoreSnapshot(const QString& snapshot, const QString& libraryDir, const DbKey& key);
