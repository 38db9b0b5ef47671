/*
 * Holds the library folder under a shared, non-blocking flock for as long as a LibraryHold lives.
 * IsLibraryHeld probes with an exclusive lock, which fails while any shared hold is in place.
 */
#include "store/LibraryHold.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
int openFolder(const QString& libraryDir) {
    return ::open(QFile::encodeName(libraryDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
} // namespace

LibraryHold::LibraryHold(const QString& libraryDir) : fd_(openFolder(libraryDir)) {
    // A failed lock goes unreported; closing fd_ in the destructor drops the lock.
    if (fd_ >= 0) ::flock(fd_, LOCK_SH | LOCK_NB);
}

LibraryHold::~LibraryHold() {
    if (fd_ >= 0) ::close(fd_);
}

bool IsLibraryHeld(const QString& libraryDir) {
    const int fd = openFolder(libraryDir);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
