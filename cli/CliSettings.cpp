// settings: the rows of the settings table, read or set.

#include "cli/CliLibrary.h"
#include "cli/CliPassword.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/SettingsTable.h"

namespace {
// The key as the table spells it, found ignoring letter case; empty for an unknown key.
QString knownKey(const QString& key) {
    for (const QString& k : SettingKeys() + OptionalSettingKeys())
        if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
    return QString();
}

int printSettings(CliContext& ctx, DbConnection& conn, const QStringList& keys) {
    QJsonObject object;
    bool allFound = true;
    for (const QString& key : keys) {
        std::optional<QString> value = ReadSetting(conn, key);
        if (!value && OptionalSettingKeys().contains(key)) value = SettingDefault(key);
        if (!value) {
            ctx.err << key << ": no such row in the settings table\n";
            allFound = false;
            continue;
        }
        if (ctx.json)
            object.insert(key, *value);
        else
            ctx.out << key << "\t" << *value << "\n";
    }
    if (ctx.json) PrintJson(ctx, QJsonDocument(object));
    return allFound ? CliOk : CliItemFailed;
}

// As the settings dialog does it: the switch is written first and the file keyed after it, so
// that a run cut short is finished by the next open. Switching on takes the current password.
int switchProtection(CliContext& ctx, DbConnection& conn, const DbKey& key, bool on) {
    QString password;
    if (on && !IsPasswordKey(key)) {
        password = CliPassword(ctx);
        if (!PasswordMatches(conn, password)) return WrongPassword(ctx);
    }
    WriteSetting(conn, QStringLiteral("USEPASS"), on ? QStringLiteral("1") : QStringLiteral("0"));
    KeyLibrary(conn, key, on, on ? CliPassword(ctx) : QString());
    return CliOk;
}

int runSettings(CliContext& ctx) {
    if (ctx.args.size() > 2) return CliUsage;
    QString key;
    if (!ctx.args.isEmpty()) {
        key = knownKey(ctx.args[0]);
        if (key.isEmpty()) {
            ctx.err << "no such setting: " << ctx.args[0] << "\n";
            return CliUsage;
        }
    }
    if (ctx.args.size() == 2 && !IsSettableValue(key, ctx.args[1])) {
        if (key == QLatin1String("PASSWORD"))
            ctx.err << "the password is changed only through the password change of the program\n";
        else
            ctx.err << "not a value " << key << " takes: " << ctx.args[1] << "\n";
        return CliUsage;
    }
    DbConnection conn;
    DbKey libraryKey;
    if (!OpenCliLibrary(ctx, conn, &libraryKey)) return CliUsage;
    try {
        if (ctx.args.size() == 2 && key == QLatin1String("USEPASS"))
            return switchProtection(ctx, conn, libraryKey, ctx.args[1] == QLatin1String("1"));
        if (ctx.args.size() == 2) {
            WriteSetting(conn, key, ctx.args[1]);
            return CliOk;
        }
        return printSettings(ctx, conn, key.isEmpty() ? SettingKeys() + OptionalSettingKeys() : QStringList{key});
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
}

CliCommand reg("settings", "[KEY [VALUE]] [--json]", runSettings);
} // namespace
