/*
 * Builds library keys from the database password in the parsed connection string, adding the
 * trimmed user password for a protected library. It also tells the two kinds of key and a
 * keyed-otherwise error apart.
 */
#include "store/LibraryKey.h"

#include "shell/UnitLib.h"
#include "store/Schema.h"

#include <sqlite3.h>

namespace {
// Between the two parts; a trimmed password never starts with it.
const QChar KeyJoint = QChar(0x1f);
} // namespace

DbKey PlainLibraryKey() {
    return DbConnectionString::parse(LibraryConnStr(QStringLiteral("-"))).key();
}

DbKey PasswordLibraryKey(const QString& password) {
    return {PlainLibraryKey().password + KeyJoint + TrimBlanks(password), ProtectedKdfIter};
}

bool IsPasswordKey(const DbKey& key) {
    // Only the number of rounds sets a password key apart from a plain one.
    return key.kdfIter == ProtectedKdfIter;
}

bool IsKeyedOtherwise(const DbError& error) {
    return (error.code & 0xff) == SQLITE_NOTADB;
}

void WipeText(QString& text) {
    text.fill(QChar(0));
    text.clear();
}
