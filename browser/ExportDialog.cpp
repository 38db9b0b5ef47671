#include "browser/ExportDialog.h"

#include "browser/PictureCommands.h"
#include "codecs/PictureWriter.h"
#include "store/SafeFileName.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
QString lastExportFolder;

// "PNG (*.png)" gives "png".
QString FilterSuffix(const QString& filter) {
    const qsizetype star = filter.lastIndexOf(QLatin1String("*."));
    return star < 0 ? QString() : filter.mid(star + 2).chopped(1);
}
} // namespace

QString AskExportPath(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, QStringLiteral("导出"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(ExportFilters());
    // The dialog adds the chosen type's extension itself, so that it asks before overwriting.
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterSuffix(filter)); });
    if (!lastExportFolder.isEmpty()) dialog.setDirectory(lastExportFolder);
    dialog.selectFile(SafeFileName(title));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    QString path = dialog.selectedFiles().constFirst();
    // A name whose extension names no format ("photo.v2") gets the chosen type's too.
    if (!IsExportSuffix(QFileInfo(path).suffix().toLower()))
        path += QLatin1Char('.') + FilterSuffix(dialog.selectedNameFilter());
    lastExportFolder = QFileInfo(path).absolutePath();
    return path;
}

QString AskExportFolder(QWidget* parent) {
    const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("选择文件夹"), lastExportFolder);
    if (!folder.isEmpty()) lastExportFolder = folder;
    return folder;
}
