// The viewer window: its tool bars, properties panel, picture view and status bar; opening and
// closing.

#include "viewer/UnitFrmView.h"

#include "browser/ToolbarIcons.h"
#include "browser/UnitFrmMain.h"
#include "pictureview/PictureView.h"
#include "transitions/Transitions.h"
#include "shell/AppTitle.h"
#include "shell/UnitLib.h"
#include "viewer/FoldedCaptions.h"
#include "viewer/RulerBox.h"
#include "viewer/UnitFrmNav.h"
#include "viewer/ViewerIcons.h"
#include "viewer/ViewerPrefs.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points to that window.
TFrmView* ViewerWindow = nullptr;

namespace {
// The caption serves as both the button's text and its tooltip.
QAction* AddButton(QToolBar* bar, const QString& caption, const QIcon& icon) {
    QAction* action = bar->addAction(icon, caption);
    action->setToolTip(caption);
    return action;
}

QToolBar* MakeBar(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The second bar's captions are long: no spacing between them, and folded where they do not fit.
    bar->layout()->setSpacing(0);
    return bar;
}
} // namespace

// The build order matters: the zoom menu attaches to BtnZoom, made in BuildToolBars; the ruler
// must exist before it follows the view; and the widgets go into the layout top to bottom only
// once all exist, with the view taking the stretch.
TFrmView::TFrmView(TFrmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
    ViewerWindow = this;
    // Closing leaves the object alive, so the window can be shown again with its state; the
    // destructor runs only when the object is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildToolBars();
    BuildZoomMenu();
    BuildPanel();
    RulerBox1 = new TRulerBox(this);
    RulerBox1->hide();
    ImageEnView1 = new PictureView(this);
    ImageEnView1->SetTransitionRenderer(RenderTransition);
    RulerBox1->Follow(ImageEnView1);
    BuildTextTool();
    BuildStatusBar();
    layout->addWidget(tools);
    layout->addWidget(tool2);
    layout->addWidget(ExPanel1);
    layout->addWidget(RulerBox1);
    layout->addWidget(ImageEnView1, 1);
    layout->addWidget(StatusBar1);

    Timer1 = new QTimer(this);
    // The timer passes itself to BtnShowClick, the slot the previous and next buttons also use
    // with their own action as the sender; no interval is set here.
    connect(Timer1, &QTimer::timeout, this, [this] { BtnShowClick(Timer1); });
    // Ticks every 20 ms into TimerHelpTimer once started; nothing here starts it.
    TimerHelp = new QTimer(this);
    TimerHelp->setInterval(20);
    connect(TimerHelp, &QTimer::timeout, this, &TFrmView::TimerHelpTimer);
    aheadTimer_ = new QTimer(this);
    // Single-shot at 300 ms: ReadAhead runs once per start, and starting it again before then
    // pushes the call back.
    aheadTimer_->setSingleShot(true);
    aheadTimer_->setInterval(300);
    connect(aheadTimer_, &QTimer::timeout, this, &TFrmView::ReadAhead);
    fullDecode_ = new QFutureWatcher<DecodedPicture>(this);
    connect(fullDecode_, &QFutureWatcherBase::finished, this, &TFrmView::FullPictureReady);

    connect(ImageEnView1, &PictureView::ZoomIn, this, &TFrmView::ImageEnView1ZoomIn);
    connect(ImageEnView1, &PictureView::ZoomOut, this, &TFrmView::ImageEnView1ZoomOut);
    connect(ImageEnView1, &PictureView::DblClick, this, &TFrmView::ImageEnView1DblClick);
    // StartFullDecode runs after the view paints, so the full decode begins once something is on
    // screen; its end arrives through fullDecode_ and FullPictureReady.
    connect(ImageEnView1, &PictureView::Painted, this, &TFrmView::StartFullDecode);
    // Keys reach the window whatever control has the focus.
    qApp->installEventFilter(this);
    FormCreate();
}

TFrmView::~TFrmView() {
    qApp->removeEventFilter(this);
    if (ViewerWindow == this) ViewerWindow = nullptr;
}

