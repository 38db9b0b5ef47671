#pragma once
// Whether a library file is sound: the engine's own check, whole pages, and the rows it holds.
// Compaction checks its copy with these before it replaces the library, snapshots before they get
// their name, restores before they take the library's place.

#include "store/DbConnection.h"

#include <QMap>
#include <QString>

// Rows of every table of the library, by table name.
using RowCounts = QMap<QString, qint64>;
RowCounts CountLibraryRows(DbConnection& conn);

// Whether an engine failure means damage (a damaged page, or a first page no key reads).
bool IsDamageError(const DbError& error);

// Whether the engine's own check finds the open library sound; failures other than damage (a full
// disk, a lock) throw.
bool IsLibrarySound(DbConnection& conn);

// A file cut short may still open, its missing end read as empty pages: only its length, a whole
// number of the pages its header names, tells.
bool IsWholeLibraryFile(DbConnection& conn, const QString& path);

// The copy at `path` must open with the key, be whole, pass the engine's check and hold `expected`
// rows; throws DbError naming `what` ("the compacted copy") otherwise.
void CheckLibraryCopy(const QString& path, const DbKey& key, const RowCounts& expected, const QString& what);

// Whether a file the engine refuses with `key` is damaged rather than keyed otherwise: its salt
// (the first 16 bytes) is gone, or its second page still deciphers with the key.
bool IsDamagedUnderKey(const QString& path, const DbKey& key);
