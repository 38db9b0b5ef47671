#pragma once
// The data module: the one connection to the library and the settings kept in it.

#include "store/DbConnection.h"

#include <QString>
#include <QVariantList>

class TDM {
public:
    TDM() = default;
    ~TDM();

    // Opens DIR/Pic.mdb with the connection string of Global; on failure tries one compaction
    // and opens again, then loads the settings into Global. False with the reason when the
    // library cannot be used (the start-up then shows "不能打开数据库"), or when it is keyed with
    // a password (Locked()).
    bool Open(const QString& libraryDir, QString* reason = nullptr);
    // Whether the last Open found a file keyed otherwise: a protected library.
    bool Locked() const { return locked_; }
    // Opens the locked library with its password and loads the settings; false for a wrong one.
    bool Unlock(const QString& password);
    // Opens the library (unless it is open) with the key it had, with no repair attempt, and
    // loads the settings.
    bool Reopen(QString* reason = nullptr);
    void Close();
    QString LibraryDir() const { return libraryDir_; }
    // The key the open library file has; compaction and a change of protection use it.
    DbKey Key;

    // Reads the eight settings rows into Global; a missing row leaves its field empty.
    void LoadSettings();
    // Writes one settings row (found ignoring letter case; inserted when missing).
    void SaveSetting(const QString& key, const QString& value);

    // Runs one statement with bound parameters; returns the rows affected. Throws DbError.
    int ExecSQL(const QString& sql, const QVariantList& params = {});

    DbConnection Conn;

private:
    QString libraryDir_;
    bool locked_ = false;
};

extern TDM* DM;
