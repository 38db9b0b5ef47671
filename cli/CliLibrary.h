#pragma once
// What the library commands share: the global state, opening the library, rows as JSON.

#include "cli/CliCommand.h"
#include "store/DbConnection.h"
#include "store/PicTable.h"

#include <QJsonDocument>
#include <QJsonObject>

// Builds Global once; the connection string and the picture key come from it.
void EnsureGlobal();
// Opens DIR/Pic.mdb as it is: no repair is tried behind the user's back. A library keyed with
// a password, or one whose USEPASS is "1", opens only with its password (CliPassword). On failure
// prints why ("wrong password" for a wrong or missing one) and returns false (the command then
// exits with CliUsage). `key` receives the key the file has.
bool OpenCliLibrary(CliContext& ctx, DbConnection& conn, DbKey* key = nullptr);
// Opens the file with the key it has: the plain key, else the password's. `key` is the one tried
// last, also when the open fails (damage that compaction may repair). Throws DbError.
void OpenWithLibraryKey(const CliContext& ctx, DbConnection& conn, DbKey& key);
// Prints that the password was wrong or missing; returns CliUsage.
int WrongPassword(CliContext& ctx);
// Parses a decimal ID; false (with a line on err) for anything else.
bool ParseId(CliContext& ctx, const QString& text, int& id);

// A text for a line of plain output: control characters (a newline in a file name) and the
// backslash written as escapes, so that one row stays one line.
QString PlainText(const QString& text);

QJsonObject PicRowJson(const PicRow& row);
void PrintJson(CliContext& ctx, const QJsonDocument& doc);
