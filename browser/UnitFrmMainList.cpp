// The picture list of the main window: reload, sort and view commands, the busy protocol and the
// list operations other windows and workers use.

#include "browser/ListSort.h"
#include "browser/PictureListView.h"
#include "browser/ThumbnailLoader.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFrmMain.h"
#include "browser/UnitSeeRecord.h"
#include "shell/UnitGlobal.h"
#include "store/UnitDM.h"

#include <QEventLoop>
#include <QMenu>
#include <QThread>

bool TFrmMain::HasLibrary() const {
    return DM && DM->Conn.isOpen() && Global;
}

int TFrmMain::CurrentCategoryID() const {
    return list_.CurrentCategory();
}

QList<int> TFrmMain::SelectedIDs() const {
    QList<int> ids;
    for (int i : List1->SelectedIndexes())
        ids << list_.IdAt(i);
    return ids;
}

int TFrmMain::FocusedID() const {
    const int index = List1->FocusedIndex();
    return index >= 0 ? list_.IdAt(index) : 0;
}

int TFrmMain::AppendPicture(const PicRow& row, const QImage& thumbnail) {
    UnselectAll();
    const int index = list_.FillListItem(row);
    if (!thumbnail.isNull()) list_.SetThumbnail(row.ID, thumbnail);
    SelectItem(index);
    return index;
}

int TFrmMain::FillListItem(const PicRow& row) {
    return list_.FillListItem(row);
}

void TFrmMain::RemoveItems(const QList<int>& ids) {
    list_.RemoveIds(ids);
}

void TFrmMain::ReplaceThumbnail(int id, const QImage& thumbnail) {
    list_.SetThumbnail(id, thumbnail);
}

void TFrmMain::UnselectAll() {
    List1->UnselectAll();
}

void TFrmMain::SelectItem(int index) {
    List1->SelectOnly(index);
}

void TFrmMain::OpenLibrary() {
    std::vector<Category> categories;
    if (HasLibrary()) {
        try {
            categories = ListCategories(DM->Conn);
        } catch (const DbError&) {
            // An unreadable category table leaves an empty tree and an empty list.
        }
    }
    const int first = categories.empty() ? 0 : categories.front().ID;
    Tree1->Reload(categories, first);
    list_.SetCurrentCategory(first);
    list_.SetListSQL(PicFilter());
    ADO1AfterScroll();
    StartWatch();
}

void TFrmMain::ADO1AfterScroll() {
    WaitForWorkers();
    PreviewTimer->stop();
    ShowPlaceholder();
    list_.Clear();
    ReleaseLoader();
    if (!HasLibrary()) return;
    if (!thumbnailLoader_) {
        thumbnailLoader_ = new ThumbnailLoader(DM->Conn, Global->PicKey, this);
        list_.SetThumbnailLoader(thumbnailLoader_);
    }
    BeginBusy();
    walking_ = true;
    SeeThread = new TSeeRecordThread(list_, DM->Conn, this);
    connect(SeeThread, &TSeeRecordThread::sortFallback, this, &TFrmMain::MarkSortButton);
    connect(SeeThread, &TSeeRecordThread::finished, this, &TFrmMain::SeeRecordEnded);
    SeeThread->Start();
}

void TFrmMain::SeeRecordEnded() {
    walking_ = false;
    if (list_.Count() > 0) {
        SelectItem(0);
        List1Click();
    }
    EndBusy();
    RestoreFocusAfterReload();
    if (treeMenuAt_) {
        Popup1->popup(*treeMenuAt_);
        treeMenuAt_.reset();
    }
    // A folder change that came in during the walk is served now that the walk is over.
    if (folderScanPending_) {
        folderScanPending_ = false;
        FolderChanged();
    }
}

// Keys keep walking the tree when they moved to the category; after a click the arrow keys, Home
// and End belong to the list the click filled.
void TFrmMain::RestoreFocusAfterReload() {
    QWidget* target = focusBeforeBusy_;
    if (!target || (target == Tree1 && Tree1->LastPressByMouse())) target = List1->currentWidget();
    target->setFocus();
}

void TFrmMain::BeginBusy() {
    if (QWidget* focus = focusWidget(); focus && isEnabled()) focusBeforeBusy_ = focus;
    setEnabled(false);
    list_.SetBusy(true);
}

void TFrmMain::EndBusy() {
    setEnabled(true);
    list_.SetBusy(false);
}

void TFrmMain::WaitForThread(QThread* thread) {
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!thread->isFinished()) loop.exec();
}

void TFrmMain::WaitForWorkers() {
    if (!Busy()) return;
    if (AddThread && !AddThread->isFinished()) {
        WaitForThread(AddThread);
        delete AddThread;
        AddThread = nullptr;
    }
    if (SeeThread && !SeeThread->Finished) {
        QEventLoop loop;
        connect(SeeThread, &TSeeRecordThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
        ReleaseLoader();
    }
}

// The loader may be the one whose finished signal led here, so it goes once control is back in
// the event loop.
void TFrmMain::ReleaseLoader() {
    if (!SeeThread) return;
    SeeThread->disconnect(this);
    SeeThread->deleteLater();
    SeeThread = nullptr;
}

void TFrmMain::MarkSortButton() {
    int entry = SortEntryOf(list_.SortStr());
    if (entry < 0) {
        entry = SortEntryID;
        list_.SetSortStr(QStringLiteral("ID"));
    }
    BtnSort[size_t(entry)]->setChecked(true);
}

void TFrmMain::SortClick(QObject* sender) {
    if (Busy()) return;
    const auto it = std::find(BtnSort.begin(), BtnSort.end(), sender);
    list_.SetSortStr(SortFieldOf(int(it - BtnSort.begin())));
    ADO1AfterScroll();
}

void TFrmMain::List1ColumnClick(int column) {
    SortClick(BtnSort[size_t(SortEntryForCaption(PictureListModel::ColumnCaption(column)))]);
}

void TFrmMain::ViewClick(QObject* sender) {
    const bool report = sender != Btnsee1x;
    (report ? btnsee2x : Btnsee1x)->setChecked(true);
    list_.SetReportView(report);
    List1->SetReportView(report);
    ADO1AfterScroll();
}
