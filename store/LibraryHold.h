#pragma once
// The window holds its library folder for as long as it runs, so that a restore from another
// process is refused rather than pull the file from under it. The hold is a lock on the folder,
// not on Pic.mdb: a second descriptor of the library opened and closed in this process would drop
// the engine's own locks on it.

#include <QString>

class LibraryHold {
public:
    explicit LibraryHold(const QString& libraryDir);
    ~LibraryHold();
    LibraryHold(const LibraryHold&) = delete;
    LibraryHold& operator=(const LibraryHold&) = delete;

private:
    int fd_ = -1;
};

// Whether a window holds the library folder.
bool IsLibraryHeld(const QString& libraryDir);
