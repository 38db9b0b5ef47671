#include "import/WatchFolder.h"

#include "shell/UnitGlobal.h"

#include <QDir>

TWatchScanner::TWatchScanner(std::chrono::milliseconds settle) : settle_(settle) {
    clock_.start();
}

TWatchScanner::Result TWatchScanner::Look(const QString& dir) {
    Result result;
    const qint64 now = clock_.elapsed();
    QHash<QString, Seen> stillThere;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || !Global->AcceptsExtension(entry.fileName())) continue;
        const QString path = entry.absoluteFilePath();
        Seen seen = seen_.value(path);
        if (seen.size != entry.size() || seen.modified != entry.lastModified())
            seen = Seen{entry.size(), entry.lastModified(), now};
        if (now - seen.since >= settle_.count())
            result.ready << path;
        else
            result.unsettled = true;
        stillThere.insert(path, seen);
    }
    seen_ = std::move(stillThere);
    return result;
}
