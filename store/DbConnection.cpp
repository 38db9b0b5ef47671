#include "store/DbConnection.h"

#include "store/DbQuery.h"
#include "store/TextCollation.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {
const QString SourcePrefix = QStringLiteral("Data Source=");
const QString PasswordPart = QStringLiteral(";Database Password=");
const QString IterationsPart = QStringLiteral(";Key Iterations=");
constexpr int PageCacheKiB = 16 * 1024;
} // namespace

DbConnectionString DbConnectionString::parse(const QString& text) {
    const qsizetype cut = text.indexOf(PasswordPart);
    if (!text.startsWith(SourcePrefix) || cut < SourcePrefix.size())
        throw DbError(0, QStringLiteral("connection string has an unknown form"));
    DbConnectionString result;
    result.path = text.mid(SourcePrefix.size(), cut - SourcePrefix.size());
    result.password = text.mid(cut + PasswordPart.size());
    const qsizetype rounds = result.path.lastIndexOf(IterationsPart);
    if (rounds >= 0) {
        bool ok = false;
        result.kdfIter = result.path.mid(rounds + IterationsPart.size()).toInt(&ok);
        if (!ok || result.kdfIter <= 0)
            throw DbError(0, QStringLiteral("connection string has an unknown form"));
        result.path.truncate(rounds);
    }
    if (result.path.isEmpty()) throw DbError(0, QStringLiteral("connection string names no file"));
    return result;
}

QString DbConnectionString::make(const QString& path, const DbKey& key) {
    const QString rounds = key.kdfIter > 0 ? IterationsPart + QString::number(key.kdfIter) : QString();
    return SourcePrefix + path + rounds + PasswordPart + key.password;
}

DbConnection::~DbConnection() {
    close();
}

void DbConnection::open(const QString& connStr) {
    openFile(connStr, OpenMode::Existing);
}

void DbConnection::create(const QString& connStr) {
    openFile(connStr, OpenMode::Create);
}

void DbConnection::openFile(const QString& connStr, OpenMode mode) {
    close();
    const bool create = mode == OpenMode::Create;
    const DbConnectionString parts = DbConnectionString::parse(connStr);
    const QFileInfo file(parts.path);
    if (create && file.exists()) throw DbError(0, QStringLiteral("%1 exists already").arg(parts.path));
    if (!create && !file.isFile())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("%1 does not exist").arg(parts.path));

    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(QFile::encodeName(parts.path).constData(), &db_, flags, nullptr);
    path_ = parts.path;
    try {
        check(rc);
        // Before any statement: compaction and repair sort through their own connections too.
        check(RegisterTextCollation(db_));
        QByteArray key = parts.password.toUtf8();
        const int keyed = key.isEmpty() ? SQLITE_OK : sqlite3_key(db_, key.constData(), int(key.size()));
        key.fill('\0');
        check(keyed);
        if (parts.kdfIter > 0) exec(QStringLiteral("PRAGMA kdf_iter = %1").arg(parts.kdfIter));
        // The page size is not kept in the file; it must be set before the first page is read.
        exec(QStringLiteral("PRAGMA cipher_page_size = 4096"));
        DbQuery version(*this, QStringLiteral("PRAGMA cipher_version"));
        if (!version.next() || version.text(0).isEmpty())
            throw DbError(0, QStringLiteral("the database engine has no encryption"));
        sqlite3_busy_timeout(db_, 5000);
        // Reading the schema is the first read of the file: a wrong key, a foreign file or a
        // damaged first page fail here.
        DbQuery schema(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        schema.next();
        // Rollback journal with full sync: a committed picture survives a crash or power loss,
        // and the library stays one file that a plain copy backs up.
        exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        exec(QStringLiteral("PRAGMA synchronous = FULL"));
        // A few pictures' worth of pages (the default holds less than one photograph): a row just
        // written reads back from memory instead of being deciphered page by page again, and a
        // large insert does not spill to the file, with an extra journal sync, before its commit.
        exec(QStringLiteral("PRAGMA cache_size = -%1").arg(PageCacheKiB));
    } catch (...) {
        close();
        throw;
    }
}

void DbConnection::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void DbConnection::check(int rc) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    const QString message =
        db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DbError(rc, message);
}

int DbConnection::exec(const QString& sql, const QVariantList& params) {
    DbQuery query(*this, sql, params);
    while (query.next()) {
    }
    return sqlite3_changes(db_);
}

qint64 DbConnection::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

void DbConnection::begin() {
    // IMMEDIATE takes the write lock at once, so a second process waits here instead of
    // failing halfway through the transaction.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void DbConnection::commit() {
    exec(QStringLiteral("COMMIT"));
}

void DbConnection::rollback() {
    if (db_ && !sqlite3_get_autocommit(db_)) exec(QStringLiteral("ROLLBACK"));
}

void DbConnection::rekey(const DbKey& key) {
    int rounds = key.kdfIter;
    if (rounds <= 0) {
        DbQuery engineDefault(*this, QStringLiteral("PRAGMA cipher_default_kdf_iter"));
        engineDefault.next();
        rounds = int(engineDefault.integer(0));
    }
    // The rounds of the new key only; the pages are still read with the old one.
    exec(QStringLiteral("PRAGMA rekey_kdf_iter = %1").arg(rounds));
    QByteArray bytes = key.password.toUtf8();
    const int rc = sqlite3_rekey_v2(db_, "main", bytes.constData(), int(bytes.size()));
    bytes.fill('\0');
    check(rc);
}

void DbConnection::attach(const QString& path, const QString& schema, const DbKey& key) {
    exec(QStringLiteral("ATTACH DATABASE ? AS \"%1\" KEY ?").arg(schema), {path, key.password});
    if (key.kdfIter > 0) exec(QStringLiteral("PRAGMA \"%1\".kdf_iter = %2").arg(schema).arg(key.kdfIter));
}

QStringList DbConnection::columns(const QString& table) {
    // table_info takes no bound parameter; the name is quoted as an identifier instead.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    DbQuery info(*this, QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    QStringList names;
    while (info.next())
        names << info.text(QStringLiteral("name"));
    return names;
}

DbReadTransaction::DbReadTransaction(DbConnection& conn)
    : conn_(conn), joined_(conn.handle() && !sqlite3_get_autocommit(conn.handle())) {
    if (!joined_) conn_.exec(QStringLiteral("BEGIN DEFERRED"));
}

DbReadTransaction::~DbReadTransaction() {
    if (joined_) return;
    try {
        conn_.exec(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        // Nothing was written; the lock goes with the connection at worst.
    }
}

DbTransaction::DbTransaction(DbConnection& conn)
    : conn_(conn), joined_(conn.handle() && !sqlite3_get_autocommit(conn.handle())) {
    if (!joined_) conn_.begin();
}

DbTransaction::~DbTransaction() {
    if (!done_ && !joined_) {
        try {
            conn_.rollback();
        } catch (const DbError&) {
            // The connection is gone or broken; SQLite rolls back on close.
        }
    }
}

void DbTransaction::commit() {
    if (!joined_) conn_.commit();
    done_ = true;
}
