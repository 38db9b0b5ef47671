#include "store/SalvageCopy.h"

#include "store/DbQuery.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <limits>
#include <set>
#include <vector>

namespace {
const QString Target = QStringLiteral("salvage");

QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

struct SchemaItem {
    QString type;
    QString name;
    QString sql;
};

std::vector<SchemaItem> readSchema(DbConnection& source) {
    DbQuery query(source, QStringLiteral("SELECT type, name, sql FROM main.sqlite_master"
                                         " WHERE type IN ('table', 'index') AND sql IS NOT NULL"
                                         " AND substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"));
    std::vector<SchemaItem> items;
    while (query.next())
        items.push_back({query.text(0), query.text(1), query.text(2)});
    return items;
}

// The stored statement, made to create its object in the target instead of the main file.
void createInTarget(DbConnection& source, const QString& sql) {
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX)\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(sql);
    if (!match.hasMatch()) throw DbError(0, QStringLiteral("unexpected schema statement: %1").arg(sql));
    source.exec(sql.left(match.capturedEnd()) + Target + QLatin1Char('.') + sql.mid(match.capturedEnd()));
}

// Rowids the file still knows of: from every index of the table (index pages are separate from
// the table's), and from the table's own pages, stepping over unreadable stretches one rowid at a
// time up to the highest rowid seen anywhere.
std::set<qint64> knownRowids(DbConnection& source, const QString& table) {
    std::set<qint64> ids;
    QStringList indexes;
    {
        DbQuery query(source,
                      QStringLiteral("SELECT name FROM main.sqlite_master"
                                     " WHERE type = 'index' AND tbl_name = ?"),
                      {table});
        while (query.next())
            indexes << query.text(0);
    }
    for (const QString& index : indexes) {
        try {
            DbQuery query(
                source,
                QStringLiteral("SELECT rowid FROM main.%1 INDEXED BY %2").arg(quoted(table), quoted(index)));
            while (query.next())
                ids.insert(query.integer(0));
        } catch (const DbError& e) {
            if (!IsDamageError(e)) throw;
        }
    }
    qint64 upper = ids.empty() ? 0 : *ids.rbegin();
    try {
        DbQuery query(source, QStringLiteral("SELECT seq FROM main.sqlite_sequence WHERE name = ?"), {table});
        if (query.next()) upper = std::max(upper, query.integer(0));
    } catch (const DbError&) {
        // No counter, or its page is damaged: the highest rowid seen has to do.
    }
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        try {
            DbQuery query(source,
                          QStringLiteral("SELECT rowid FROM main.%1 NOT INDEXED"
                                         " WHERE rowid >= ? ORDER BY rowid")
                              .arg(quoted(table)),
                          {from});
            while (query.next()) {
                const qint64 id = query.integer(0);
                ids.insert(id);
                from = id + 1;
            }
            return ids;
        } catch (const DbError& e) {
            if (!IsDamageError(e)) throw;
            upper = std::max(upper, ids.empty() ? 0 : *ids.rbegin());
            // Rowids start at 1, so a failure before the first row read starts the probing there.
            from = from == std::numeric_limits<qint64>::min() ? 1 : from + 1;
            if (from > upper) return ids;
        }
    }
}

void copyTable(DbConnection& source, const QString& table, SalvageResult& result) {
    const QString insert =
        QStringLiteral("INSERT INTO %1.%2 SELECT * FROM main.%2").arg(Target, quoted(table));
    try {
        result.copied[table] = source.exec(insert);
        result.lost[table] = 0;
        return;
    } catch (const DbError& e) {
        if (!IsDamageError(e)) throw;
    }
    // Each row on its own: a read that meets a damaged page spoils only its own statement.
    qint64 copied = 0;
    qint64 lost = 0;
    for (qint64 rowid : knownRowids(source, table)) {
        try {
            if (source.exec(insert + QStringLiteral(" WHERE rowid = ?"), {rowid}) == 1)
                ++copied;
            else
                ++lost; // an index names a row the table no longer has
        } catch (const DbError& e) {
            if (!IsDamageError(e)) throw;
            ++lost;
        }
    }
    result.copied[table] = copied;
    result.lost[table] = lost;
}

// The AUTOINCREMENT counters go over as they were: a lost picture's ID must not be given to a
// new one, or the links that named it would show the wrong picture.
void copyCounters(DbConnection& source) {
    std::vector<std::pair<QString, qint64>> counters;
    try {
        DbQuery query(source, QStringLiteral("SELECT name, seq FROM main.sqlite_sequence"));
        while (query.next())
            counters.emplace_back(query.text(0), query.integer(1));
    } catch (const DbError& e) {
        if (!IsDamageError(e) && !source.columns(QStringLiteral("sqlite_sequence")).isEmpty()) throw;
    }
    for (const auto& [name, seq] : counters) {
        if (source.exec(QStringLiteral("UPDATE salvage.sqlite_sequence SET seq = ?"
                                       " WHERE name = ? AND seq < ?"),
                        {seq, name, seq}) == 0)
            source.exec(QStringLiteral("INSERT INTO salvage.sqlite_sequence (name, seq)"
                                       " SELECT ?, ? WHERE NOT EXISTS"
                                       " (SELECT 1 FROM salvage.sqlite_sequence WHERE name = ?)"),
                        {name, seq, name});
    }
}
} // namespace

bool IsDamageError(const DbError& error) {
    const int primary = error.code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SalvageResult SalvageCopy(DbConnection& source, const QString& target, const QString& password) {
    const std::vector<SchemaItem> schema = readSchema(source);
    // The connection may not create files, so ATTACH gets an empty one, which is an empty database.
    QFile file(target);
    if (file.exists() || !file.open(QIODevice::WriteOnly))
        throw DbError(0, QStringLiteral("cannot create %1").arg(target));
    file.close();
    source.exec(QStringLiteral("ATTACH DATABASE ? AS salvage KEY ?"), {target, password});
    try {
        source.exec(QStringLiteral("PRAGMA salvage.cipher_page_size = 4096"));
        // Rows go over one autocommit statement at a time (a failed page read spoils the reading
        // transaction), so the target's own journal and syncs would only cost; the caller syncs
        // the finished file before it is used.
        source.exec(QStringLiteral("PRAGMA salvage.journal_mode = MEMORY"));
        source.exec(QStringLiteral("PRAGMA salvage.synchronous = OFF"));
        SalvageResult result;
        for (const SchemaItem& item : schema) {
            if (item.type == QLatin1String("table")) createInTarget(source, item.sql);
        }
        for (const SchemaItem& item : schema) {
            if (item.type == QLatin1String("table")) copyTable(source, item.name, result);
        }
        // Indexes are built from the copied rows, never read from the damaged file.
        for (const SchemaItem& item : schema) {
            if (item.type == QLatin1String("index")) createInTarget(source, item.sql);
        }
        copyCounters(source);
        source.exec(QStringLiteral("DETACH DATABASE salvage"));
        return result;
    } catch (...) {
        try {
            source.exec(QStringLiteral("DETACH DATABASE salvage"));
        } catch (const DbError&) {
            // The target is removed by the caller anyway.
        }
        throw;
    }
}
