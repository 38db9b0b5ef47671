#pragma once
// Compaction and repair of the library file. The caller closes the connection first.

#include "store/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

enum CompactResult {
    CompactOk = 0,         // the compacted copy has replaced Pic.mdb
    CompactCopyFailed = 1, // the backup copy or the copy back failed; Pic.mdb is unchanged
    CompactFailed = 2,     // no complete copy could be written; Pic.mdb is unchanged
};

struct CompactReport {
    int result = CompactFailed;
    bool repaired = false;         // the file was damaged; its rows were read from its intact pages
    qint64 pictures = 0;           // picture rows the damaged file shows signs of
    qint64 lostPictures = 0;       // of these, rows that could not be read
    QList<qint64> damagedPictures; // kept, but the picture or thumbnail no longer decodes
    qint64 highestPictureId = 0;   // the highest picture ID the damaged file ever gave
    qint64 lostOtherRows = 0;      // category rows lost
    QStringList resetSettings;     // settings back at their first values, their rows lost
    qint64 refiledPictures = 0;    // filed under the top category, theirs being lost
    QString backupPath;            // the last good copy, when there is one
    QString damagedCopyPath;       // the damaged file as it was, kept under its own name
    QString error;                 // why it failed
};

// Compacts DIR/Pic.mdb (or the file it links to) into a copy with the same key, checks it, and
// renames it over the library only when it is complete; the file as it was becomes
// Pic.mdb.bak. A damaged library is rebuilt from the rows on its intact pages instead, and the
// damaged file is kept as Pic.mdb.damaged (or .damaged.N): a good backup is never replaced by a
// damaged file. A run that is killed or fails leaves Pic.mdb and every backup as they were.
// `key` is the key of the library (by default the database password of Global); the new file
// keeps it. `beforeReplace`, when given, runs once the checked copy is ready and other writers are
// still shut out, right before it takes the library's place: the moment a concurrent write must
// not slip through.
CompactReport CompactLibrary(const QString& libraryDir, const DbKey& key,
                             const std::function<void()>& beforeReplace = {});
CompactReport CompactLibrary(const QString& libraryDir);
// The result code of CompactLibrary.
int CompactDatabase(const QString& libraryDir, const DbKey& key);
int CompactDatabase(const QString& libraryDir);
