#pragma once
// The reasons a command fails, told in the user's language and naming what failed. The common
// causes get a text of our own; the rare rest keeps the system's reason after it.

#include <QString>

class DbError;

// A failed statement on the library at `libraryPath`: disk full, used by another program,
// damaged, cannot be written.
QString LibraryFailureText(const DbError& error, const QString& libraryPath);

// A file that could not be written; `osError` is the errno of the failing call.
QString FileWriteFailureText(const QString& path, int osError);
// The same for the errno the failing call just left.
QString LastWriteFailureText(const QString& path);

// A picture (a stored one, or a file) that could not be read back whole.
QString PictureReadFailureText(const QString& name);
