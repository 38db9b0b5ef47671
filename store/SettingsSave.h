#pragma once
// What the settings dialog saves: the seven keys it owns, and the password change. Database
// failures throw DbError; rows already written stay written.

#include "store/DbConnection.h"

#include <QString>

// The dialog's fields as typed; number fields may hold anything.
struct SettingsForm {
    QString autoSec; // "Auto"
    QString watchDir;
    bool userWatch = false;
    bool useWH = false;
    QString maxW; // "MW"
    QString maxH; // "MH"
    bool usePass = false;
    QString snapDir;  // "SNAPDIR"; empty: snapshots/ beside the library
    QString snapKeep; // "SNAPKEEP"
};

// Writes "Auto", "WatchDir", "UserWatch", "USEWH", "MW", "MH" and "USEPASS", each to its own row
// (a missing row is inserted), trimmed, and puts each written value into Global; "SNAPDIR" and
// "SNAPKEEP" likewise, read where they are used. A number field that is not a whole number (MW and
// MH also from 100 to 2048, SNAPKEEP from 0 to 1000) keeps its previous value.
void SaveSettings(DbConnection& conn, const SettingsForm& form);

enum class PasswordChange {
    Changed,    // "密码更改成功"
    Incomplete, // a field is blank: "请输入完整信息"
    Mismatch,   // new and confirmation differ: "验证错误"
    Failed,     // the old password is wrong or the row is missing: "密码更改失败"
};
// Replaces the digest in row "PASSWORD" only when it is the old password's: the statement's own
// condition tests the old digest. Global->Password is left as it is until the next start. When
// `key` is a password key, the file is keyed with the new password first and *key follows it.
PasswordChange ChangePassword(DbConnection& conn, const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation, DbKey* key = nullptr);
