// The import sources of the main window: add, paste, dropped and given files and the watched folder. The
// work is done by the window's import helper; a folder change is held back during a list walk.

#include "browser/UnitFrmMain.h"
#include "browser/FrmMainImport.h"
#include "platform/SingleInstance.h"
#include "shell/RawFileNames.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

void TFrmMain::BtnAddClick() {
    TFrmMainImport::Of(*this).BtnAddClick();
}

void TFrmMain::BtnPasteClick() {
    TFrmMainImport::Of(*this).BtnPasteClick();
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    WMDropFiles(LocalFileNames(event->mimeData()->urls()));
}

void TFrmMain::WMDropFiles(const QStringList& files) {
    TFrmMainImport::Of(*this).WMDropFiles(files);
}

void TFrmMain::OpenFiles(const QStringList& names) {
    TFrmMainImport::Of(*this).OpenFiles(names);
}

void TFrmMain::ServeLaterStarts(SingleInstance& instance) {
    connect(&instance, &SingleInstance::showRequested, this, &TFrmMain::BringToFront);
    connect(&instance, &SingleInstance::openRequested, this,
            [this, &instance] { OpenFiles(instance.takeRequestedFiles()); });
}

void TFrmMain::StartWatch() {
    TFrmMainImport::Of(*this).StartWatch();
}

void TFrmMain::StopWatch() {
    TFrmMainImport::Of(*this).StopWatch();
}

void TFrmMain::FolderChanged() {
    // Inside a list walk the scan would wait for the walk it interrupts; it runs when the walk ends.
    if (walking_) {
        folderScanPending_ = true;
        return;
    }
    ScanWatchDir();
}

void TFrmMain::ScanWatchDir() {
    TFrmMainImport::Of(*this).ScanWatchDir();
}
