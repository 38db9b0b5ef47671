#pragma once
// One connection to an encrypted library file over the SQLite C API of SQLCipher.
// Failures throw DbError with the engine's message.

#include "store/DbError.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

// The key of an encrypted file: the pass phrase the engine stretches into the key, and the
// rounds of that stretching (0: the engine's default). Both must match the ones the file was
// written with.
struct DbKey {
    QString password;
    int kdfIter = 0;
};

// "Data Source=PATH;Database Password=PW", or "Data Source=PATH;Key Iterations=N;Database
// Password=PW" for a key stretched with N rounds. An empty password stands for a file without
// encryption (only the benchmarks use one).
struct DbConnectionString {
    QString path;
    QString password;
    int kdfIter = 0;
    DbKey key() const { return {password, kdfIter}; }
    // Throws DbError when the text has another form.
    static DbConnectionString parse(const QString& text);
    static QString make(const QString& path, const DbKey& key);
};

class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens an existing file and reads its schema, so that a wrong key, a foreign file or
    // damage on the first page fail here rather than at the first query. A missing file fails.
    void open(const QString& connStr);
    // Makes a new, empty encrypted file; fails when the file exists.
    void create(const QString& connStr);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }

    // Runs one statement with bound parameters; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const;

    void begin();
    void commit();
    void rollback();

    // Enciphers every page anew with `key`, in one transaction: a run that is killed leaves the
    // file under the old key, which the next open rolls back to. The connection goes on with the
    // new key.
    void rekey(const DbKey& key);
    // Attaches `path` (an empty file or a database keyed with `key`) as `schema`.
    void attach(const QString& path, const QString& schema, const DbKey& key);

    // The names of a table's columns in their order; empty when there is no such table.
    QStringList columns(const QString& table);

    sqlite3* handle() const { return db_; }
    // Throws DbError with the connection's last message when rc is not a success code.
    void check(int rc) const;

private:
    enum class OpenMode { Existing, Create };
    void openFile(const QString& connStr, OpenMode mode);
    sqlite3* db_ = nullptr;
    QString path_;
};

// One read lock held over several reads, so that each does not take and drop it, and look at the
// file again, on its own. Joins a transaction already open on the connection.
class DbReadTransaction {
public:
    explicit DbReadTransaction(DbConnection& conn);
    ~DbReadTransaction();
    DbReadTransaction(const DbReadTransaction&) = delete;
    DbReadTransaction& operator=(const DbReadTransaction&) = delete;

private:
    DbConnection& conn_;
    const bool joined_;
};

// Rolls back unless commit() was called, so a throw midway leaves no half-written rows. Inside a
// transaction already open on the connection it joins that one: the outer one commits or rolls
// back the whole (a command over many pictures commits them a step at a time).
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& conn);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void commit();

private:
    DbConnection& conn_;
    const bool joined_;
    bool done_ = false;
};
