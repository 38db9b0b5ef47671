// Showing a row of the main list, walking the list, the slide show and the properties panel.

#include "browser/CommandScope.h"
#include "browser/PicPreview.h"
#include "browser/PictureListView.h"
#include "browser/UnitFrmMain.h"
#include "pictureview/PictureView.h"
#include "shell/ShowMsg.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/UnitDM.h"
#include "viewer/UnitFrmView.h"
#include "viewer/ViewerPrefs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <new>
#include <utility>

namespace {
// The slide-show interval and transition time in milliseconds; 0 when "Auto" is no whole number.
int AutoMilliseconds() {
    // Gives 0 with no Global or when AutoSec fails the check. Negative values become 0. For
    // example, " 3 " gives 3000.
    if (!Global || !IsValidValue(Global->AutoSec, 1)) return 0;
    return qMax(0, Global->AutoSec.trimmed().toInt()) * 1000;
}
} // namespace

void TFrmView::TakeFocusedItem() {
    // A focused index of -1 passes through; SelectCurrentItem then does nothing, and LoadPicture
    // clears the view.
    curItem_ = main_.List1->FocusedIndex();
    SelectCurrentItem();
}

void TFrmView::SelectCurrentItem() {
    if (curItem_ < 0) return;
    // CurIndex follows curItem_ only when it is valid, so after BtnShowClick clears curItem_,
    // CurIndex still holds the position to step from.
    CurIndex = curItem_;
    main_.SelectItem(curItem_);
}

void TFrmView::LoadPicture() {
    // Whatever reloads or leaves the row keeps what was typed about it.
    PostPending();
    EndTextMode();
    // The frame on screen now is where the transition starts.
    ImageEnView1->PrepareTransition();
    ImageEnView1->Blank();
    undo_.Drop();
    // The old watcher is disconnected and deleted later, so a decode still running for the
    // previous row never reaches FullPictureReady. Each load gets a new watcher.
    fullDecode_->disconnect(this);
    fullDecode_->deleteLater();
    fullDecode_ = new QFutureWatcher<DecodedPicture>(this);
    connect(fullDecode_, &QFutureWatcherBase::finished, this, &TFrmView::FullPictureReady);
    fullPending_.clear();
    UpdateUndoButtons();
    row_.reset();
    rowEdited_ = false;
    workingId_ = 0;
    changed_ = false;
    fullFailed_ = false;
    EnablePictureCommands(true);
    // An index outside the list leaves no row: both arrows are off and the panel is cleared.
    if (curItem_ < 0 || curItem_ >= main_.List().Count()) {
        curItem_ = -1;
        BtnPrv->setEnabled(false);
        BtnNext->setEnabled(false);
        ShowRowInPanel();
        return;
    }
    const bool several = main_.List().Count() > 1;
    BtnPrv->setEnabled(several);
    BtnNext->setEnabled(several);
    const int id = main_.List().IdAt(curItem_);
    CurID = QString::number(id);
    std::optional<::ShownRow> shown;
    try {
        shown = ReadShownRow(DM->Conn, id);
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
    }
    // If the read failed or found no row, the view stays blank and workingId_ stays 0.
    if (!shown) return ShowRowInPanel();
    row_ = shown->row;
    {
        CommandScope scope(this);
        try {
            // A read-ahead picture is used when it matches this ID and stored stream. Otherwise a
            // reduced decode runs here.
            std::optional<DecodedPicture> decoded = ahead_.Take(id, shown->stored);
            if (!decoded) {
                // Only what the screen can show is decoded now; the full picture follows.
                const QSize size(row_->WidthX, row_->HeightX);
                ImageEnView1->State().SetViewSize(ImageEnView1->viewport()->size());
                const double zoom = ZoomMode == QLatin1String("FIT")
                                        ? PictureViewState::FitZoom(size, ImageEnView1->viewport()->size())
                                        : ZoomPctFor(ZoomMode);
                // Example: a 4000×3000 picture at a zoom of 25 decodes at 1000×750. At a zoom of
                // 100 or more, or with an unknown size, an empty QSize is passed.
                const QSize cover =
                    zoom < 100 && !size.isEmpty() ? (QSizeF(size) * (zoom / 100)).toSize() : QSize();
                decoded = DecodeShownPicture(shown->stored, Global->PicKey, cover);
                // The read-ahead path leaves fullPending_ empty, so StartFullDecode has nothing to
                // start for that picture.
                fullPending_ = decoded->jpeg;
            }
            // A failed decode is thrown so that it reaches the same message as other exceptions.
            if (!decoded->ok()) throw std::runtime_error(decoded->error.toStdString());
            ImageEnView1->SetPicture(decoded->image, decoded->size);
            // Set only once the picture is on screen; after any failure it stays 0.
            workingId_ = id;
            ApplyZoomMode();
            ImageEnView1->RunTransition(ComboEffect->currentIndex(), AutoMilliseconds());
        } catch (const std::bad_alloc& e) {
            // The row's status and panel are still filled in after this message.
            ShowMsg(QString::fromLocal8Bit(e.what()) + QStringLiteral(" 请减少缩放大小"));
        } catch (const std::exception& e) {
            ShowMsg(QString::fromStdString(e.what()));
        }
    }
    FillStatus(*row_);
    ShowRowInPanel();
    aheadTimer_->start();
}

