#pragma once
// What the library commands share: the global state, opening the library, rows as JSON.

#include "cli/CliCommand.h"
#include "store/DbConnection.h"
#include "store/PicTable.h"

#include <QJsonDocument>
#include <QJsonObject>

// Builds Global once; the connection string and the picture key come from it.
void EnsureGlobal();
// Opens DIR/Pic.mdb as it is: no repair is tried behind the user's back. On failure prints why
// and returns false (the command then exits with CliUsage).
bool OpenCliLibrary(CliContext& ctx, DbConnection& conn);
// Parses a decimal ID; false (with a line on err) for anything else.
bool ParseId(CliContext& ctx, const QString& text, int& id);

QJsonObject PicRowJson(const PicRow& row);
void PrintJson(CliContext& ctx, const QJsonDocument& doc);
