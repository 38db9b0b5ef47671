/*
 * Carries the settings dialog's form into TbSet rows and Global fields, and changes the library
 * password. SaveSettings checks each value with IsSettableValue before WriteSetting, and copies it
 * into Global only after the write returns. ChangePassword checks its three fields, then rekeys
 * the file before it replaces the stored digest.
 */
#include "store/SettingsSave.h"

#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/SettingsTable.h"

namespace {
QString switchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

void SaveSettings(DbConnection& conn, const SettingsForm& form) {
    // Each key is paired with its form value and with the Global field it feeds. The value is
    // already trimmed, or turned into "0"/"1". Keys are written in this order.
    const std::pair<const char*, std::pair<QString, QString*>> keys[] = {
        {"Auto", {TrimBlanks(form.autoSec), &Global->AutoSec}},
        {"WatchDir", {TrimBlanks(form.watchDir), &Global->WatchDir}},
        {"UserWatch", {switchText(form.userWatch), &Global->UserWatch}},
        {"USEWH", {switchText(form.useWH), &Global->UseWH}},
        {"MW", {TrimBlanks(form.maxW), &Global->MaxW}},
        {"MH", {TrimBlanks(form.maxH), &Global->MaxH}},
        {"USEPASS", {switchText(form.usePass), &Global->UsePass}},
    };
    for (const auto& [key, entry] : keys) {
        const auto& [value, field] = entry;
        // A rejected value, such as MW "50", writes nothing and leaves Global as it was. A
        // WriteSetting that throws also leaves this key's Global field unchanged.
        if (!IsSettableValue(QLatin1String(key), value)) continue;
        WriteSetting(conn, QLatin1String(key), value);
        *field = value;
    }
    // Rows a library may lack are added only when the value leaves its default.
    for (const auto& [key, value] : {std::pair{QStringLiteral("SNAPDIR"), TrimBlanks(form.snapDir)},
                                     std::pair{QStringLiteral("SNAPKEEP"), TrimBlanks(form.snapKeep)}})
        if (IsSettableValue(key, value) && value != ReadSetting(conn, key).value_or(SettingDefault(key)))
            WriteSetting(conn, key, value);
}

PasswordChange ChangePassword(DbConnection& conn, const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation, DbKey* key) {
    const QString oldText = TrimBlanks(oldPassword);
    const QString newText = TrimBlanks(newPassword);
    const QString confirmText = TrimBlanks(confirmation);
    if (oldText.isEmpty() || newText.isEmpty() || confirmText.isEmpty()) return PasswordChange::Incomplete;
    if (newText != confirmText) return PasswordChange::Mismatch;
    // The key goes first: a run cut short before the digest leaves a file that opens with the new
    // password, and that open writes the digest.
    if (key && IsPasswordKey(*key)) {
        // A wrong old password stops here, before the file's key is touched.
        if (!PasswordMatches(conn, oldText)) return PasswordChange::Failed;
        *key = KeyLibrary(conn, *key, true, newText);
    }
    // TbSet's sName column is declared COLLATE NOCASE in the schema, so the row matches whatever
    // case its key has. Zero rows changed means the old digest differed or there was no row.
    const int changed =
        conn.exec(QStringLiteral("UPDATE TbSet SET sValue = ? WHERE sName = ? AND sValue = ?"),
                  {HashPassword(newText), QStringLiteral("PASSWORD"), HashPassword(oldText)});
    return changed == 1 ? PasswordChange::Changed : PasswordChange::Failed;
}
