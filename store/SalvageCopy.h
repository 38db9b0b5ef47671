#pragma once
// Copying a damaged library into a new file, row by row where whole tables cannot be read.
// SQLCipher opens a damaged file and fails only on the rows whose pages are damaged, so every
// other row can still be taken over.

#include "store/DbConnection.h"

#include <QMap>
#include <QString>

struct SalvageResult {
    QMap<QString, qint64> copied; // rows written per table
    QMap<QString, qint64> lost;   // rows known to exist that could not be read, per table
};

// Whether an engine error means damaged pages of the file being read (as opposed to a full disk
// or another failure of the file being written).
bool IsDamageError(const DbError& error);

// Makes `target` (which must not exist) with the schema of the open `source` and the same key,
// then copies every readable row of every table, keeping rowids and the AUTOINCREMENT counters,
// so that IDs of lost rows are never given again. Any failure other than damaged source pages
// throws DbError; the caller removes the target then.
SalvageResult SalvageCopy(DbConnection& source, const QString& target, const QString& password);
