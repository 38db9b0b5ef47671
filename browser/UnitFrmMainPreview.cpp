// The preview pane and the status bar of the main window, and the double-click that opens a picture.

#include "browser/PicPreview.h"
#include "browser/PictureListView.h"
#include "browser/UnitFrmMain.h"
#include "shell/UnitGlobal.h"
#include "store/UnitDM.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
// The blank picture of an empty preview, framed so that it reads as "no picture" on the panel.
QPixmap PreviewPlaceholder() {
    QPixmap pixmap = QPixmap::fromImage(PictureListModel::Placeholder());
    QPainter p(&pixmap);
    p.setPen(QColor(0xc8, 0xcc, 0xd2));
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}
} // namespace

void TFrmMain::ShowPlaceholder() {
    ImgPreview->setPixmap(PreviewPlaceholder());
}

void TFrmMain::List1Click() {
    PreviewTimer->stop();
    ShowPlaceholder();
    const int index = List1->FocusedIndex();
    if (index < 0 || !HasLibrary()) return;
    std::optional<PicPreview> preview;
    try {
        preview = LoadPicPreview(DM->Conn, list_.IdAt(index), Global->PicKey, ImgPreview->size());
    } catch (const DbError&) {
        return; // a row that cannot be read shows nothing, like a row that has gone
    }
    if (!preview) return;
    if (!preview->image.isNull()) ImgPreview->setPixmap(QPixmap::fromImage(preview->image));
    ShowStatus(preview->row, index);
}

void TFrmMain::ShowStatus(const PicRow& row, int index) {
    statusId_ = row.ID;
    const QStringList texts = StatusTexts(row, index, list_.Count());
    for (size_t i = 0; i < StatusPanels.size(); ++i)
        StatusPanels[i]->setText(texts.value(int(i)));
}

void TFrmMain::StatusRowChanged(const QModelIndex& first, const QModelIndex& last) {
    const int index = list_.IndexOf(statusId_);
    if (index >= first.row() && index <= last.row()) ShowStatus(list_.Row(index), index);
}

QString TFrmMain::StatusText(int panel) const {
    return StatusPanels.at(size_t(panel))->text();
}

QImage TFrmMain::PreviewImage() const {
    return ImgPreview->pixmap().toImage();
}

void TFrmMain::Splitter2Moved() {
    // Dragging sends many moves; the preview is fitted again once they pause.
    PreviewTimer->start();
}

void TFrmMain::List1DblClick() {
    const int focused = List1->FocusedIndex();
    if (focused < 0) return;
    UnselectAll();
    List1->Select(focused, true);
    ShowViewer();
}
