#pragma once
// Writing files safely: private files for the library and everything made from it, and files
// put into a folder without ever writing through a name that is already there.

#include <QByteArray>
#include <QFile>
#include <QString>

// The mode of the library, its journal, backups and temporary files: the user's alone.
inline constexpr QFile::Permissions PrivateFileMode = QFile::ReadOwner | QFile::WriteOwner;

// Creates `path` empty with the private mode, replacing nothing (false when it exists or
// cannot be made).
bool CreatePrivateFile(const QString& path);

// Writes `bytes` as a new file in the folder of `path` and renames it to `path`, replacing
// whatever has that name (a symbolic link included, never what it points to). The file gets
// the mode the user's umask gives new files (exported pictures are meant to be shared).
// Empty on success, else why nothing was written.
QString WriteNewFile(const QString& path, const QByteArray& bytes);

// fsync of a file (opened for writing) or of a folder, so that a rename in it is on the disk.
bool SyncPath(const QString& path, bool directory);

// rename(2): replaces `to` at once, on one file system.
bool RenameFile(const QString& from, const QString& to);

// `base` when nothing has that name, else the first of base.1, base.2, ... that is free, so that
// no earlier copy kept under such a name is ever replaced.
QString FirstFreeName(const QString& base);
