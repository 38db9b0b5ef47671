// The picture commands of the second tool bar: each changes the working copy, most of them after
// keeping it as the one undo step. Nothing reaches the library before the save.

#include "editing/ExactTurns.h"
#include "editing/PictureOps.h"
#include "pictureview/PictureView.h"
#include "editing/Selection.h"
#include "shell/ShowMsg.h"
#include "shell/UnitLib.h"
#include "viewer/UnitFrmBorder.h"
#include "viewer/UnitFrmColor.h"
#include "viewer/UnitFrmEffect.h"
#include "viewer/UnitFrmResize.h"
#include "viewer/UnitFrmRotate.h"
#include "viewer/TooLargeRefusal.h"
#include "viewer/UnitFrmView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace {
// The preview dialogs' size at 96 dots per inch, scaled to the screen.
QSize PreviewDialogSize(const QWidget* window) {
    // Example: a screen at 144 dots per inch gives a scale of 1.5 and a dialog of 804×631; at 96
    // the size stays 536×421.
    const double scale = window->logicalDpiX() / 96.0;
    return QSize(int(536 * scale), int(421 * scale));
}
} // namespace

// The call to WorkingCopy makes any background decode finish first, so fullFailed_ holds that
// decode's outcome before a command trusts the picture.
bool TFrmView::HasPicture() {
    if (curItem_ < 0 || ImageEnView1->State().IsEmpty()) return false;
    WorkingCopy();
    return !fullFailed_;
}

QImage TFrmView::SelectionMask() const {
    const PictureViewState& state = ImageEnView1->State();
    return state.Selection.Mask(state.PictureSize());
}

void TFrmView::ShowEdit(const QImage& before, const QImage& edited, bool undoStep) {
    // A null result stops before the undo step or changed_ are touched, so the working copy and
    // both flags stay as they were.
    if (edited.isNull()) {
        ShowMsg(QStringLiteral("内存不足，图片未改变"));
        return;
    }
    if (undoStep) {
        // undoChanged_ records whether the picture was already changed when the step was taken, so
        // an undo can put changed_ back exactly. For the first edit after a load, it records
        // false.
        undo_.Take(before);
        undoChanged_ = changed_;
    }
    changed_ = true;
    // Compared before ShowEdited replaces the picture. Only a size change needs the zoom applied
    // again and panel 7 refreshed: a quarter turn of 800×600 gives 600×800, while a flip keeps the
    // size.
    const bool resized = edited.size() != ImageEnView1->State().PictureSize();
    ImageEnView1->ShowEdited(edited);
    if (!resized) return;
    ApplyZoomMode();
    ShowPictureSize();
}

void TFrmView::BtnCHGClick(QObject* sender) {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    QImage edited;
    // Turns and flips are written over the undo step they replace, when nothing else holds it.
    if (sender == BtnRLeft || sender == BtnRRight)
        edited = TurnQuarters(picture, IIF(sender == BtnRLeft, -1, 1),
                              undo_.Spare(picture.size().transposed(), picture.format()));
    else if (sender == BtnFlip1 || sender == BtnFlip2)
        edited = Flip(picture, IIF(sender == BtnFlip1, Qt::Horizontal, Qt::Vertical),
                      undo_.Spare(picture.size(), picture.format()));
    else if (sender == BtnGray)
        edited = ToGrey(picture, SelectionMask());
    else if (sender == BtnBW)
        edited = ToBlackWhite(picture);
    else if (sender == BtnContrast)
        edited = Contrast(picture, 50, SelectionMask());
    else
        return;
    // The picture as it was before the command becomes the undo step. A sender matching none of
    // the buttons returns above, before any step is taken.
    ShowEdit(picture, edited, true);
    UpdateUndoButtons();
}

void TFrmView::BtnRotateClick() {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    // If another row was loaded while the modal dialog ran, workingId_ no longer matches and the
    // dialog's answer is dropped.
    const int id = workingId_;
    TFrmRotate dialog(picture, this);
    if (dialog.exec() != QDialog::Accepted || workingId_ != id) return;
    // The size of the result is checked before RotatePicture runs, so a refused rotation is never
    // built.
    if (RefuseTooLarge(RotatedSize(picture.size(), dialog.Angle()))) return;
    ShowEdit(picture, RotatePicture(picture, dialog.Angle()), true);
    UpdateUndoButtons();
}

void TFrmView::BtnResizeClick() {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    const int id = workingId_;
    TFrmResize dialog(picture, this);
    if (dialog.exec() != QDialog::Accepted || workingId_ != id) return;
    ShowEdit(picture, dialog.Result(), true);
    UpdateUndoButtons();
}

