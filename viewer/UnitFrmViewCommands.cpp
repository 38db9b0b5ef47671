// Library commands of the viewer, carried out by the main window's own handlers; the viewer then
// shows whatever the main list has focused.

#include "browser/PictureListView.h"
#include "browser/UnitFrmMain.h"
#include "shell/RawFileNames.h"
#include "viewer/UnitFrmView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

void TFrmView::BtnAddClick() {
    // A busy main window takes no add: nothing to wait for, nothing to jump to.
    if (main_.Busy()) return;
    EndTextMode();
    // Posted before the main window's list changes, so that it lists what was typed.
    PostPending();
    main_.BtnAddClick();
    // No import started (cancelled dialog, busy window): nothing more to do.
    if (!main_.Busy()) return;
    main_.WaitForWorkers();
    TakeFocusedItem();
    LoadPicture();
}

void TFrmView::BtnDelClick() {
    if (curItem_ < 0) return;
    EndTextMode();
    PostPending();
    // An import that ended meanwhile may have moved the main list's selection to its pictures.
    main_.UnselectAll();
    SelectCurrentItem();
    main_.BtnDelClick();
    TakeFocusedItem();
    LoadPicture();
}

void TFrmView::BtnCopyClick() {
    if (curItem_ < 0) return;
    EndTextMode();
    PostPending();
    main_.UnselectAll();
    SelectCurrentItem();
    main_.LastWasMove = false;
    main_.BtnCopyClick();
    if (!main_.LastWasMove) return;
    TakeFocusedItem();
    LoadPicture();
}

void TFrmView::btnPasteNewClick() {
    EndTextMode();
    PostPending();
    const int before = main_.List().Count();
    main_.BtnPasteClick();
    // The paste waits for its import; nothing new means it aborted.
    if (main_.List().Count() == before) return;
    TakeFocusedItem();
    LoadPicture();
}

void TFrmView::WMDropFiles(const QStringList& files) {
    PostPending();
    main_.WMDropFiles(files);
    TakeFocusedItem();
    LoadPicture();
}

void TFrmView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmView::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    WMDropFiles(LocalFileNames(event->mimeData()->urls()));
}
