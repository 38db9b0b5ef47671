#include "store/UnitDM.h"

#include "shell/UnitGlobal.h"
#include "store/CompactDatabase.h"
#include "store/Schema.h"
#include "store/SettingsTable.h"

TDM* DM = nullptr;

TDM::~TDM() {
    Close();
}

bool TDM::Open(const QString& libraryDir, QString* reason) {
    Close();
    libraryDir_ = libraryDir;
    const QString dbPath = LibraryFile(libraryDir);
    try {
        OpenLibraryFile(Conn, dbPath);
    } catch (const DbError&) {
        // One silent repair attempt; whether it helped is decided by the second open.
        CompactDatabase(libraryDir);
    }
    try {
        if (!Conn.isOpen()) OpenLibraryFile(Conn, dbPath);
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
