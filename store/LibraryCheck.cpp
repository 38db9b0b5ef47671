/*
 * Decides whether a library is whole and readable, either through an open connection or by reading
 * the file's raw bytes. It uses row counts taken from each table's own pages, the engine's
 * quick_check, the file length against the page count, and a direct look at the salt and the
 * second page. CheckLibraryCopy opens a copy and runs the length test, the quick check and the row
 * comparison in that order, turning any failure into a DbError.
 */
#include "store/LibraryCheck.h"

#include "store/DbQuery.h"
#include "store/PageCipher.h"
#include "store/Schema.h"

#include <QFileInfo>

#include <sqlite3.h>

RowCounts CountLibraryRows(DbConnection& conn) {
    QStringList tables;
    {
        // Tables named with the "sqlite_" prefix belong to the engine and are skipped, so that
        // only the library's own tables are compared. This query closes at the end of the block,
        // before the counting queries run.
        DbQuery query(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                           " AND substr(name, 1, 7) <> 'sqlite_'"));
        while (query.next())
            tables << query.text(0);
    }
    RowCounts counts;
    for (const QString& table : tables) {
        // The table's own pages are counted, not an index that might be damaged or stale.
        DbQuery query(conn, QStringLiteral("SELECT count(*) FROM \"%1\" NOT INDEXED")
                                .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        query.next();
        counts[table] = query.integer(0);
    }
    return counts;
}

bool IsDamageError(const DbError& error) {
    // An extended result code keeps its primary code in the low byte, so an extended corrupt code
    // masked with 0xff gives SQLITE_CORRUPT.
    const int primary = error.code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLibrarySound(DbConnection& conn) {
    try {
        DbQuery check(conn, QStringLiteral("PRAGMA quick_check"));
        // A first row of "ok" followed by any further row still counts as unsound.
        return check.next() && check.text(0) == QLatin1String("ok") && !check.next();
    } catch (const DbError& e) {
        if (IsDamageError(e)) return false;
        throw;
    }
}

bool IsWholeLibraryFile(DbConnection& conn, const QString& path) {
    DbQuery pages(conn, QStringLiteral("PRAGMA page_count"));
    // The length must be exactly page_count times 4096, so 10 pages need 40960 bytes, and a file
    // that is longer fails too.
    return pages.next() && pages.integer(0) * 4096 == QFileInfo(path).size();
}

void CheckLibraryCopy(const QString& path, const DbKey& key, const RowCounts& expected, const QString& what) {
    DbConnection copy;
    OpenLibraryFile(copy, path, key);
    if (!IsWholeLibraryFile(copy, path) || !IsLibrarySound(copy))
        throw DbError(0, QStringLiteral("%1 is damaged").arg(what));
    if (CountLibraryRows(copy) != expected)
        throw DbError(0, QStringLiteral("%1 does not hold every row").arg(what));
}

bool IsDamagedUnderKey(const QString& path, const DbKey& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray salt = file.read(PageCipher::SaltSize);
    if (salt.size() == PageCipher::SaltSize && salt.count('\0') == PageCipher::SaltSize) return true;
    // A file too short to hold a second page is not judged damaged.
    if (!file.seek(PageCipher::PageSize)) return false;
    const QByteArray second = file.read(PageCipher::PageSize);
    if (second.size() != PageCipher::PageSize) return false;
    // The second page deciphering under this key shows the key is right, so the engine's refusal
    // came from damage.
    return PageCipher(key.password.toUtf8(), salt, key.kdfIter).decipher(second, 2).has_value();
}
