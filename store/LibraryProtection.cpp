/*
 * Keeps the file's key in step with the USEPASS and PASSWORD settings. KeyLibrary rekeys only when
 * the wanted key differs from the current one. SettleProtection runs after an open: it makes the
 * settings follow a password-keyed file, or rekeys a plain file that the settings mark as
 * protected.
 */
#include "store/LibraryProtection.h"

#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/SettingsTable.h"

bool PasswordMatches(DbConnection& conn, const QString& password) {
    const QString trimmed = TrimBlanks(password);
    // A blank password never matches, and no stored row also means no match.
    return !trimmed.isEmpty() && ReadSetting(conn, QStringLiteral("PASSWORD")) == HashPassword(trimmed);
}

DbKey KeyLibrary(DbConnection& conn, const DbKey& current, bool protect, const QString& password) {
    const DbKey wanted = protect ? PasswordLibraryKey(password) : PlainLibraryKey();
    // Comparing both the password and the rounds skips the rekey when nothing would change, as
    // with protect false on a file that is already plain.
    if (wanted.password == current.password && wanted.kdfIter == current.kdfIter) return current;
    conn.rekey(wanted);
    return wanted;
}

DbKey SettleProtection(DbConnection& conn, const DbKey& key, const QString& password) {
    const QString usePass = ReadSetting(conn, QStringLiteral("USEPASS")).value_or(QString());
    if (IsPasswordKey(key)) {
        if (usePass != QLatin1String("1")) WriteSetting(conn, QStringLiteral("USEPASS"), QStringLiteral("1"));
        if (!PasswordMatches(conn, password))
            WriteSetting(conn, QStringLiteral("PASSWORD"), HashPassword(TrimBlanks(password)));
        return key;
    }
    // A blank password leaves a plain file plain even while USEPASS is "1".
    if (usePass == QLatin1String("1") && !TrimBlanks(password).isEmpty())
        return KeyLibrary(conn, key, true, password);
    return key;
}
