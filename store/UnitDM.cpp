#include "store/UnitDM.h"

#include "shell/UnitGlobal.h"
#include "store/CompactDatabase.h"
#include "store/LibraryKey.h"
#include "store/Schema.h"
#include "store/SettingsTable.h"

#include <QFile>

TDM* DM = nullptr;

namespace {
// A file that a wrong key cannot read and that has the shape of an enciphered library: whole
// pages, and not the readable header of a file without encryption. A short or foreign file goes
// the way of any other failure instead of asking for a password.
bool LooksKeyedOtherwise(const QString& dbPath, const DbError& error) {
    constexpr qint64 PageBytes = 4096;
    QFile file(dbPath);
    if (!IsKeyedOtherwise(error) || !file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    return size > 0 && size % PageBytes == 0 && !file.read(16).startsWith("SQLite format 3");
}
} // namespace

TDM::~TDM() {
    Close();
}

bool TDM::Open(const QString& libraryDir, QString* reason) {
    Close();
    libraryDir_ = libraryDir;
    locked_ = false;
    Key = PlainLibraryKey();
    const QString dbPath = LibraryFile(libraryDir);
    try {
        OpenLibraryFile(Conn, dbPath, Key);
    } catch (const DbError& e) {
        if (LooksKeyedOtherwise(dbPath, e)) {
            locked_ = true;
            if (reason) *reason = e.message;
            return false;
        }
        // One silent repair attempt; whether it helped is decided by the second open.
        CompactDatabase(libraryDir);
    }
    return Reopen(reason);
}

bool TDM::Unlock(const QString& password) {
    const DbKey previous = Key;
    Key = PasswordLibraryKey(password);
    locked_ = !Reopen();
    if (locked_) Key = previous;
    return !locked_;
}

bool TDM::Reopen(QString* reason) {
    try {
        if (!Conn.isOpen()) OpenLibraryFile(Conn, LibraryFile(libraryDir_), Key);
        LoadSettings();
    } catch (const DbError& e) {
        Conn.close();
        if (reason) *reason = e.message;
        return false;
    }
    try {
        EnsureListIndex(Conn);
    } catch (const DbError&) {
        // A library that cannot take the index (read-only) still lists, only slower.
    }
    return true;
}

void TDM::Close() {
    Conn.close();
}

void TDM::LoadSettings() {
    QString* fields[] = {&Global->AutoSec, &Global->WatchDir, &Global->UserWatch, &Global->UseWH,
                         &Global->MaxW,    &Global->MaxH,     &Global->UsePass,   &Global->Password};
    const QStringList& keys = SettingKeys();
    for (int i = 0; i < keys.size(); ++i)
        *fields[i] = ReadSetting(Conn, keys[i]).value_or(QString());
}

void TDM::SaveSetting(const QString& key, const QString& value) {
    WriteSetting(Conn, key, value);
}

int TDM::ExecSQL(const QString& sql, const QVariantList& params) {
    return Conn.exec(sql, params);
}
