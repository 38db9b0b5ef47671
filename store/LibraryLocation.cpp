/*
 * Chooses the library folder and, when no library is there yet, creates the folder with an empty
 * library in it.
 */
#include "store/LibraryLocation.h"

#include "store/DbError.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString DefaultLibraryDir(const QString& appPath) {
    // A library already beside the program wins; otherwise the platform's generic data folder is
    // used.
    if (QFileInfo::exists(LibraryFile(appPath))) return QDir(appPath).absolutePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Morvane"));
}

void EnsureLibrary(const QString& libraryDir) {
    const QString path = LibraryFile(libraryDir);
    // An existing file is left as it is, whatever it holds.
    if (QFileInfo::exists(path)) return;
    if (!QDir().mkpath(libraryDir))
        throw DbError(0, QStringLiteral("cannot make the folder %1").arg(libraryDir));
    // Runs even when the folder already existed without a library; a failure here is not reported.
    QFile::setPermissions(libraryDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    CreateLibrary(path);
}
