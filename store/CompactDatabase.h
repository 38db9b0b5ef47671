#pragma once
// Compaction and repair of the library file. The caller closes the connection first.

#include <QString>

enum CompactResult {
    CompactOk = 0,         // the compacted copy has replaced Pic.mdb
    CompactCopyFailed = 1, // the backup copy or the copy back failed; Pic.mdb is unchanged
    CompactFailed = 2,     // no complete copy could be written; Pic.mdb is unchanged
};

struct CompactReport {
    int result = CompactFailed;
    bool repaired = false;    // the file was damaged and its readable rows were copied one by one
    qint64 lostPictures = 0;  // Pic rows known to exist that could not be read
    qint64 lostOtherRows = 0; // category and settings rows likewise
    QString error;            // why it failed
};

// Copies DIR/Pic.mdb to DIR/Pic.mdb.bak, writes a compacted copy with the same key beside it
// (every readable row when the file is damaged), checks it, and renames it over Pic.mdb only when
// it is complete. A run that is killed or fails leaves Pic.mdb as it was.
CompactReport CompactLibrary(const QString& libraryDir);
// The result code of CompactLibrary.
int CompactDatabase(const QString& libraryDir);