void TFrmView::BuildToolBars() {
    tools = MakeBar(this);
    BtnFull = AddButton(tools, QStringLiteral("全屏"), ViewerToolIcon(ViewerIcon::Full));
    BtnExplore = AddButton(tools, QStringLiteral("浏览"), ViewerToolIcon(ViewerIcon::Explore));
    BtnNav = AddButton(tools, QStringLiteral("导航"), ViewerToolIcon(ViewerIcon::Navigator));
    BtnHelp = AddButton(tools, QStringLiteral("帮助"), ToolbarIcon(ToolIcon::Help));
    tools->addSeparator();
    SelectGroup = new QActionGroup(this);
    const QStringList selectCaptions{"移动鼠标",   "选择鼠标", "选择圆形",
                                     "选择多边形", "选择魔棒", "选择Lasso"};
    // Six captions, six actions: action i takes icon Select0 + i, and the group, exclusive by
    // default, keeps one mode checked.
    for (int i = 0; i < 6; ++i) {
        BtnSelect[size_t(i)] =
            AddButton(tools, selectCaptions[i], ViewerToolIcon(ViewerIcon(int(ViewerIcon::Select0) + i)));
        BtnSelect[size_t(i)]->setCheckable(true);
        SelectGroup->addAction(BtnSelect[size_t(i)]);
    }
    tools->addSeparator();
    BtnPrv = AddButton(tools, QStringLiteral("前一张"), ViewerToolIcon(ViewerIcon::Previous));
    BtnNext = AddButton(tools, QStringLiteral("后一张"), ViewerToolIcon(ViewerIcon::Next));
    BtnPlay = AddButton(tools, QStringLiteral("播放"), ViewerToolIcon(ViewerIcon::Play));
    BtnPlay->setCheckable(true);
    auto* effect = new QWidget(tools);
    auto* effectLayout = new QVBoxLayout(effect);
    effectLayout->setContentsMargins(4, 2, 4, 2);
    effectLayout->setSpacing(1);
    ComboEffect = new QComboBox(effect);
    ComboEffect->setFixedWidth(100);
    ComboEffect->setEditable(false);
    ComboEffect->setFocusPolicy(Qt::NoFocus);
    // Items follow the transition kinds, so an item's index is its kind; FormClose stores that
    // index.
    for (int kind = 0; kind < TransitionKindCount; ++kind)
        ComboEffect->addItem(TransitionName(kind));
    auto* effectCaption = new QLabel(QStringLiteral("效果"), effect);
    effectCaption->setAlignment(Qt::AlignHCenter);
    effectLayout->addWidget(ComboEffect);
    effectLayout->addWidget(effectCaption);
    tools->addWidget(effect);
    tools->addSeparator();
    BtnZoomIn = AddButton(tools, QStringLiteral("放大"), ViewerToolIcon(ViewerIcon::ZoomIn));
    BtnZoomOut = AddButton(tools, QStringLiteral("缩小"), ViewerToolIcon(ViewerIcon::ZoomOut));
    BtnZoom = AddButton(tools, QStringLiteral("缩放"), ViewerToolIcon(ViewerIcon::Zoom));
    BtnPrview = AddButton(tools, QStringLiteral("打印预览"), ViewerToolIcon(ViewerIcon::PrintPreview));
    BtnRuler = AddButton(tools, QStringLiteral("尺规"), ViewerToolIcon(ViewerIcon::Ruler));
    BtnRuler->setCheckable(true);

    connect(BtnFull, &QAction::triggered, this, &TFrmView::BtnFullClick);
    connect(BtnExplore, &QAction::triggered, this, &TFrmView::BtnExploreClick);
    connect(BtnNav, &QAction::triggered, this, &TFrmView::BtnNavClick);
    connect(BtnHelp, &QAction::triggered, this, &TFrmView::BtnHelpClick);
    connect(SelectGroup, &QActionGroup::triggered, this, &TFrmView::BtnSelectClick);
    // Both buttons share BtnShowClick, which tells them apart by the action passed in.
    connect(BtnPrv, &QAction::triggered, this, [this] { BtnShowClick(BtnPrv); });
    connect(BtnNext, &QAction::triggered, this, [this] { BtnShowClick(BtnNext); });
    connect(BtnPlay, &QAction::triggered, this, &TFrmView::BtnPlayClick);
    connect(BtnZoomIn, &QAction::triggered, this, [this] { BtnZoomClick(BtnZoomIn); });
    connect(BtnZoomOut, &QAction::triggered, this, [this] { BtnZoomClick(BtnZoomOut); });
    connect(BtnPrview, &QAction::triggered, this, &TFrmView::BtnPrviewClick);
    connect(BtnRuler, &QAction::triggered, this, &TFrmView::BtnRulerClick);

    tool2 = MakeBar(this);
    BtnAdd = AddButton(tool2, QStringLiteral("增加"), ToolbarIcon(ToolIcon::Add));
    BtnDel = AddButton(tool2, QStringLiteral("删除"), ToolbarIcon(ToolIcon::Delete));
    BtnExport = AddButton(tool2, QStringLiteral("导出"), ToolbarIcon(ToolIcon::Export));
    BtnProp = AddButton(tool2, QStringLiteral("属性"), ViewerToolIcon(ViewerIcon::Properties));
    BtnCopy = AddButton(tool2, QStringLiteral("复制移动"), ToolbarIcon(ToolIcon::CopyMove));
    BtnCopyPic = AddButton(tool2, QStringLiteral("复制到剪切板"), ToolbarIcon(ToolIcon::ToClipboard));
    btnPasteNew = AddButton(tool2, QStringLiteral("粘贴到新图片"), ToolbarIcon(ToolIcon::Paste));
    tool2->addSeparator();
    BtnPaste = AddButton(tool2, QStringLiteral("粘贴到所选"), ViewerToolIcon(ViewerIcon::PasteInto));
    BtnRLeft = AddButton(tool2, QStringLiteral("左旋"), ViewerToolIcon(ViewerIcon::RotateLeft));
    BtnRRight = AddButton(tool2, QStringLiteral("右旋"), ViewerToolIcon(ViewerIcon::RotateRight));
    BtnRotate = AddButton(tool2, QStringLiteral("旋转"), ViewerToolIcon(ViewerIcon::Rotate));
    BtnFlip1 = AddButton(tool2, QStringLiteral("水平翻转"), ViewerToolIcon(ViewerIcon::FlipH));
    BtnFlip2 = AddButton(tool2, QStringLiteral("垂直翻转"), ViewerToolIcon(ViewerIcon::FlipV));
    BtnResize = AddButton(tool2, QStringLiteral("重设大小"), ViewerToolIcon(ViewerIcon::Resize));
    BtnBorder = AddButton(tool2, QStringLiteral("边框"), ViewerToolIcon(ViewerIcon::Border));
    BtnContrast = AddButton(tool2, QStringLiteral("反转"), ViewerToolIcon(ViewerIcon::Reverse));
    BtnGray = AddButton(tool2, QStringLiteral("变灰"), ViewerToolIcon(ViewerIcon::Grey));
    BtnBW = AddButton(tool2, QStringLiteral("黑白图"), ViewerToolIcon(ViewerIcon::BlackWhite));
    BtnColor = AddButton(tool2, QStringLiteral("颜色调整"), ViewerToolIcon(ViewerIcon::Colour));
    btnEffect = AddButton(tool2, QStringLiteral("特效"), ViewerToolIcon(ViewerIcon::Effects));
    BtnCrop = AddButton(tool2, QStringLiteral("裁剪"), ViewerToolIcon(ViewerIcon::Crop));
    BtnText = AddButton(tool2, QStringLiteral("文字"), ViewerToolIcon(ViewerIcon::Text));
    BtnText->setCheckable(true);
    tool2->addSeparator();
    BtnUndo = AddButton(tool2, QStringLiteral("取消操作"), ViewerToolIcon(ViewerIcon::Undo));
    BtnReset = AddButton(tool2, QStringLiteral("还原"), ViewerToolIcon(ViewerIcon::Restore));
    BtnSave = AddButton(tool2, QStringLiteral("保存"), ViewerToolIcon(ViewerIcon::Save));
    BtnUndo->setEnabled(false);

    connect(BtnAdd, &QAction::triggered, this, &TFrmView::BtnAddClick);
    connect(BtnDel, &QAction::triggered, this, &TFrmView::BtnDelClick);
    connect(BtnExport, &QAction::triggered, this, &TFrmView::BtnExportClick);
    connect(BtnProp, &QAction::triggered, this, &TFrmView::BtnPropClick);
    connect(BtnCopy, &QAction::triggered, this, &TFrmView::BtnCopyClick);
    connect(btnPasteNew, &QAction::triggered, this, &TFrmView::btnPasteNewClick);
    connect(BtnCopyPic, &QAction::triggered, this, &TFrmView::BtnCopyPicClick);
    connect(BtnPaste, &QAction::triggered, this, &TFrmView::BtnPasteClick);
    // The seven one-step changes share BtnCHGClick, which receives the action that fired.
    for (QAction* change : {BtnRLeft, BtnRRight, BtnFlip1, BtnFlip2, BtnContrast, BtnGray, BtnBW})
        connect(change, &QAction::triggered, this, [this, change] { BtnCHGClick(change); });
    connect(BtnRotate, &QAction::triggered, this, &TFrmView::BtnRotateClick);
    connect(BtnResize, &QAction::triggered, this, &TFrmView::BtnResizeClick);
    connect(BtnBorder, &QAction::triggered, this, &TFrmView::BtnBorderClick);
    connect(BtnColor, &QAction::triggered, this, &TFrmView::BtnColorClick);
    connect(btnEffect, &QAction::triggered, this, &TFrmView::BtnEffectClick);
    connect(BtnCrop, &QAction::triggered, this, &TFrmView::BtnCropClick);
    connect(BtnUndo, &QAction::triggered, this, &TFrmView::BtnUndoClick);
    connect(BtnReset, &QAction::triggered, this, &TFrmView::BtnResetClick);
    connect(BtnSave, &QAction::triggered, this, &TFrmView::BtnSaveClick);
}

