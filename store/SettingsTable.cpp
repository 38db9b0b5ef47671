/*
 * Reads, writes and checks TbSet rows. Every lookup matches keys ignoring case, so "auto" and
 * "Auto" name one setting.
 */
#include "store/SettingsTable.h"

#include "shell/UnitLib.h"
#include "store/DbQuery.h"

#include <QDir>

const QStringList& SettingKeys() {
    // Each key's position matters: a new library pairs it with its first value, and
    // TDM::LoadSettings pairs it with its Global field. A key is added or moved in all three
    // places together.
    static const QStringList keys = {"Auto", "WatchDir", "UserWatch", "USEWH",
                                     "MW",   "MH",       "USEPASS",   "PASSWORD"};
    return keys;
}

const QStringList& OptionalSettingKeys() {
    static const QStringList keys = {"SNAPDIR", "SNAPKEEP"};
    return keys;
}

QString SettingDefault(const QString& key) {
    // SNAPKEEP, in any case, defaults to "3"; every other key, SNAPDIR included, defaults to
    // empty.
    return key.compare(QLatin1String("SNAPKEEP"), Qt::CaseInsensitive) == 0 ? QStringLiteral("3") : QString();
}

std::optional<QString> ReadSetting(DbConnection& conn, const QString& key) {
    // When more than one row matches ignoring case, the one with the lowest rowid is read.
    DbQuery query(conn,
                  QStringLiteral("SELECT sValue FROM TbSet WHERE sName = ? COLLATE NOCASE"
                                 " ORDER BY rowid LIMIT 1"),
                  {key});
    if (!query.next()) return std::nullopt;
    return query.text(0);
}

void WriteSetting(DbConnection& conn, const QString& key, const QString& value) {
    // The update and any insert commit together. The insert runs only when no row matched, so this
    // never adds a second row for a key.
    DbTransaction tx(conn);
    const int changed =
        conn.exec(QStringLiteral("UPDATE TbSet SET sValue = ? WHERE sName = ? COLLATE NOCASE"), {value, key});
    if (changed == 0)
        conn.exec(QStringLiteral("INSERT INTO TbSet (sName, sValue) VALUES (?, ?)"), {key, value});
    tx.commit();
}

bool IsSettableValue(const QString& key, const QString& value) {
    const auto is = [&](const char* name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // The watcher takes in and deletes files there: a relative path would name a folder that
    // depends on where the program was started.
    if (is("WatchDir") || is("SNAPDIR")) return value.isEmpty() || QDir::isAbsolutePath(value);
    if (is("SNAPKEEP")) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        return ok && n >= 0 && n <= 1000;
    }
    if (is("UserWatch") || is("USEWH") || is("USEPASS"))
        return value == QLatin1String("0") || value == QLatin1String("1");
    // Paths, SNAPKEEP and the switches are decided above, so IsValidValue is asked only about
    // Auto, MW and MH.
    if (!IsValidValue(value, 1)) return false;
    if (is("Auto")) return true;
    if (is("MW") || is("MH")) {
        const int n = value.trimmed().toInt();
        return n >= 100 && n <= 2048;
    }
    return false;
}
