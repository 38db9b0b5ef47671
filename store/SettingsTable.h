#pragma once
// Rows of TbSet: one text value per key, keys matched ignoring letter case.

#include "store/DbConnection.h"

#include <QString>
#include <QStringList>

#include <optional>

// The eight keys in the order they are loaded.
const QStringList& SettingKeys();

// The value of a key, or nothing when no row has that key.
std::optional<QString> ReadSetting(DbConnection& conn, const QString& key);
// Updates only the row whose key matches ignoring letter case; inserts a row when none does.
void WriteSetting(DbConnection& conn, const QString& key, const QString& value);

// The settings dialog's checks for the seven keys it writes: "Auto" a whole number,
// "MW"/"MH" whole numbers from 100 to 2048, the switches "0" or "1",
// "WatchDir" empty or an absolute path (which need not exist yet).
// "PASSWORD" and unknown keys are never accepted here.
bool IsSettableValue(const QString& key, const QString& value);
