// The import sources of the main window: add, paste, dropped files and the watched folder.

#include "browser/UnitFrmMain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

void TFrmMain::BtnAddClick() {
    if (Busy()) return;
}

void TFrmMain::BtnPasteClick() {
    if (Busy()) return;
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    event->acceptProposedAction();
    WMDropFiles(files);
}

void TFrmMain::WMDropFiles(const QStringList& files) {
    Q_UNUSED(files);
}

void TFrmMain::StartWatch() {
    StopWatch();
}

void TFrmMain::StopWatch() {}

void TFrmMain::FolderChanged() {
    // Inside a list walk the scan would wait for the walk it interrupts; it runs when the walk ends.
    if (walking_) {
        folderScanPending_ = true;
        return;
    }
    ScanWatchDir();
}

void TFrmMain::ScanWatchDir() {}