void TFrmView::BtnBorderClick() {
    if (!HasPicture()) return;
    EndTextMode();
    // One dialog per window, so the next border starts from the width and colour used last.
    if (!BorderDialog) BorderDialog = new TFrmBorder(this);
    const int id = workingId_;
    if (BorderDialog->exec() != QDialog::Accepted || workingId_ != id) return;
    // Unlike rotate and resize, the working copy is read only after the border dialog closes,
    // because the dialog is not given the picture.
    const QImage picture = WorkingCopy();
    if (RefuseTooLarge(BorderedSize(picture.size(), BorderDialog->BorderWidth()))) return;
    ShowEdit(picture, AddBorder(picture, BorderDialog->BorderWidth(), BorderDialog->Colour()), true);
    UpdateUndoButtons();
}

bool TFrmView::ConfirmPreview(PreviewDialog& dialog, const QImage& picture) {
    dialog.resize(PreviewDialogSize(this));
    const int id = workingId_;
    if (dialog.exec() != QDialog::Accepted || workingId_ != id) return false;
    // The lock box is kept only on OK; a cancelled dialog leaves the earlier setting in place.
    lockPreview_ = dialog.LockPreview();
    ShowEdit(picture, dialog.Result(), true);
    return true;
}

void TFrmView::BtnColorClick() {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    // The colour dialog always opens with the lock set, while the effect dialog gets the value
    // from the last confirmed preview.
    lockPreview_ = true;
    TFrmColor dialog(picture, SelectionMask(), lockPreview_, this);
    ConfirmPreview(dialog, picture);
    UpdateUndoButtons();
}

void TFrmView::BtnEffectClick() {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    TFrmEffect dialog(picture, SelectionMask(), lockPreview_, this);
    if (ConfirmPreview(dialog, picture)) UpdateUndoButtons();
}

void TFrmView::BtnCropClick() {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    const QRect bounds = SelectionBounds(SelectionMask());
    // With no selection there is nothing to crop to: a message is shown and the picture is
    // unchanged.
    if (bounds.isEmpty()) {
        ShowMsg(QStringLiteral("请先选中区域"));
        return;
    }
    ShowEdit(picture, CropPicture(picture, bounds), true);
    UpdateUndoButtons();
    // After the crop, the selection is dropped and the first selection tool is checked and run
    // through its own handler.
    ImageEnView1->Deselect();
    BtnSelect[0]->setChecked(true);
    BtnSelectClick(BtnSelect[0]);
}

void TFrmView::BtnPasteClick() {
    if (!HasPicture()) return;
    const QImage pasted = QGuiApplication::clipboard()->image();
    if (pasted.isNull()) {
        ShowMsg(QStringLiteral("剪切板没有图片"));
        return;
    }
    const QImage mask = SelectionMask();
    // EndTextMode is not called here, so with the text tool on, the pasted picture goes to the
    // text layer and no undo step is taken.
    if (PasteIntoTextLayer(pasted, mask)) return;
    const QImage picture = WorkingCopy();
    // The result's size is checked before PasteInto builds it.
    if (RefuseTooLarge(PastedSize(picture.size(), pasted.size(), mask))) return;
    ShowEdit(picture, PasteInto(picture, pasted, mask, SelectionBounds(mask)), true);
    UpdateUndoButtons();
}

void TFrmView::BtnCopyPicClick() {
    if (!HasPicture()) return;
    EndTextMode();
    const QImage picture = WorkingCopy();
    const QRect bounds = SelectionBounds(SelectionMask());
    // With no selection the whole picture is copied, otherwise only the selection's bounding box.
    // The working copy and the undo step are not touched.
    QGuiApplication::clipboard()->setImage(bounds.isEmpty() ? picture : CropPicture(picture, bounds));
}

void TFrmView::BtnUndoClick() {
    if (!undo_.HasStep()) return;
    const bool changed = undoChanged_;
    // An empty `before` and false keep ShowEdit from taking a new step. ShowEdit sets changed_, so
    // it is put back just after from the value saved with the step.
    ShowEdit(QImage(), undo_.Restore(), false);
    changed_ = changed;
    UpdateUndoButtons();
}

void TFrmView::BtnResetClick() {
    if (curItem_ < 0) return;
    // Reloading the row drops every edit and the undo step. The zoom menu's eleventh item is then
    // run through its handler.
    LoadPicture();
    ZMXClick(ZMX[10]);
}
