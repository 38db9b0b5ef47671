#pragma once
// Which files of the watched folder may be imported now. A file is taken only once it has settled:
// its size and last-write time the same across two looks at least `settle` apart, so a picture
// still being copied in is left alone until its writer is done. Linux has no attribute bits: every
// regular file with an accepted extension counts.

#include "shell/RawFileNames.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

#include <chrono>

// The regular files of a folder with an accepted extension, sorted by name: what the watched folder
// and a folder given to open both take.
QList<FolderFile> FolderPictureFiles(const QString& dir);

class TWatchScanner {
public:
    explicit TWatchScanner(std::chrono::milliseconds settle = std::chrono::seconds(1));

    struct Result {
        QStringList ready;      // full paths, sorted by name
        bool unsettled = false; // some files are still changing or too new: look again after settle()
    };
    // Reads only the folder's entries; files are opened by the importer.
    Result Look(const QString& dir);
    std::chrono::milliseconds settle() const { return settle_; }

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        qint64 since = 0; // clock_ time of the look that first saw this size and time
    };
    std::chrono::milliseconds settle_;
    QElapsedTimer clock_;
    QHash<QString, Seen> seen_;
};
