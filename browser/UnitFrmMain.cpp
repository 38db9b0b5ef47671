/*
 * Builds and runs the main window: the category tree above the preview on the left, the picture
 * list on the right, a toolbar whose actions are shared with the pop-up menus, and a status bar of
 * eleven panels with a hidden progress bar. The constructor calls BuildWindow to create the
 * widgets and wire the signals, then FormCreate to install the hook, restore the saved layout,
 * view and sort, maximize the window and open the library. A close that arrives during a picture
 * batch stops the batch and waits for it. Otherwise FormClose stops the workers, saves the layout
 * while Global still exists, deletes Global and quits.
 */
#include "browser/UnitFrmMain.h"

#include "browser/ListSort.h"
#include "browser/PictureListView.h"
#include "browser/ThumbnailLoader.h"
#include "browser/ToolbarIcons.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFRmAbout.h"
#include "browser/UnitFrmHelpText.h"
#include "browser/UnitSeeRecord.h"
#include "shell/ClosingSnapshot.h"
#include "shell/AppTitle.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitHookUnit.h"
#include "shell/UnitLib.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A status bar panel: as wide as its design width or its text, whichever is more; on a narrow bar
// it gives way and cuts its text with an ellipsis, so that panels never run into each other.
class StatusPanel : public QLabel {
public:
    explicit StatusPanel(int designWidth) : designWidth_(designWidth) {}
    QSize sizeHint() const override {
        // The hint is the wider of the design width and the text plus 8 pixels: with a design
        // width of 50 and text 60 wide, it asks for 68.
        return {qMax(designWidth_, QLabel::sizeHint().width() + 8), QLabel::sizeHint().height()};
    }
    // A minimum width of only 16 lets a narrow bar squeeze the panel, and paintEvent then cuts its
    // text short.
    QSize minimumSizeHint() const override { return {16, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        // The text keeps 3 pixels clear of the frame on each side, and the ellipsis is fitted to
        // the width left.
        const QRect area = contentsRect().adjusted(3, 0, -3, 0);
        p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }

private:
    int designWidth_;
};

constexpr int DesignPanelLeft = 185;
constexpr int DesignPanelView = 275;
constexpr int SplitterWidth = 8;
const QString HelpFile = QStringLiteral("说明.txt");

// Beside the program, or where an installed program's documentation lies; empty when neither.
QString HelpFilePath() {
    // Without Global, the program's own folder is used, with the slash added so the file name can
    // be appended.
    const QString appPath = Global ? Global->AppPath : QCoreApplication::applicationDirPath() + '/';
    for (const QString& place : {appPath + HelpFile, appPath + QStringLiteral("../share/doc/morvane/") + HelpFile})
        if (QFileInfo::exists(place)) return QFileInfo(place).canonicalFilePath();
    return QString();
}
} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    InputQuery = [this](const QString& caption, const QString& prompt, const QString& text) {
        QInputDialog dialog(this);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(text);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        dialog.resize(300, dialog.sizeHint().height()); // room for a category name
        // A cancel returns the text passed in, so a cancel and an unchanged answer give the caller
        // the same result.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : text;
    };
    BuildWindow();
    FormCreate();
}

TFrmMain::~TFrmMain() {
    // FormClose deletes SeeThread and sets it to null, so this delete does nothing after a normal
    // close.
    delete SeeThread;
}

