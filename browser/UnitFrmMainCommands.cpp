// Commands on the selected pictures: delete, export, copy/move/link and the clipboard. The work
// on rows is in PictureCommands; these handlers gather the IDs and update the list.

#include "browser/CommandScope.h"
#include "browser/ExportDialog.h"
#include "browser/PictureCommands.h"
#include "browser/UnitFrmMain.h"
#include "browser/UnitFrmcm.h"
#include "shell/FailureText.h"
#include "shell/ShowMsg.h"
#include "store/UnitDM.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressBar>
#include <QTimer>

namespace {
// Makes the item of `id` the only selected and focused one; item 0 when it is not in the list.
void focusItem(TFrmMain& window, int id) {
    const int count = window.List().Count();
    if (count == 0) return;
    const int index = window.List().IndexOf(id);
    window.SelectItem(index >= 0 ? index : 0);
}

} // namespace

void TFrmMain::BtnDelClick() {
    if (Busy()) return;
    const QList<int> ids = SelectedIDs();
    if (ids.isEmpty()) return;
    // The item before the lowest deleted one takes the focus afterwards (item 0 when that was 0).
    const int lowest = List().IndexOf(ids.constLast());
    const int before = lowest > 0 ? List().IdAt(lowest - 1) : 0;
    QList<int> gone;
    const QString error = RunPictureBatch(
        ids, [](int id) { return DeletePictures(DM->Conn, {id}); }, gone);
    // The links that went with their pictures leave the list too.
    RemoveItems(gone);
    if (!error.isEmpty()) ShowMsg(error);
    focusItem(*this, before);
    List1Click();
}

void TFrmMain::BtnCopyClick() {
    if (Busy()) return;
    const QList<int> ids = SelectedIDs();
    if (ids.isEmpty()) return;
    int destination = 0;
    CmOperation operation = CmOperation::Move;
    try {
        TFrmCM dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        destination = dialog.Destination();
        operation = dialog.Operation();
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
        return;
    }
    if (destination == 0 || destination == CurrentCategoryID()) return;
    LastWasMove = operation == CmOperation::Move;
    QList<int> moved;
    const QString error = RunPictureBatch(
        ids,
        [destination, operation](int id) {
            const bool done = CopyMovePicture(DM->Conn, id, destination, operation) != 0;
            return done && operation == CmOperation::Move ? QList<int>{id} : QList<int>();
        },
        moved);
    RemoveItems(moved);
    // Rows already handled stay handled.
    if (!error.isEmpty()) ShowMsg(error);
    if (LastWasMove) {
        if (List().Count() > 0) SelectItem(0);
        List1Click();
    }
}

QString TFrmMain::RunPictureBatch(const QList<int>& ids, PictureBatch::Action action, QList<int>& removed) {
    PictureBatch batch(DM->Conn, ids, std::move(action));
    {
        CommandScope scope(this);
        list_.SetBusy(true);
        ProgressBar->setRange(0, int(ids.size()));
        ProgressBar->setValue(0);
        ProgressBar->show();
        connect(&batch, &PictureBatch::progress, ProgressBar, &QProgressBar::setValue);
        QEventLoop loop;
        connect(&batch, &PictureBatch::finished, &loop, &QEventLoop::quit);
        batch_ = &batch;
        batch.Start();
        loop.exec();
        batch_ = nullptr;
        ProgressBar->hide();
        list_.SetBusy(false);
    }
    removed = batch.Removed();
    if (closeAfterBatch_) QTimer::singleShot(0, this, &QWidget::close);
    return batch.Error();
}

void TFrmMain::BtnExportClick() {
    if (Busy()) return;
    const QList<int> ids = SelectedIDs();
    if (ids.isEmpty()) return;
    if (ids.size() == 1) {
        const int index = List().IndexOf(ids.constFirst());
        const QString path = AskExportPath(this, List().Row(index).PicName);
        if (path.isEmpty()) return;
        QString error;
        {
            CommandScope scope(this);
            try {
                error = ExportPicture(DM->Conn, ids.constFirst(), path);
            } catch (const DbError& e) {
                error = LibraryFailureText(e, DM->Conn.path());
            }
        }
        if (!error.isEmpty()) ShowMsg(QStringLiteral("导出失败：%1").arg(error));
        return;
    }
    const QString folder = AskExportFolder(this);
    if (folder.isEmpty()) return;
    // A step at a time, with progress, like the other commands over the selection.
    ExportResult result;
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    QList<int> none;
    const QString error = RunPictureBatch(
        ids,
        [&](int id) {
            ExportPictureToFolder(DM->Conn, id, dir, result);
            return QList<int>();
        },
        none);
    if (!error.isEmpty()) result.failures << error;
    if (!result.failures.isEmpty())
        ShowMsg(QStringLiteral("%1 张图片未能导出：\n%2")
                    .arg(result.failures.size())
                    .arg(result.failures.join('\n')));
}

void TFrmMain::BtnCopyPICClick() {
    if (Busy()) return;
    const int id = FocusedID();
    if (id == 0) return;
    QImage image;
    try {
        image = ReadPictureImage(DM->Conn, id);
    } catch (const DbError&) {
        // Nothing goes to the clipboard; it keeps what it had.
    }
    if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}