int TFrmView::ZoomPctFor(const QString& mode) const {
    // CST reads the custom value stored on the last zoom item. A preset mode is its own number;
    // anything else gives 100.
    if (mode == QLatin1String("CST")) return ZMX[12]->data().toInt();
    if (IsPresetZoom(mode)) return mode.toInt();
    return 100;
}

void TFrmView::ApplyZoomMode() {
    if (ZoomMode == QLatin1String("FIT"))
        ZoomPct = int(ImageEnView1->Fit());
    else {
        ZoomPct = ZoomPctFor(ZoomMode);
        ImageEnView1->SetZoom(ZoomPct);
    }
    ShowZoomPct();
}

void TFrmView::StartFullDecode() {
    if (fullPending_.isEmpty()) return;
    fullDecode_->setFuture(
        QtConcurrent::run([decode = DecodeFull, jpeg = std::exchange(fullPending_, {})] { return decode(jpeg); }));
}

void TFrmView::FullPictureReady() {
    // Signals from replaced watchers, and from futures that are invalid or cancelled, are ignored.
    if (sender() != fullDecode_ || !fullDecode_->future().isValid() || fullDecode_->future().isCanceled())
        return;
    PlaceFullPicture();
}

void TFrmView::PlaceFullPicture() {
    const DecodedPicture full = fullDecode_->result();
    // The finished decode lets go of the picture: kept there, it would outlive the working copy
    // and its undo step as a third full-size picture.
    fullDecode_->setFuture(QFuture<DecodedPicture>());
    if (full.ok())
        ImageEnView1->ReplaceStandIn(full.image);
    else
        FullDecodeFailed();
}

void TFrmView::FullDecodeFailed() {
    fullFailed_ = true;
    EnablePictureCommands(false);
    // The reduced decode read every block already: what the whole picture lacked was memory.
    ShowMsg(QStringLiteral("内存不足 请减少缩放大小"));
}

void TFrmView::EnablePictureCommands(bool enabled) {
    // Edited, exported, printed or saved, the stand-in would pass for the picture at its reduced size.
    for (QAction* command : {BtnExport, BtnPrview, BtnCopyPic, BtnPaste, BtnRLeft, BtnRRight, BtnRotate,
                             BtnFlip1, BtnFlip2, BtnResize, BtnBorder, BtnContrast, BtnGray, BtnBW, BtnColor,
                             btnEffect, BtnCrop, BtnText, BtnSave})
        command->setEnabled(enabled);
}

QImage TFrmView::WorkingCopy() {
    StartFullDecode();
    if (ImageEnView1->State().IsStandIn() && fullDecode_->future().isValid()) {
        fullDecode_->waitForFinished();
        PlaceFullPicture();
    }
    return ImageEnView1->State().Picture();
}

void TFrmView::ReadAhead() {
    const int count = main_.List().Count();
    if (curItem_ < 0 || count < 2) return;
    // Example: with 5 rows, from row 0 moving backwards, (0+4)%5 gives 4; moving forwards from row
    // 4 gives 0.
    const int next = (curItem_ + (lastStep_ < 0 ? count - 1 : 1)) % count;
    try {
        const std::optional<::ShownRow> shown = ReadShownRow(DM->Conn, main_.List().IdAt(next));
        // Keyed by row ID and stored stream so that LoadPicture's Take can match it.
        if (shown) ahead_.Start(shown->row.ID, shown->stored, Global->PicKey);
    } catch (const DbError&) {
        // Reading ahead is only a help; the picture is read again when it is shown.
    }
}

void TFrmView::FillStatus(const PicRow& row) {
    QStringList texts = StatusTexts(row, CurIndex, main_.List().Count());
    texts[10] = QStringLiteral("%1%").arg(ZoomPct); // the viewer shows its zoom where the list shows the ID
    for (size_t i = 0; i < StatusPanels.size(); ++i)
        SetStatusText(i, texts.value(int(i)));
}

void TFrmView::SetStatusText(size_t panel, const QString& text) {
    QLabel* label = StatusPanels[panel];
    label->setText(text);
    // Sizes and times are short enough to be shown whole; the title keeps its width.
    if (panel >= 7 && panel <= 9) {
        // Example: text 90 wide with a frame of 1 needs 100; panel 8's minimum of 120 wins.
        const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 8;
        label->setFixedWidth(qMax(StatusWidths[panel], needed));
    }
}

void TFrmView::ShowPictureSize() {
    if (!row_) return;
    // Works on a copy with the working copy's size, so panel 7 shows an edited size while row_
    // keeps the stored one.
    PicRow shown = *row_;
    const QSize size = ImageEnView1->State().PictureSize();
    shown.WidthX = size.width();
    shown.HeightX = size.height();
    SetStatusText(7, StatusTexts(shown, CurIndex, main_.List().Count())[7]);
}

