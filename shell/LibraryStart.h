#pragma once
// Opening the library at start: the login when the library is protected, and the key of its file
// brought in line with the protection once the password is known.

#include <QString>

enum class LibraryStart {
    Ready,      // DM is open; the main window may come
    Cancelled,  // the user gave up at the login: end without a message
    CannotOpen, // "不能打开数据库"
};

// Opens DIR/Pic.mdb into DM. A file keyed with a password opens through the login; a library
// whose USEPASS is "1" asks for the password as well, and its file is then keyed with it.
LibraryStart OpenLibraryAtStart(const QString& libraryDir);