void TFrmView::BuildZoomMenu() {
    zoomMenu_ = new QMenu(this);
    ZoomGroup = new QActionGroup(this);
    const QStringList captions{"10%",  "20%",  "50%",   "100%",     "150%",     "200%",  "300%",
                               "500%", "800%", "1000%", "实际大小", "适合页面", "自定义"};
    // Thirteen items in caption order, so ZMX[i] is captions[i]; the group keeps one checked.
    for (int i = 0; i < 13; ++i) {
        QAction* item = zoomMenu_->addAction(captions[i]);
        item->setCheckable(true);
        ZoomGroup->addAction(item);
        ZMX[size_t(i)] = item;
    }
    ZMX[12]->setData(100); // the custom percentage ("tag")
    connect(ZoomGroup, &QActionGroup::triggered, this, &TFrmView::ZMXClick);
    BtnZoom->setMenu(zoomMenu_);
    // InstantPopup makes a click on the zoom button open the menu at once; BtnZoom has no
    // triggered slot of its own.
    if (auto* button = qobject_cast<QToolButton*>(tools->widgetForAction(BtnZoom)))
        button->setPopupMode(QToolButton::InstantPopup);
}

void TFrmView::BuildPanel() {
    ExPanel1 = new QFrame(this);
    ExPanel1->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(ExPanel1);
    outer->setContentsMargins(0, 0, 0, 4);
    outer->setSpacing(2);
    auto* strip = new QWidget(ExPanel1);
    // A 21-pixel strip with the caption and the roll-up and close buttons heads the panel; the
    // form goes into body, which roll-up hides.
    strip->setFixedHeight(21);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Mid);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 0, 2, 0);
    stripLayout->addWidget(new QLabel(QStringLiteral("属性"), strip));
    stripLayout->addStretch();
    auto* body = new QWidget(ExPanel1);
    auto* rollUp = new QToolButton(strip);
    rollUp->setArrowType(Qt::UpArrow);
    rollUp->setAutoRaise(true);
    rollUp->setCheckable(true);
    // Rolling up hides the body while the strip stays, and the arrow turns to show the way it will
    // open.
    connect(rollUp, &QToolButton::toggled, body, [body, rollUp](bool rolled) {
        body->setVisible(!rolled);
        rollUp->setArrowType(rolled ? Qt::DownArrow : Qt::UpArrow);
    });
    auto* closeButton = new QToolButton(strip);
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAutoRaise(true);
    // The close button only hides the panel.
    connect(closeButton, &QToolButton::clicked, ExPanel1, &QWidget::hide);
    stripLayout->addWidget(rollUp);
    stripLayout->addWidget(closeButton);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(8, 2, 8, 2);
    EditPicName = new QLineEdit(body);
    form->addRow(QStringLiteral("标题"), EditPicName);
    for (int i = 0; i < 5; ++i) {
        EditMemo[size_t(i)] = new QLineEdit(body);
        form->addRow(QStringLiteral("备注%1").arg(i + 1), EditMemo[size_t(i)]);
    }
    LabelPicPath = new QLabel(body);
    // The original path can be selected and copied but not edited.
    LabelPicPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("原始路径"), LabelPicPath);
    outer->addWidget(strip);
    outer->addWidget(body);
    // textEdited fires on user edits only, not on setText, so filling these fields from code does
    // not call PanelEdited.
    connect(EditPicName, &QLineEdit::textEdited, this, &TFrmView::PanelEdited);
    for (QLineEdit* edit : EditMemo)
        connect(edit, &QLineEdit::textEdited, this, &TFrmView::PanelEdited);
    ExPanel1->hide();
}

