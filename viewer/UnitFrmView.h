#pragma once
// The viewer window: one picture of the main list at a time, with previous and next, the slide
// show with its transitions, the properties panel, zoom, full screen and the view tools. Library
// commands are carried out by the main window's own handlers. The handlers are grouped by file:
// UnitFrmView.cpp (window), ...Load.cpp (showing and walking), ...Zoom.cpp (zoom, full screen,
// keys), ...Tools.cpp (mouse tools and view commands), ...Commands.cpp (library commands),
// ...Edit.cpp (the picture commands of the second tool bar), ...Save.cpp (the save),
// ...Text.cpp (the text tool).

#include "editing/UndoStep.h"
#include "store/PicTable.h"
#include "viewer/ShownPicture.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFutureWatcher>

#include <array>
#include <functional>
#include <optional>

class PictureView;
class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class PreviewDialog;
class TFrmBorder;
class TFrmMain;
class TFrmNav;
class TextFontDialog;
class TRulerBox;

class TFrmView : public QDialog {
    Q_OBJECT
public:
    explicit TFrmView(TFrmMain& main, QWidget* parent = nullptr);
    ~TFrmView() override;

    // ---- Showing and walking (UnitFrmViewLoad.cpp)
    void LoadPicture();
    void SelectCurrentItem();
    void ApplyZoomMode();
    void PostPending();
    void EndTextMode();
    void UpdateUndoButtons();
    // The working copy at full resolution (waits for the background decode if it is still running).
    QImage WorkingCopy();
    // The shown row as loaded (own texts), with the properties panel's edits.
    const std::optional<PicRow>& ShownRow() const { return row_; }
    bool HasItem() const { return curItem_ >= 0; }

    // ---- Zoom and full screen (UnitFrmViewZoom.cpp)
    bool IsFullScreen() const { return fullScreen_; }
    void ExitFullScreen();

    // Dialog hooks; tests replace them. Export: the chosen file name, empty when cancelled.
    std::function<QString(const QString& title)> AskExportPath;
    // Custom zoom: the value confirmed, nothing when cancelled.
    std::function<std::optional<double>(int zoomPct)> AskCustomZoom;
    // Decodes a stand-in's picture in full, on a worker thread.
    std::function<DecodedPicture(const QByteArray& standInJpeg)> DecodeFull = DecodeFullPicture;

    // State named as the window's design names it.
    int CurIndex = -1;
    QString CurID;
    QString ZoomMode = QStringLiteral("ACT");
    int ZoomPct = 100;
    int TextAngle = 0;
    QString TextStr;
    // The text tool's font and colour, kept while the window lives.
    QFont TextFont;
    QColor TextColor;

    // ---- The text tool (UnitFrmViewText.cpp)
    void BuildTextLayer();
    // The text tool's input and font dialogs are run through this; tests answer them.
    std::function<int(QDialog&)> ExecDialog = [](QDialog& dialog) { return dialog.exec(); };

public slots:
    void BtnShowClick(QObject* sender);
    void BtnPlayClick();
    void BtnPropClick();
    void BtnAddClick();
    void BtnDelClick();
    void BtnCopyClick();
    void btnPasteNewClick();
    void WMDropFiles(const QStringList& files);
    void ZMXClick(QAction* sender);
    void BtnZoomClick(QObject* sender);
    void ImageEnView1ZoomIn(double zoom);
    void ImageEnView1ZoomOut(double zoom);
    void BtnFullClick();
    void ImageEnView1DblClick();
    void BtnSelectClick(QAction* sender);
    void BtnNavClick();
    void BtnRulerClick();
    void BtnHelpClick();
    void TimerHelpTimer();
    void BtnPrviewClick();
    void BtnExportClick();
    void BtnExploreClick();
    void FormKeyDown(int key);
    // Picture commands (UnitFrmViewEdit.cpp, UnitFrmViewSave.cpp).
    void BtnCHGClick(QObject* sender);
    void BtnRotateClick();
    void BtnResizeClick();
    void BtnBorderClick();
    void BtnColorClick();
    void BtnEffectClick();
    void BtnCropClick();
    void BtnPasteClick();
    void BtnCopyPicClick();
    void BtnUndoClick();
    void BtnResetClick();
    void BtnSaveClick();
    void BtnTextClick();
    void N1Click();
    void N2Click();
    void N3Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildToolBars();
    void BuildPanel();
    void BuildStatusBar();
    void BuildZoomMenu();
    void FormCreate();
    void FormClose();
    void FillStatus(const PicRow& row);
    void SetStatusText(size_t panel, const QString& text);
    // Panel 7 with the working copy's size, which an edit may have changed.
    void ShowPictureSize();
    void ShowZoomPct();
    void SetCustomZoom(int pct);
    void ShowRowInPanel();
    void PanelEdited();
    void ReadAhead();
    // Decodes the shown stand-in in full on a worker; started once the stand-in is on screen, so
    // that the first paint has the processor to itself.
    void StartFullDecode();
    void FullPictureReady();
    // The finished background decode's picture in place of the reduced one shown first.
    void PlaceFullPicture();
    void TakeFocusedItem();
    // A dialog or menu is open over the viewer: the slide show waits for it.
    bool UnderDialog() const;
    // Pauses the slide show while a dialog or menu is open and resumes it after.
    void FollowDialogs();
    int ZoomPctFor(const QString& mode) const;
    // Marks the zoom menu's item of the zoom mode in force.
    void MarkZoomItem();
    // A picture to work on: shown, and whole (waits for the full decode; false when it failed).
    bool HasPicture();
    // The full decode of the stand-in failed: the commands that need the whole picture are off.
    void FullDecodeFailed();
    void EnablePictureCommands(bool enabled);
    QImage SelectionMask() const;
    // Shows an edit's result as the working copy, after keeping `before` as the undo step when
    // asked; a picture that could not be made (no memory) is reported and changes nothing.
    void ShowEdit(const QImage& before, const QImage& edited, bool undoStep);
    // OK in the colour or effect dialog: its result becomes the working copy with an undo step.
    bool ConfirmPreview(PreviewDialog& dialog, const QImage& picture);
    // Back to the move tool from the text tool (its layer dropped or merged by the caller).
    void LeaveTextTool();
    void BuildTextTool();
    bool HasTextLayer() const;
    // Paste into the selection while the text tool is on: the text layer takes the picture.
    // False when the tool is off.
    bool PasteIntoTextLayer(const QImage& pasted, const QImage& mask);
    // The input dialog: the confirmed text, nothing when cancelled.
    std::optional<QString> InputText(const QString& prompt, const QString& value);

