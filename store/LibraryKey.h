#pragma once
// The keys a library file is enciphered with. A library without password protection is keyed
// with the database password alone; a protected one with the database password and the user's
// password together, stretched four times as long, so that the file opens only with both.

#include "store/DbConnection.h"

#include <QString>

// Four times the 64000 rounds this engine stretches a key with by default: the rounds are part
// of the file's key, so they are fixed here rather than taken from whatever engine runs.
inline constexpr int ProtectedKdfIter = 256000;

// The key of a library without password protection (the database password of Global).
DbKey PlainLibraryKey();
// The key of a protected library whose password is `password` (trimmed as the login trims it).
DbKey PasswordLibraryKey(const QString& password);
bool IsPasswordKey(const DbKey& key);

// Whether an open failed because the file is keyed otherwise: a protected library opened
// without its password, or a wrong password. A damaged first page looks the same to the engine.
bool IsKeyedOtherwise(const DbError& error);

// Overwrites the text's characters before it is dropped, so that a password lingers in memory
// no longer than it is used.
void WipeText(QString& text);