void TFrmView::BuildStatusBar() {
    StatusBar1 = new QWidget(this);
    auto* layout = new QHBoxLayout(StatusBar1);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    // StatusPanels must hold no more than the 11 widths. A width above 0 fixes the panel; 0 or
    // less gives a panel of at least 50 that shares the spare room.
    const std::array<int, 11>& widths = StatusWidths;
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(50);
        StatusPanels[i] = panel;
        layout->addWidget(panel, widths[i] > 0 ? 0 : 1);
    }
    // The help bar floats over the picture while it fades.
    TipsBar = new QToolBar(QStringLiteral("快捷键"), this);
    // A frameless tool window kept on top, so it is a window of its own rather than part of the
    // layout.
    TipsBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    TipsBar->setOrientation(Qt::Vertical);
    // Four fixed tips, one action each, stacked by the vertical orientation.
    for (const char* tip :
         {"ESC 进入/退出全屏", "左箭头 前一图  右箭头 下一图", "上箭头放大 下箭头缩小", "空格 播放/停止播放"})
        TipsBar->addAction(QString::fromUtf8(tip));
    TipsBar->hide();
}

void TFrmView::FormCreate() {
    setWindowTitle(AppTitle);
    setAcceptDrops(true);
    // The stored zoom mode and effect are read back here; FormClose writes both.
    ZoomMode = ZoomModeFromStored(ReadRegStr(QStringLiteral("Zoom")));
    MarkZoomItem();
    TakeFocusedItem();
    // NavWindow is a separate tool window owned by the viewer; AttachTo hands its view to the main
    // view as navigator.
    NavWindow = new TFrmNav(this);
    NavWindow->AttachTo(ImageEnView1);
    ComboEffect->setCurrentIndex(EffectFromStored(ReadRegInt(QStringLiteral("effect")), TransitionKindCount));
    // setChecked does not emit triggered, so the group's slot is called by hand to put the first
    // mode in force.
    BtnSelect[0]->setChecked(true);
    BtnSelectClick(BtnSelect[0]);
}

