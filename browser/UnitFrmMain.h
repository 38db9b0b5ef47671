#pragma once
// The main window: the category tree with the preview below it, the picture list, the toolbar and
// the status bar. The list's state lives in PictureListModel; the handlers here stay thin. Command
// handlers are grouped by the file that holds them, so each group can grow on its own.

#include "browser/PictureBatch.h"
#include "browser/PictureListModel.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QThread;
class QTimer;
class QToolBar;
class SingleInstance;
class TCategoryTree;
class TPictureList;
class TSeeRecordThread;
class ThumbnailLoader;

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Raises the window in its normal state when another start of the program asks for it.
    void BringToFront();

    // ---- The list, for the importer, the commands and the viewer (UnitFrmMainList.cpp)
    PictureListModel& List() { return list_; }
    const PictureListModel& List() const { return list_; }
    // The current category; 0 when the library has none.
    int CurrentCategoryID() const;
    // IDs of the selected items, walked from the last item to the first.
    QList<int> SelectedIDs() const;
    // ID of the focused item; 0 when none has the focus.
    int FocusedID() const;
    // The importer's new row: unselects all, appends the item with its thumbnail (null: the
    // placeholder), and selects and focuses it. Returns the item's index.
    int AppendPicture(const PicRow& row, const QImage& thumbnail);
    // Appends an item for the row, keeping the selection; returns its index.
    int FillListItem(const PicRow& row);
    void RemoveItems(const QList<int>& ids);
    void ReplaceThumbnail(int id, const QImage& thumbnail);
    void UnselectAll();
    // Makes the item the only selected one and gives it the focus.
    void SelectItem(int index);
    // Opens the categories, makes the first current, drops any find and reloads the list.
    void OpenLibrary();
    // The list reload: waits for workers, empties list and preview, starts the loader.
    void ADO1AfterScroll();
    void MarkSortButton();

    // ---- Busy protocol (UnitFrmMainList.cpp)
    bool Busy() const { return list_.Busy(); }
    void BeginBusy();
    void EndBusy();
    // When busy: waits for an unfinished importer, then an unfinished loader, carrying out the
    // calls they hand over meanwhile, and releases each.
    void WaitForWorkers();
    // The importer (a QThread whose finished signal runs EndBusy); owned here.
    QThread* AddThread = nullptr;
    // The loader of the last reload; owned here.
    TSeeRecordThread* SeeThread = nullptr;
    bool LastWasMove = false;

    // ---- Import sources (UnitFrmMainImport.cpp)
    void StartWatch();
    void StopWatch();
    // A change in the watched folder; during a list walk it is held back until the walk ends.
    void FolderChanged();
    void ScanWatchDir();
    void WMDropFiles(const QStringList& files);
    // Files and folders given on a command line, this start's or a later one's: imported into the
    // current category as dropped ones are, once no worker runs.
    void OpenFiles(const QStringList& names);
    // Answers later starts of the program: raises this window and opens the files they hand over.
    void ServeLaterStarts(SingleInstance& instance);

    // ---- Preview (UnitFrmMainPreview.cpp)
    // Shows the focused item in the preview and the status bar.
    void List1Click();
    QString StatusText(int panel) const;
    QImage PreviewImage() const;

    // The one-line input dialog; tests put an answer here. Cancelling gives back `text`.
    std::function<QString(const QString& caption, const QString& prompt, const QString& text)> InputQuery;

public slots:
    // Toolbar and pop-up menu commands.
    void BtnAddClick();
    void BtnDelClick();
    void BtnExportClick();
    void BtnCopyClick();
    void BtnCopyPICClick();
    void BtnPasteClick();
    void btnFindClick();
    void BtnSetClick();
    void BtnCompactClick();
    void BtnHelpClick();
    void BtnAboutXClick();
    // Sort and view entries; the sender tells which.
    void SortClick(QObject* sender);
    void ViewClick(QObject* sender);
    void List1ColumnClick(int column);
    // Category tree.
    void N1Click();
    void N2Click();
    void N3Click();
    void Tree1Click();
    // List and splitters.
    void List1DblClick();
    void Splitter2Moved();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildWindow();
    void BuildToolBar();
    void BuildMenus();
    void BuildStatusBar();
    void FormCreate();
    void FormClose();
    void RestoreLayout();
    void SaveLayout();
    void ReloadTree(int currentId);
    void SeeRecordEnded();
    void ShowPlaceholder();
    void ShowStatus(const PicRow& row, int index);
    // The status bar follows changes of the row it tells about (texts typed in the viewer).
    void StatusRowChanged(const QModelIndex& first, const QModelIndex& last);
    void ShowViewer();
    bool HasLibrary() const;
    void WaitForThread(QThread* thread);
    void ReleaseLoader();
    // Runs a command over the pictures a step at a time, the window disabled and its progress in
    // the status bar; returns the items to take out of the list and why it stopped early (empty
    // when it went through).
    QString RunPictureBatch(const QList<int>& ids, PictureBatch::Action action, QList<int>& removed);
    void RestoreFocusAfterReload();

    PictureListModel list_;
    int statusId_ = 0; // the row the status bar tells about
    // Thumbnails for the rows on screen; made with the first reload that has a library.
    ThumbnailLoader* thumbnailLoader_ = nullptr;
    bool walking_ = false;
    // The focus before the window was disabled for a reload, which takes it away.
    QPointer<QWidget> focusBeforeBusy_;
    bool folderScanPending_ = false;
    // Where the tree's menu opens once the reload that its right-click started has ended.
    std::optional<QPoint> treeMenuAt_;
    // The command over many pictures under way, and a close asked for meanwhile.
    PictureBatch* batch_ = nullptr;
    bool closeAfterBatch_ = false;

public:
    // Components, named as the window's design names them.
    QToolBar* ToolBar1 = nullptr;
    QAction *BtnAddX = nullptr, *BtnDelX = nullptr, *BtnExportX = nullptr, *BtnCopyx = nullptr,
            *BtnCpoyPicX = nullptr, *BtnPaste = nullptr, *BtnFindx = nullptr, *BtnSortx = nullptr,
            *BtnSeex = nullptr, *BtnSettingx = nullptr, *BtnCompactx = nullptr, *BtnHelp = nullptr,
            *BtnAboutX = nullptr;
    std::array<QAction*, 10> BtnSort{};
    QAction *Btnsee1x = nullptr, *btnsee2x = nullptr;
    QMenu *XPopupMenu1 = nullptr, *XPopupMenu2 = nullptr, *PopupMenuX = nullptr, *Popup1 = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr;
    QSplitter *Splitter1 = nullptr, *Splitter2 = nullptr;
    QWidget *PanelLEFT = nullptr, *PanelView = nullptr;
    QLabel* ImgPreview = nullptr;
    TCategoryTree* Tree1 = nullptr;
    TPictureList* List1 = nullptr;
    std::array<QLabel*, 11> StatusPanels{};
    QProgressBar* ProgressBar = nullptr;
    QTimer* PreviewTimer = nullptr;
};
