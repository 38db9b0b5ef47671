#pragma once
// Turning a picture title into a file name that stays inside the folder it is written to.

#include <QString>

// Replaces path separators, control characters and characters no file system takes, strips
// leading dots and blanks, and gives "_" for a title that is left empty. The result never
// names a parent or the folder itself.
QString SafeFileName(const QString& title);
