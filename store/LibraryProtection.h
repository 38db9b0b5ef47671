#pragma once
// Password protection of the library file: keying it with the user's password while USEPASS is
// "1", and back with the database password alone when it is switched off. The file's key is
// changed in place in one transaction, so a run that is killed leaves it under the old key; the
// settings rows are written beside it, and the next open settles whatever a cut-short run left.

#include "store/DbConnection.h"

#include <QString>

// Whether `password` (trimmed) is the library's password: its digest is the one in row PASSWORD.
bool PasswordMatches(DbConnection& conn, const QString& password);

// Keys the open library with `password` (protect) or the database password alone, unless it
// has that key already. Returns the key the file has now. Throws DbError; the file then keeps
// its old key.
DbKey KeyLibrary(DbConnection& conn, const DbKey& current, bool protect, const QString& password);

// After an open with `key`: a file keyed with a password is protected whatever USEPASS says, and
// its password is the one it opened with (a switch-off or a password change was cut short); a
// file keyed without one while USEPASS is "1" gets keyed with `password`, which the caller has
// checked against the digest (a library protected before its file was, or a switch-on cut
// short). Returns the key the file has now. Throws DbError.
DbKey SettleProtection(DbConnection& conn, const DbKey& key, const QString& password);
