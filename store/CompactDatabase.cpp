#include "store/CompactDatabase.h"

#include "store/DbQuery.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {
qint64 rowCount(DbConnection& conn, const QString& table)
{
    DbQuery query(conn, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    query.next();
    return query.integer(0);
}

// The copy must open with the key, pass the engine's own check and hold as many rows as the
// source; only then may it replace the library.
void checkCopy(const QString& copyPath, const QList<qint64>& expected)
{
    DbConnection copy;
    OpenLibraryFile(copy, copyPath);
    DbQuery check(copy, QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.text(0) != QLatin1String("ok"))
        throw DbError(0, QStringLiteral("the compacted copy is damaged"));
    const QList<qint64> counts = {rowCount(copy, QStringLiteral("sType")),
                                  rowCount(copy, QStringLiteral("Pic")),
                                  rowCount(copy, QStringLiteral("TbSet"))};
    if (counts != expected)
        throw DbError(0, QStringLiteral("the compacted copy lost rows"));
}
} // namespace

int CompactDatabase(const QString& libraryDir)
{
    const QString source = LibraryFile(libraryDir);
    const QString backup = source + QStringLiteral(".bak");
    QFile::remove(backup);
    if (!QFile::copy(source, backup))
        return CompactCopyFailed;

    // The compacted copy is written beside the library, so that putting it in place is one
    // rename on the same file system and Pic.mdb is never half written.
    const QString temp = source + QStringLiteral(".compact");
    QFile::remove(temp);
    try {
        DbConnection conn;
        OpenLibraryFile(conn, source);
        const QList<qint64> counts = {rowCount(conn, QStringLiteral("sType")),
                                      rowCount(conn, QStringLiteral("Pic")),
                                      rowCount(conn, QStringLiteral("TbSet"))};
        const QString password = DbConnectionString::parse(LibraryConnStr(source)).password;
        conn.exec(QStringLiteral("ATTACH DATABASE ? AS compacted KEY ?"), {temp, password});
        conn.exec(QStringLiteral("PRAGMA compacted.cipher_page_size = 4096"));
        conn.exec(QStringLiteral("SELECT sqlcipher_export('compacted')"));
        conn.exec(QStringLiteral("DETACH DATABASE compacted"));
        conn.close();
        checkCopy(temp, counts);
    } catch (const DbError&) {
        QFile::remove(temp);
        return CompactFailed;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(source).constData()) != 0) {
        QFile::remove(temp);
        return CompactCopyFailed;
    }
    return CompactOk;
}
