#include "import/ImportSources.h"

#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"

#include <QFile>
#include <QImageWriter>

QStringList DroppedPictureFiles(const QList<QUrl>& urls) {
    QStringList names;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && Global->AcceptsExtension(url.toLocalFile()))
            names << url.toLocalFile();
    }
    return names;
}

QString SavePastedPicture(const QImage& picture, QString* error) {
    const QString path = GetTempFile() + QStringLiteral(".bmp");
    QFile file(path);
    QString why;
    if (picture.isNull()) {
        why = QStringLiteral("no picture");
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        why = file.errorString();
    } else {
        QImageWriter writer(&file, "bmp");
        if (writer.write(picture) && file.flush())
            return path;
        why = writer.errorString();
        file.remove();
    }
    if (error)
        *error = why;
    return QString();
}
