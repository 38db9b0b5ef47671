// The save: the working copy, with a stamped text merged in, written back into the shown row; the
// main list then shows the saved picture. A failed save says why and keeps the edits.

#include "browser/CommandScope.h"
#include "browser/UnitFrmMain.h"
#include "pictureview/PictureView.h"
#include "shell/ShowMsg.h"
#include "shell/UnitGlobal.h"
#include "store/SaveEditedPicture.h"
#include "store/UnitDM.h"
#include "viewer/UnitFrmView.h"

void TFrmView::BtnSaveClick() {
    // Only into the row the working copy was read from.
    if (!HasPicture() || !row_ || row_->ID != workingId_) return;
    // The import and the list loader also write the row and the list.
    main_.WaitForWorkers();
    PostPending();
    WorkingCopy(); // the full picture, not the stand-in, is merged and saved
    if (ImageEnView1->State().LayerCount() > 1) {
        ImageEnView1->State().MergeLayers();
        LeaveTextTool();
        changed_ = true;
    }
    // An unchanged picture keeps its stored stream: saving it again would only lose detail.
    if (!changed_) return;
    const int id = workingId_;
    EditedSave saved;
    {
        CommandScope scope(this);
        saved = SaveEditedPicture(DM->Conn, id, ImageEnView1->State().Picture(), Global->PicKey);
    }
    if (!saved.ok()) {
        ShowMsg(QStringLiteral("保存失败：") + saved.error);
        return;
    }
    changed_ = false;
    undo_.Drop();
    ImageEnView1->Deselect();
    UpdateUndoButtons();
    try {
        if (std::optional<PicRow> stored = ReadPicRow(DM->Conn, id)) {
            row_ = *stored;
            FillStatus(*row_);
            main_.List().UpdateRow(*row_);
        }
    } catch (const DbError&) {
        // The save went through; only the texts shown about it stay as they were.
    }
    main_.ReplaceThumbnail(id, saved.thumbnail);
    main_.List1Click();
}