void TFrmMain::BuildWindow() {
    setWindowIcon(ProgramIcon());
    resize(793, 578 + 80);                        // the design's client area plus toolbar and status bar
    setContextMenuPolicy(Qt::PreventContextMenu); // the toolbar cannot be hidden

    Tree1 = new TCategoryTree;
    ImgPreview = new QLabel;
    ImgPreview->setObjectName(QStringLiteral("ImgPreview"));
    ImgPreview->setAlignment(Qt::AlignCenter);
    // With an Ignored size policy, the size of the shown pixmap cannot push the splitter around.
    ImgPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    PanelView = new QWidget;
    PanelView->setObjectName(QStringLiteral("PanelView"));
    PanelView->setBackgroundRole(QPalette::Window);
    PanelView->setAutoFillBackground(true);
    auto* viewLayout = new QVBoxLayout(PanelView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addWidget(ImgPreview);

    Splitter2 = new QSplitter(Qt::Vertical);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->addWidget(Tree1);
    Splitter2->addWidget(PanelView);
    Splitter2->setHandleWidth(SplitterWidth);
    Splitter2->setChildrenCollapsible(false);
    // On resize, extra height goes to the tree while the preview keeps its own height.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    // PanelLEFT is the same object as Splitter2, so its saved width is the width of the whole left
    // column.
    PanelLEFT = Splitter2;
    PanelLEFT->setObjectName(QStringLiteral("PanelLEFT"));

    List1 = new TPictureList(list_);
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(PanelLEFT);
    Splitter1->addWidget(List1);
    Splitter1->setHandleWidth(SplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);

    PreviewTimer = new QTimer(this);
    PreviewTimer->setSingleShot(true);
    // focusMoved restarts this 30 ms single-shot timer, so a quick run of key presses leads to one
    // List1Click once the keys pause.
    PreviewTimer->setInterval(30);
    connect(PreviewTimer, &QTimer::timeout, this, &TFrmMain::List1Click);
    connect(&list_, &QAbstractItemModel::dataChanged, this, &TFrmMain::StatusRowChanged);

    BuildToolBar();
    BuildMenus();
    BuildStatusBar();

    connect(Tree1, &TCategoryTree::currentCategoryChanged, this, [this](int id) {
        // The model gets the new category before ADO1AfterScroll reloads the list from it.
        list_.SetCurrentCategory(id);
        ADO1AfterScroll();
    });
    connect(Tree1, &TCategoryTree::currentNodeClicked, this, &TFrmMain::Tree1Click);
    connect(Tree1, &QTreeWidget::itemDoubleClicked, this, &TFrmMain::N2Click);
    connect(List1, &TPictureList::itemClicked, this, &TFrmMain::List1Click);
    // qOverload picks the start overload with no arguments, which restarts the timer with its set
    // interval.
    connect(List1, &TPictureList::focusMoved, PreviewTimer, qOverload<>(&QTimer::start));
    connect(List1, &TPictureList::itemDoubleClicked, this, &TFrmMain::List1DblClick);
    connect(List1, &TPictureList::columnClicked, this, &TFrmMain::List1ColumnClick);
    connect(Splitter1, &QSplitter::splitterMoved, this, &TFrmMain::Splitter2Moved);
    connect(Splitter2, &QSplitter::splitterMoved, this, &TFrmMain::Splitter2Moved);
}

void TFrmMain::BuildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // Along with the window's PreventContextMenu, hiding this action leaves no way to hide the
    // toolbar.
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto button = [this](QAction*& action, const char* name, const QString& caption, ToolIcon icon,
                               void (TFrmMain::*handler)()) {
        action = new QAction(ToolbarIcon(icon), caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(caption);
        // Sort and View get no handler; BuildMenus gives them drop-down menus instead.
        if (handler) connect(action, &QAction::triggered, this, handler);
        ToolBar1->addAction(action);
    };
    button(BtnAddX, "BtnAddX", QStringLiteral("增加"), ToolIcon::Add, &TFrmMain::BtnAddClick);
    button(BtnDelX, "BtnDelX", QStringLiteral("删除"), ToolIcon::Delete, &TFrmMain::BtnDelClick);
    button(BtnExportX, "BtnExportX", QStringLiteral("导出"), ToolIcon::Export, &TFrmMain::BtnExportClick);
    button(BtnCopyx, "BtnCopyx", QStringLiteral("复制移动"), ToolIcon::CopyMove, &TFrmMain::BtnCopyClick);
    button(BtnCpoyPicX, "BtnCpoyPicX", QStringLiteral("到剪切板"), ToolIcon::ToClipboard,
           &TFrmMain::BtnCopyPICClick);
    button(BtnPaste, "BtnPaste", QStringLiteral("粘贴"), ToolIcon::Paste, &TFrmMain::BtnPasteClick);
    button(BtnFindx, "BtnFindx", QStringLiteral("查找"), ToolIcon::Find, &TFrmMain::btnFindClick);
    button(BtnSortx, "BtnSortx", QStringLiteral("排序"), ToolIcon::Sort, nullptr);
    button(BtnSeex, "BtnSeex", QStringLiteral("查看"), ToolIcon::View, nullptr);
    button(BtnSettingx, "BtnSettingx", QStringLiteral("设置"), ToolIcon::Settings, &TFrmMain::BtnSetClick);
    button(BtnCompactx, "BtnCompactx", QStringLiteral("压缩修复"), ToolIcon::Compact,
           &TFrmMain::BtnCompactClick);
    button(BtnHelp, "BtnHelp", QStringLiteral("帮助"), ToolIcon::Help, &TFrmMain::BtnHelpClick);
    button(BtnAboutX, "BtnAboutX", QStringLiteral("关于"), ToolIcon::About, &TFrmMain::BtnAboutXClick);
}

void TFrmMain::BuildMenus() {
    XPopupMenu1 = new QMenu(this);
    XPopupMenu1->setObjectName(QStringLiteral("XPopupMenu1"));
    auto* sortGroup = new QActionGroup(this);
    for (int i = 0; i < SortEntryCount; ++i) {
        QAction* entry = XPopupMenu1->addAction(QString::fromUtf8(SortEntries[i].caption));
        entry->setObjectName(QStringLiteral("BtnSort%1").arg(i + 1));
        entry->setCheckable(true);
        sortGroup->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, entry] { SortClick(entry); });
        BtnSort[size_t(i)] = entry;
    }
    // This default check holds only until FormCreate calls MarkSortButton with the saved sort.
    BtnSort[SortEntryID]->setChecked(true);

    XPopupMenu2 = new QMenu(this);
    XPopupMenu2->setObjectName(QStringLiteral("XPopupMenu2"));
    auto* viewGroup = new QActionGroup(this);
    Btnsee1x = XPopupMenu2->addAction(QStringLiteral("缩略图"));
    Btnsee1x->setObjectName(QStringLiteral("Btnsee1x"));
    btnsee2x = XPopupMenu2->addAction(QStringLiteral("列表"));
    btnsee2x->setObjectName(QStringLiteral("btnsee2x"));
    for (QAction* entry : {Btnsee1x, btnsee2x}) {
        entry->setCheckable(true);
        viewGroup->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, entry] { ViewClick(entry); });
    }
    Btnsee1x->setChecked(true);

    for (auto [action, menu] : {std::pair{BtnSortx, XPopupMenu1}, std::pair{BtnSeex, XPopupMenu2}}) {
        action->setMenu(menu);
        // InstantPopup opens the menu on any click of the button, as the button has no action of
        // its own.
        if (auto* tool = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action)))
            tool->setPopupMode(QToolButton::InstantPopup);
    }

    PopupMenuX = new QMenu(this);
    PopupMenuX->setObjectName(QStringLiteral("PopupMenuX"));
    // The list's pop-up reuses the toolbar actions, so enabling or disabling an action affects
    // both places.
    PopupMenuX->addActions({BtnAddX, BtnDelX, BtnCopyx, BtnCpoyPicX, BtnExportX, BtnFindx, BtnAboutX});
    List1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(List1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuX->popup(List1->mapToGlobal(at)); });

    Popup1 = new QMenu(this);
    Popup1->setObjectName(QStringLiteral("Popup1"));
    N1 = Popup1->addAction(QStringLiteral("新增"), this, &TFrmMain::N1Click);
    N2 = Popup1->addAction(QStringLiteral("编辑"), this, &TFrmMain::N2Click);
    N3 = Popup1->addAction(QStringLiteral("删除"), this, &TFrmMain::N3Click);
    Tree1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Tree1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Popup1->popup(Tree1->viewport()->mapToGlobal(at)); });
    connect(Tree1, &TCategoryTree::menuRequestedWhileDisabled, this,
            [this](const QPoint& at) { treeMenuAt_ = Tree1->viewport()->mapToGlobal(at); });
}

void TFrmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        // Panel 1 is 100 wide and the only one that stretches, panel 7 is 150, panels 8 and 9 are
        // 120, and the rest are 50.
        auto* panel = new StatusPanel(i == 1 ? 100 : i == 7 ? 150 : i == 8 || i == 9 ? 120 : 50);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        bar->addWidget(panel, i == 1 ? 1 : 0);
        StatusPanels[i] = panel;
    }
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMaximumWidth(200);
    ProgressBar->hide();
    // As a permanent widget, the progress bar sits at the right end of the bar and is shown only
    // while needed.
    bar->addPermanentWidget(ProgressBar);
}

void TFrmMain::FormCreate() {
    setWindowTitle(AppTitle);
    // Print is swallowed desktop-wide from here on; without an X11 desktop the program runs without.
    InstallHook();
    RestoreLayout();
    // A stored ViewStyle of 1 selects the report view; any other value selects thumbnails.
    const bool report = ReadRegInt(QStringLiteral("ViewStyle")) == 1;
    (report ? btnsee2x : Btnsee1x)->setChecked(true);
    list_.SetReportView(report);
    List1->SetReportView(report);
    const QString sortStr = ReadRegStr(QStringLiteral("SortStr"));
    // A blank or all-blank saved sort falls back to sorting by "ID".
    list_.SetSortStr(TrimBlanks(sortStr).isEmpty() ? QStringLiteral("ID") : sortStr);
    // This runs after SetSortStr so the checked sort entry matches the restored sort.
    MarkSortButton();
    setWindowTitle(windowTitle() + QStringLiteral("----版本号:") + ProgramVersionText());
    setAcceptDrops(true);
    setWindowState(Qt::WindowMaximized);
    // The placeholder is shown before OpenLibrary, so the preview is never left blank while the
    // library loads.
    ShowPlaceholder();
    OpenLibrary();
}

