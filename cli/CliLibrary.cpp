/*
 * Opens the library for the command-line commands and gives them shared helpers: ID parsing,
 * escaping for plain output, and a picture row as JSON. OpenWithLibraryKey tries the plain key and
 * falls back to a password key only when the error says the file is keyed otherwise.
 * OpenCliLibrary builds on it, adds the USEPASS password check and SettleProtection, and turns
 * every DbError into a message and false. Both call EnsureGlobal before LibraryFile is used.
 */
#include "cli/CliLibrary.h"

#include "cli/CliPassword.h"
#include "shell/RawFileNames.h"
#include "shell/UnitGlobal.h"
#include "store/DbQuery.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/Schema.h"
#include "store/SettingsTable.h"

#include <QJsonArray>
#include <QStandardPaths>

// Global is built only on the first call; later calls keep that instance, so the preference path
// is fixed for the run.
void EnsureGlobal() {
    // The window program's preference file ("Morvane.ini"): a key text set for the window holds
    // here too, so that both keep one library under one key.
    if (!Global)
        Global = new TGlobal(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                             DefaultTitle(QStringLiteral("Morvane")) + QStringLiteral(".ini"));
}

void OpenWithLibraryKey(const CliContext& ctx, DbConnection& conn, DbKey& key) {
    EnsureGlobal();
    const QString path = LibraryFile(ctx.library);
    // The plain key is tried first, so an unprotected library never prompts. The password is asked
    // for only when the file is keyed otherwise. Any other DbError, or a failure with the password
    // key, propagates, and key then holds the key tried last.
    key = PlainLibraryKey();
    try {
        OpenLibraryFile(conn, path, key);
    } catch (const DbError& e) {
        if (!IsKeyedOtherwise(e)) throw;
        key = PasswordLibraryKey(CliPassword(ctx));
        OpenLibraryFile(conn, path, key);
    }
}

int WrongPassword(CliContext& ctx) {
    ctx.err << "wrong password\n";
    return CliUsage;
}

// A password-keyed file has already proved its password by opening, so a stored-password mismatch
// is refused only for a plain-keyed library. Example: plain key, USEPASS "1", wrong password: the
// connection is closed, "wrong password" is printed and the result is false.
bool OpenCliLibrary(CliContext& ctx, DbConnection& conn, DbKey* key) {
    DbKey opened;
    try {
        OpenWithLibraryKey(ctx, conn, opened);
        // The window asks for the password of such a library at start; so does the command line.
        QString password;
        if (IsPasswordKey(opened) || ReadSetting(conn, QStringLiteral("USEPASS")) == QLatin1String("1")) {
            password = CliPassword(ctx);
            if (!PasswordMatches(conn, password) && !IsPasswordKey(opened)) {
                conn.close();
                WrongPassword(ctx);
                return false;
            }
        }
        // SettleProtection may return a key other than the one the file opened with, and the
        // caller receives that returned key.
        opened = SettleProtection(conn, opened, password);
    } catch (const DbError& e) {
        conn.close();
        // A keyed-otherwise error while the password key was in use means that password failed.
        // Any other error is printed with its message.
        if (IsKeyedOtherwise(e) && IsPasswordKey(opened))
            WrongPassword(ctx);
        else
            ctx.err << "cannot open the library " << LibraryFile(ctx.library) << ": " << e.message << "\n";
        return false;
    }
    if (key) *key = opened;
    return true;
}

// Example: "12" gives 12 and true. "0", "-3" or "12a" print the line and give false, and id may
// still hold the parsed number.
bool ParseId(CliContext& ctx, const QString& text, int& id) {
    bool ok = false;
    id = text.toInt(&ok);
    if (!ok || id <= 0) ctx.err << "not a picture ID: " << text << "\n";
    return ok && id > 0;
}

QString PlainText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Each character becomes one escape or stays as it is. The backslash is doubled, so a written
    // escape cannot be confused with text. Newline and tab get their letter escapes, other control
    // characters get \x and their code in hex, and a non-negative KeptByte result is also written
    // as \x and two hex digits.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (const int byte = KeptByte(c); byte >= 0)
            out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QJsonObject PicRowJson(const PicRow& row) {
    return QJsonObject{
        {"ID", row.ID},
        {"TID", row.TID},
        {"PicName", row.PicName},
        {"PicPath", row.PicPath},
        {"AddAt", DbDateText(row.AddAt)},
        {"ModifyDate", DbDateText(row.ModifyDate)},
        {"Memo1", row.Memo1},
        {"Memo2", row.Memo2},
        {"Memo3", row.Memo3},
        {"Memo4", row.Memo4},
        {"Memo5", row.Memo5},
        {"SizeX", row.SizeX},
        {"WidthX", row.WidthX},
        {"HeightX", row.HeightX},
        {"ColorX", row.ColorX},
        {"LinkID", row.LinkID},
    };
}

// The compact form keeps the whole document on one line.
void PrintJson(CliContext& ctx, const QJsonDocument& doc) {
    ctx.out << QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) << "\n";
}