void TFrmView::ShowZoomPct() {
    StatusPanels[10]->setText(QStringLiteral("%1%").arg(ZoomPct));
}

void TFrmView::BtnShowClick(QObject* sender) {
    if (curItem_ < 0) return;
    // The show never moves the picture a dialog is working on.
    if (sender == Timer1 && UnderDialog()) return FollowDialogs();
    ImageEnView1->FinishTransition();
    PostPending();
    // curItem_ is cleared first, so with an empty list it stays -1 and LoadPicture clears the
    // view.
    curItem_ = -1;
    main_.UnselectAll();
    const int count = main_.List().Count();
    if (sender == BtnPrv) {
        BtnPlay->setChecked(false);
        Timer1->stop();
        lastStep_ = -1;
        // Stepping back from the first row wraps around: with 5 rows, CurIndex 0 gives 4.
        if (CurIndex >= 1)
            curItem_ = CurIndex - 1;
        else if (count > 0)
            curItem_ = count - 1;
    } else {
        // Timer ticks leave Play checked; only the Next button stops the show.
        if (sender == BtnNext) {
            BtnPlay->setChecked(false);
            Timer1->stop();
        }
        lastStep_ = 1;
        // Stepping on from the last row wraps around: with 5 rows, CurIndex 4 gives 0.
        if (CurIndex < count - 1)
            curItem_ = CurIndex + 1;
        else if (count > 0)
            curItem_ = 0;
    }
    SelectCurrentItem();
    LoadPicture();
}

void TFrmView::BtnPlayClick() {
    showPaused_ = false;
    // An invalid "Auto" value returns here and leaves the timer as it was.
    if (!Global || !IsValidValue(Global->AutoSec, 1)) return;
    const int interval = AutoMilliseconds();
    Timer1->setInterval(interval);
    // "Auto" 0 never advances.
    if (BtnPlay->isChecked() && interval > 0)
        Timer1->start();
    else
        Timer1->stop();
}

bool TFrmView::UnderDialog() const {
    const QWidget* modal = QApplication::activeModalWidget();
    // Any modal window other than the viewer, or any open popup, counts.
    return (modal && modal != this) || QApplication::activePopupWidget();
}

void TFrmView::FollowDialogs() {
    if (closed_) return;
    if (UnderDialog()) {
        // Only a running timer is paused. It resumes only if this code paused it and Play is still
        // checked; once the window is closed, nothing changes.
        if (!Timer1->isActive()) return;
        Timer1->stop();
        showPaused_ = true;
    } else if (std::exchange(showPaused_, false) && BtnPlay->isChecked()) {
        Timer1->start();
    }
}

void TFrmView::BtnPropClick() {
    if (curItem_ < 0) return;
    EndTextMode();
    ExPanel1->setVisible(!ExPanel1->isVisible());
}

void TFrmView::ShowRowInPanel() {
    // PanelEdited returns while filling_ is set, so the texts set here are not taken as edits.
    filling_ = true;
    EditPicName->setText(row_ ? row_->PicName : QString());
    const QString memos[] = {row_ ? row_->Memo1 : QString(), row_ ? row_->Memo2 : QString(),
                             row_ ? row_->Memo3 : QString(), row_ ? row_->Memo4 : QString(),
                             row_ ? row_->Memo5 : QString()};
    for (size_t i = 0; i < EditMemo.size(); ++i)
        EditMemo[i]->setText(memos[i]);
    LabelPicPath->setText(row_ ? row_->PicPath : QString());
    filling_ = false;
}

void TFrmView::PanelEdited() {
    if (filling_ || !row_) return;
    row_->PicName = EditPicName->text();
    row_->Memo1 = EditMemo[0]->text();
    row_->Memo2 = EditMemo[1]->text();
    row_->Memo3 = EditMemo[2]->text();
    row_->Memo4 = EditMemo[3]->text();
    row_->Memo5 = EditMemo[4]->text();
    // The edits stay in row_ until PostPending writes them to the library and the main list.
    rowEdited_ = true;
}

void TFrmView::PostPending() {
    if (!rowEdited_ || !row_) return;
    // Cleared before the save, so a failed save is reported once and not tried again.
    rowEdited_ = false;
    try {
        SavePicTexts(DM->Conn, *row_);
        main_.List().UpdateRow(*row_);
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
    }
}

void TFrmView::EndTextMode() {
    // Only a second layer counts; it is removed, which drops the text rather than merging it.
    if (ImageEnView1->State().LayerCount() < 2) return;
    ImageEnView1->State().RemoveLayer(1);
    LeaveTextTool();
}

void TFrmView::LeaveTextTool() {
    BtnText->setChecked(false);
    BtnSelect[0]->setChecked(true);
    ImageEnView1->SetMouseMode(PictureView::MouseMode::ZoomScroll);
    ImageEnView1->PictureChanged();
}

void TFrmView::UpdateUndoButtons() {
    BtnUndo->setEnabled(undo_.HasStep());
}
