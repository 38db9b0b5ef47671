#pragma once
// Where the library lives: beside the program for a portable copy, in the user's data folder for an
// installed program.

#include <QString>

// The folder of the library for a program in appPath: appPath itself when a Pic.mdb lies there (a
// portable copy, or a build folder), otherwise $XDG_DATA_HOME/Morvane. An installed program's
// folder never receives a library, even when it is writable (as /usr/bin is for root).
QString DefaultLibraryDir(const QString& appPath);

// Makes the folder (private, 0700) and an empty library in it when none is there. Throws DbError
// when the library cannot be made.
void EnsureLibrary(const QString& libraryDir);