void TFrmView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // Deferred to the event loop so the window is on screen before the picture loads; only the
        // first show loads.
        QTimer::singleShot(0, this, &TFrmView::LoadPicture);
    }
}

void TFrmView::resizeEvent(QResizeEvent* event) {
    // Captions are folded to the new width first, as the layout activated next sizes the view from
    // the bars as folded.
    for (QToolBar* bar : {tools, tool2})
        FitCaptions(bar, event->size().width());
    layout()->activate(); // the view's size below is the one left beside the bars as they are now
    QDialog::resizeEvent(event);
    // The working copy keeps its edits: only the zoom mode is applied again.
    if (shown_ && !ImageEnView1->State().IsEmpty()) {
        // The state takes the viewport's new size before the zoom mode is applied to it.
        ImageEnView1->State().SetViewSize(ImageEnView1->viewport()->size());
        ApplyZoomMode();
    }
}

void TFrmView::closeEvent(QCloseEvent* event) {
    FormClose();
    // FormClose runs before the base class handles the close.
    QDialog::closeEvent(event);
}

void TFrmView::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to full screen (FormKeyDown), not to closing the dialog.
    if (event->key() == Qt::Key_Escape) return event->accept();
    QDialog::keyPressEvent(event);
}

void TFrmView::FormClose() {
    // closed_ makes any later call return at once.
    if (closed_) return;
    closed_ = true;
    // Pending work is posted and the transition finished before the timer stops and the
    // preferences are saved.
    PostPending();
    ImageEnView1->FinishTransition();
    Timer1->stop();
    // Write failures that throw std::exception are swallowed; other exceptions still escape.
    try {
        // WriteRegStr takes the value first and the key second; the effect goes in as text and is
        // read back with ReadRegInt.
        WriteRegStr(ZoomModeToStore(ZoomMode), QStringLiteral("Zoom"));
        WriteRegStr(QString::number(ComboEffect->currentIndex()), QStringLiteral("effect"));
    } catch (const std::exception&) {
        // Preferences that cannot be written are not worth stopping the close for.
    }
    // The navigator and the help bar are windows of their own, so they are hidden here along with
    // the viewer.
    NavWindow->hide();
    TipsBar->hide();
}