    TFrmMain& main_;
    int curItem_ = -1; // index of CurItem in the main list; -1 for none
    int lastStep_ = 1; // the direction of the last move, for reading ahead
    std::optional<PicRow> row_;
    int workingId_ = 0; // the row the working copy was read from; 0 while none is shown
    bool fullFailed_ = false;  // the shown stand-in could not be decoded in full
    bool changed_ = false;     // the working copy differs from the stored picture
    bool undoChanged_ = false; // ... and did so when the undo step was taken
    bool showPaused_ = false; // the slide show waits for a dialog to close
    bool rowEdited_ = false;
    bool shown_ = false;
    bool closed_ = false;
    bool navPlaced_ = false;
    bool fullScreen_ = false;
    bool filling_ = false;
    QFutureWatcher<DecodedPicture>* fullDecode_ = nullptr;
    QByteArray fullPending_; // the shown stand-in's stream until StartFullDecode takes it
    QByteArray shownStored_;
    PictureAhead ahead_;
    QTimer* aheadTimer_ = nullptr;
    QMenu* zoomMenu_ = nullptr;
    const QEvent* keyInHand_ = nullptr; // the key press being handed up the parents
    int helpOpacity_ = 0;
    UndoStep undo_;
    bool lockPreview_ = false; // the preview dialogs' "lock preview" box

public:
    // Components.
    QToolBar *tools = nullptr, *tool2 = nullptr;
    QAction *BtnFull = nullptr, *BtnExplore = nullptr, *BtnNav = nullptr, *BtnHelp = nullptr;
    std::array<QAction*, 6> BtnSelect{};
    QActionGroup* SelectGroup = nullptr;
    QAction *BtnPrv = nullptr, *BtnNext = nullptr, *BtnPlay = nullptr;
    QComboBox* ComboEffect = nullptr;
    QAction *BtnZoomIn = nullptr, *BtnZoomOut = nullptr, *BtnZoom = nullptr, *BtnPrview = nullptr,
            *BtnRuler = nullptr;
    QAction *BtnAdd = nullptr, *BtnDel = nullptr, *BtnExport = nullptr, *BtnProp = nullptr,
            *BtnCopy = nullptr, *BtnCopyPic = nullptr, *btnPasteNew = nullptr, *BtnPaste = nullptr,
            *BtnRLeft = nullptr, *BtnRRight = nullptr, *BtnRotate = nullptr, *BtnFlip1 = nullptr,
            *BtnFlip2 = nullptr, *BtnResize = nullptr, *BtnBorder = nullptr, *BtnContrast = nullptr,
            *BtnGray = nullptr, *BtnBW = nullptr, *BtnColor = nullptr, *btnEffect = nullptr,
            *BtnCrop = nullptr, *BtnText = nullptr, *BtnUndo = nullptr, *BtnReset = nullptr,
            *BtnSave = nullptr;
    QFrame* ExPanel1 = nullptr;
    QLineEdit* EditPicName = nullptr;
    std::array<QLineEdit*, 5> EditMemo{};
    QLabel* LabelPicPath = nullptr;
    TRulerBox* RulerBox1 = nullptr;
    PictureView* ImageEnView1 = nullptr;
    QWidget* StatusBar1 = nullptr;
    std::array<QLabel*, 11> StatusPanels{};
    // The panels' widths at the least; 0 shares what the others leave.
    static constexpr std::array<int, 11> StatusWidths{0, 100, 0, 0, 0, 0, 0, 150, 120, 120, 0};
    QTimer* Timer1 = nullptr;
    QTimer* TimerHelp = nullptr;
    QToolBar* TipsBar = nullptr;
    // The zoom menu: ZM1X ... ZM13X.
    std::array<QAction*, 13> ZMX{};
    QActionGroup* ZoomGroup = nullptr;
    TFrmNav* NavWindow = nullptr;
    TFrmBorder* BorderDialog = nullptr; // made at the first border command, then reused
    // The text tool's right-click menu and font dialog (made at its first use).
    QMenu* PopupMenu1 = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr;
    TextFontDialog* FontDialog1 = nullptr;
};

// The viewer window of the moment; none while no viewer is open.
extern TFrmView* ViewerWindow;
