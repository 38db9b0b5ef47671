#pragma once
// Compaction of the library file. The caller closes the connection first.

#include <QString>

enum CompactResult {
    CompactOk = 0,        // the compacted copy has replaced Pic.mdb
    CompactCopyFailed = 1, // the backup copy or the copy back failed; Pic.mdb is unchanged
    CompactFailed = 2,     // the engine could not write a compacted copy
};

// Copies DIR/Pic.mdb to DIR/Pic.mdb.bak, writes a compacted copy with the same key into a
// temporary file, checks it, and puts it in place of Pic.mdb only when it is complete.
int CompactDatabase(const QString& libraryDir);
