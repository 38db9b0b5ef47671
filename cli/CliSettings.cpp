// settings: the eight rows of the settings table, read or set.

#include "cli/CliLibrary.h"
#include "store/SettingsTable.h"

namespace {
// The key as the table spells it, found ignoring letter case; empty for an unknown key.
QString knownKey(const QString& key) {
    for (const QString& k : SettingKeys())
        if (k.compare(key, Qt::CaseInsensitive) == 0) return k;
    return QString();
}

int printSettings(CliContext& ctx, DbConnection& conn, const QStringList& keys) {
    QJsonObject object;
    bool allFound = true;
    for (const QString& key : keys) {
        const std::optional<QString> value = ReadSetting(conn, key);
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
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    try {
        if (ctx.args.size() == 2) {
            WriteSetting(conn, key, ctx.args[1]);
            return CliOk;
        }
        return printSettings(ctx, conn, key.isEmpty() ? SettingKeys() : QStringList{key});
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
}

CliCommand reg("settings", "[KEY [VALUE]] [--json]", runSettings);
} // namespace
