#pragma once
// Rows of TbSet: one text value per key, keys matched ignoring letter case.

#include "store/DbConnection.h"

#include <QString>
#include <QStringList>

#include <optional>

// The eight keys in the order they are loaded.
const QStringList& SettingKeys();

// Keys a library may lack a row for; their value then is the default of SettingDefault. The
// snapshot folder (empty: snapshots/ beside the library) and how many snapshots are kept.
const QStringList& OptionalSettingKeys();
QString SettingDefault(const QString& key);

// The value of a key, or nothing when no row has that key.
std::optional<QString> ReadSetting(DbConnection& conn, const QString& key);
// Updates only the row whose key matches ignoring letter case; inserts a row when none does.
void WriteSetting(DbConnection& conn, const QString& key, const QString& value);

// The settings dialog's checks for the seven keys it writes: "Auto" a whole number,
// "MW"/"MH" whole numbers from 100 to 2048, the switches "0" or "1",
// "WatchDir" empty or an absolute path (which need not exist yet); "SNAPDIR" likewise and
// "SNAPKEEP" a whole number from 0 to 1000.
// "PASSWORD" and unknown keys are never accepted here.
bool IsSettableValue(const QString& key, const QString& value);
