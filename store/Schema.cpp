#include "store/Schema.h"

#include "shell/FileWrite.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/DbQuery.h"
#include "store/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {
// Every column the list reads, so that listing or searching a category reads this index's pages
// alone: a table scan would read and decipher a page or more per picture, since each row's
// leading bytes share its page with the start of its thumbnail.
#define LIST_INDEX_COLUMNS                                                                                   \
    "Pic(TID, PicName, PicPath, AddAt, ModifyDate, Memo1, Memo2, Memo3, Memo4, Memo5, SizeX, WidthX,"        \
    " HeightX, ColorX, LinkID)"
const char* const ListIndexStatement = "CREATE INDEX PicList ON " LIST_INDEX_COLUMNS;
const char* const EnsureListIndexStatement = "CREATE INDEX IF NOT EXISTS PicList ON " LIST_INDEX_COLUMNS;
#undef LIST_INDEX_COLUMNS
// Titles alone: a find by title or a list sorted by it reads a fifth of the list index's pages.
#define TITLE_INDEX_COLUMNS "Pic(PicName, TID)"
const char* const TitleIndexStatement = "CREATE INDEX PicTitle ON " TITLE_INDEX_COLUMNS;
const char* const EnsureTitleIndexStatement = "CREATE INDEX IF NOT EXISTS PicTitle ON " TITLE_INDEX_COLUMNS;
#undef TITLE_INDEX_COLUMNS

// Blobs last, PicData the very last: a list query reads a row's leading columns without
// walking the overflow pages of its picture.
const char* const SchemaStatements[] = {
    "CREATE TABLE sType (ID INTEGER PRIMARY KEY AUTOINCREMENT, UPID INTEGER NOT NULL DEFAULT 0,"
    " sType TEXT NOT NULL DEFAULT '', img INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX sTypeUPID ON sType(UPID)",
    "CREATE TABLE Pic (ID INTEGER PRIMARY KEY AUTOINCREMENT, TID INTEGER NOT NULL DEFAULT 0,"
    " PicName TEXT, PicPath TEXT, AddAt TEXT DEFAULT (datetime('now','localtime')),"
    " ModifyDate TEXT, Memo1 TEXT, Memo2 TEXT, Memo3 TEXT, Memo4 TEXT, Memo5 TEXT,"
    " SizeX TEXT, WidthX INTEGER, HeightX INTEGER, ColorX TEXT, LinkID INTEGER DEFAULT 0,"
    " SmallPic BLOB, PicData BLOB)",
    "CREATE INDEX PicTID ON Pic(TID)",
    "CREATE INDEX PicLinkID ON Pic(LinkID)",
    ListIndexStatement,
    TitleIndexStatement,
    "CREATE TABLE TbSet (sName TEXT NOT NULL UNIQUE COLLATE NOCASE, sValue TEXT)",
};

void fillLibrary(DbConnection& conn) {
    DbTransaction tx(conn);
    for (const char* sql : SchemaStatements)
        conn.exec(QString::fromUtf8(sql));
    conn.exec(QStringLiteral("INSERT INTO sType (ID, UPID, sType, img) VALUES (1, 0, ?, 0)"),
              {QString::fromUtf8(TopCategoryName)});
    const QStringList values = {QStringLiteral("3"),   QString(),
                                QStringLiteral("0"),   QStringLiteral("0"),
                                QStringLiteral("800"), QStringLiteral("600"),
                                QStringLiteral("0"),   HashPassword(QString::fromUtf8(FirstPassword))};
    const QStringList& keys = SettingKeys();
    for (int i = 0; i < keys.size(); ++i)
        conn.exec(QStringLiteral("INSERT INTO TbSet (sName, sValue) VALUES (?, ?)"), {keys[i], values[i]});
    tx.commit();
}
} // namespace

QString LibraryConnStr(const QString& dbPath) {
    QString connStr = Global->ConnStr;
    return connStr.replace(QLatin1String("%s"), dbPath);
}

QString LibraryFile(const QString& libraryDir) {
    return QDir(libraryDir).filePath(QStringLiteral("Pic.mdb"));
}

void CreateLibrary(const QString& dbPath) {
    CreateLibraryWith(LibraryConnStr(dbPath));
}

void CreateLibraryWith(const QString& connStr) {
    const DbConnectionString parts = DbConnectionString::parse(connStr);
    const QString target = parts.path;
    if (QFileInfo::exists(target)) throw DbError(0, QStringLiteral("%1 exists already").arg(target));
    // Built under a private name and renamed at the end, so that a failure leaves no half-made
    // library that a later run would refuse to replace.
    const QString scratch = QFileInfo(target).absolutePath() + QStringLiteral("/.Pic-") +
                            QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".new");
    const QString scratchConn = DbConnectionString::make(scratch, parts.key());
    try {
        DbConnection conn;
        conn.create(scratchConn);
        // Private before the first page is written; the journal takes the file's mode.
        if (!QFile::setPermissions(scratch, PrivateFileMode))
            throw DbError(0, QStringLiteral("cannot set the mode of %1").arg(scratch));
        fillLibrary(conn);
        conn.close();
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    // rename() never replaces an existing file, so a library made meanwhile is kept.
    if (!QFile::rename(scratch, target)) {
        QFile::remove(scratch);
        throw DbError(0, QStringLiteral("cannot create %1").arg(target));
    }
}

void OpenLibraryFile(DbConnection& conn, const QString& dbPath) {
    OpenLibraryFile(conn, dbPath, DbConnectionString::parse(LibraryConnStr(dbPath)).key());
}

void OpenLibraryFile(DbConnection& conn, const QString& dbPath, const DbKey& key) {
    conn.open(DbConnectionString::make(dbPath, key));
    for (const char* table : {"sType", "Pic", "TbSet"}) {
        if (conn.columns(QString::fromLatin1(table)).isEmpty()) {
            conn.close();
            throw DbError(0, QStringLiteral("%1 is no picture library (no table %2)")
                                 .arg(dbPath, QString::fromLatin1(table)));
        }
    }
}

void EnsureListIndex(DbConnection& conn) {
    conn.exec(QString::fromLatin1(EnsureListIndexStatement));
    conn.exec(QString::fromLatin1(EnsureTitleIndexStatement));
}

bool HasIndex(DbConnection& conn, const char* name) {
    DbQuery query(conn, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                  {QString::fromLatin1(name)});
    return query.next();
}

bool HasListIndex(DbConnection& conn) {
    return HasIndex(conn, ListIndexName);
}