void TFrmMain::RestoreLayout() {
    int left = ReadRegInt(QStringLiteral("PanelLEFT"));
    int view = ReadRegInt(QStringLiteral("PanelVIEW"));
    // Sizes that cannot be a panel's leave the design size, as an absent value does.
    if (left < 0) left = DesignPanelLeft;
    if (view < 0) view = DesignPanelView;
    // Splitter1 gets the left width and the rest of the current window width; with the starting
    // width of 793 and a left width of 185, the list asks for 793 − 185 − 8 = 600.
    Splitter1->setSizes({left, qMax(1, width() - left - SplitterWidth)});
    Splitter2->setSizes({qMax(1, height() - view), view});
    // Column 0 is neither restored nor saved, and a negative stored width leaves a column at its
    // default.
    for (int column = 1; column < PictureListModel::ColumnCount; ++column)
        if (const int w = ReadRegInt(QStringLiteral("COL%1").arg(column)); w >= 0)
            List1->SetColumnWidth(column, w);
}

void TFrmMain::SaveLayout() {
    // WriteRegStr takes the value first and the key second; PanelVIEW stores the preview's height,
    // not the tree's.
    WriteRegStr(QString::number(PanelLEFT->width()), QStringLiteral("PanelLEFT"));
    WriteRegStr(QString::number(PanelView->height()), QStringLiteral("PanelVIEW"));
    WriteRegStr(list_.SortStr(), QStringLiteral("SortStr"));
    WriteRegStr(List1->IsReportView() ? QStringLiteral("1") : QStringLiteral("0"),
                QStringLiteral("ViewStyle"));
    for (int column = 1; column < PictureListModel::ColumnCount; ++column)
        WriteRegStr(QString::number(List1->ColumnWidth(column)), QStringLiteral("COL%1").arg(column));
}

void TFrmMain::BringToFront() {
    // Only a minimized window changes state: a maximized one stays maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // A command over many pictures ends after its step in hand; the window closes once it has.
    if (batch_) {
        batch_->Stop();
        closeAfterBatch_ = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmMain::FormClose() {
    // The folder watch stops first. The importer is then asked to stop and waited for before it is
    // deleted, so it never runs against a list that is being taken down.
    StopWatch();
    if (AddThread) {
        AddThread->requestInterruption();
        WaitForThread(AddThread);
        delete AddThread;
        AddThread = nullptr;
    }
    // A walk still going is cut short here: the window is going away with its list.
    delete SeeThread;
    SeeThread = nullptr;
    // The loader is detached from the list before it is deleted, so the model keeps no pointer to
    // a freed loader.
    list_.SetThumbnailLoader(nullptr);
    delete thumbnailLoader_;
    thumbnailLoader_ = nullptr;
    TakeClosingSnapshot();
    // The closing snapshot is taken before the clean-close mark is set.
    MarkClosedCleanly(true);
    // SaveLayout runs only while Global exists, because the lines below delete it.
    if (Global) {
        try {
            SaveLayout();
        } catch (const std::exception&) {
            // An unwritable preference file costs the layout, not the close.
        }
    }
    delete Global;
    Global = nullptr;
    // The hook is removed only after the library state is gone, and the application then leaves
    // its event loop.
    RemoveHook();
    QCoreApplication::quit();
}

void TFrmMain::BtnHelpClick() {
    const QString path = HelpFilePath();
    if (path.isEmpty()) return;
    // The desktop is tried only when it names a text program. If it names none, or openUrl fails,
    // the file opens in the program's own read-only window; a missing file opens nothing at all.
    if (DesktopOpensText() && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    (new TFrmHelpText(path, this))->show();
}

void TFrmMain::BtnAboutXClick() {
    // exec makes the about box modal, and it is destroyed when this function returns.
    TFrmAbout about(this);
    about.exec();
}
