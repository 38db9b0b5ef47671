#pragma once
// The order in which a Chinese reader expects names: Chinese by pinyin first, then Latin letters
// without regard to case. The engine knows it only by name on a connection that registered it; the
// schema never names it, so a library stays readable by any other client of the engine.

#include <QString>

struct sqlite3;

// Registers the order on a connection; every connection does so before its first statement.
// Returns the engine's result code.
int RegisterTextCollation(sqlite3* db);
// "column COLLATE ...": a text column in reading order, for an ORDER BY.
QString InReadingOrder(const QString& column);
