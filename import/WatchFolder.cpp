/*
 * Lists the picture files of a folder and tracks, across repeated looks, how long each file's size
 * and modification time have stayed the same.
 */
#include "import/WatchFolder.h"

#include "shell/RawFileNames.h"
#include "shell/UnitGlobal.h"

#include <QDir>

QList<FolderFile> FolderPictureFiles(const QString& dir) {
    QList<FolderFile> pictures;
    // Listed by bytes: a name that is not UTF-8 must still name its file.
    for (const FolderFile& entry : RegularFiles(QDir(dir).absolutePath()))
        if (Global->AcceptsExtension(ShownFileName(entry.path))) pictures << entry;
    return pictures;
}

TWatchScanner::TWatchScanner(std::chrono::milliseconds settle) : settle_(settle) {
    clock_.start();
}

TWatchScanner::Result TWatchScanner::Look(const QString& dir) {
    Result result;
    const qint64 now = clock_.elapsed();
    QHash<QString, Seen> stillThere;
    for (const FolderFile& entry : FolderPictureFiles(dir)) {
        const QString& path = entry.path;
        // A path seen for the first time gets a default Seen with size -1. It always differs, so
        // the file's timer starts now.
        Seen seen = seen_.value(path);
        if (seen.size != entry.size || seen.modified != entry.modified)
            seen = Seen{entry.size, entry.modified, now};
        // With a settle of 1000 ms, an unchanged file first seen at 0 ms is ready from the look at
        // 1000 ms onward.
        if (now - seen.since >= settle_.count())
            result.ready << path;
        else
            result.unsettled = true;
        stillThere.insert(path, seen);
    }
    // Files gone from the folder are forgotten, so one that reappears starts settling anew.
    seen_ = std::move(stillThere);
    return result;
}
