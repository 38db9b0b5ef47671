// The viewer window on a real library: walking the list, the slide show, zoom and its
// preferences, full screen and the double-click, the properties panel, link rows, delete and
// export, and edits that survive a size change.

#include "browser/PictureListView.h"
#include "browser/UnitFrmMain.h"
#include "browser/FrmMainImport.h"
#include "pictureview/PictureView.h"
#include "transitions/Transitions.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/UnitFrmNav.h"
#include "viewer/UnitFrmView.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <optional>

namespace {
// Written into the library's INI preferences before Viewer is built, so the viewer starts with
// them. sync() puts them on disk for the viewer's own QSettings.
void WriteZoomPrefs(const BrowserLibrary& lib, const QString& zoom, const QString& effect) {
    QSettings prefs(lib.prefsFile(), QSettings::IniFormat);
    prefs.setValue("Zoom", zoom);
    prefs.setValue("effect", effect);
    prefs.sync();
}

QString StoredPref(const BrowserLibrary& lib, const char* name) {
    // Read back after the viewer is closed, to see what it stored on closing.
    QSettings prefs(lib.prefsFile(), QSettings::IniFormat);
    return prefs.value(name).toString();
}
} // namespace

// Each test builds a library and a Viewer and drives the viewer window through its buttons, keys
// and the hooks it exposes.
class TestFrmView : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    // A fresh message recorder for each test, so each test's check of shown->messages sees only
    // its own messages.
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void opensOnTheFocusedItemAndWraps();
    void oneItemDisablesNavigation();
    void slideShowFollowsAuto();
    void keysTypedIntoTextsStayThere();
    void zoomStepsAndCustomZoom();
    void zoomMenuMarksTheZoomInForce();
    void zoomPreferences_data();
    void zoomPreferences();
    void fittedStandInIsCompleted();
    void zoomOrSizeChangeEndsTheTransition();
    void fullScreenAndDoubleClick();
    void remarkEditIsStoredAsTyped();
    void linkRowShowsItsHoldersPicture();
    void deletingTheLastPictureBlanksTheView();
    void exportWritesTheCurrentState();
    void exportDialogTypeAndFolder();
    void statusPanelsShowTheirTexts();
    void sizePanelFollowsTheWorkingCopy();
    void mainStatusBarShowsTheTypedTitle();
    void addWhileTheMainWindowIsBusyDoesNothing();
    void navigatorButtonToggles();
    void sizeChangeKeepsEdits();
    void comboEffectListsEveryKind();
    void everyButtonOnItsBar_data();
    void everyButtonOnItsBar();
};

void TestFrmView::opensOnTheFocusedItemAndWraps() {
    BrowserLibrary lib;
    for (const char* name : {"one", "two", "three"})
        lib.addPicture(1, name);
    Viewer v(2);
    // The viewer opens on index 2, the third of three pictures.
    QCOMPARE(v.panel(0), QStringLiteral("3/3"));
    QCOMPARE(v.title(), QStringLiteral("three"));
    QCOMPARE(v.panel(2), QStringLiteral("three memo"));
    QVERIFY(v.panel(7).startsWith(QStringLiteral("160*120 ")));
    QVERIFY(v.panel(8).startsWith(QStringLiteral("修改:")));
    QVERIFY(v.panel(9).startsWith(QStringLiteral("加入:")));
    // Right on the last picture wraps to the first. The main list's focus and selection follow,
    // and the old selection is dropped.
    v.key(Qt::Key_Right);
    QCOMPARE(v.panel(0), QStringLiteral("1/3"));
    QCOMPARE(v.main.form.List1->FocusedIndex(), 0);
    QVERIFY(v.main.form.List1->IsSelected(0));
    QVERIFY(!v.main.form.List1->IsSelected(2));
    v.key(Qt::Key_Left);
    QCOMPARE(v.panel(0), QStringLiteral("3/3"));
    v.view->BtnShowClick(v.view->BtnPrv);
    QCOMPARE(v.title(), QStringLiteral("two"));
    // Moving in the viewer leaves exactly one item selected in the main window.
    QCOMPARE(v.main.form.SelectedIDs(), QList<int>{v.main.form.List().IdAt(1)});
}

void TestFrmView::oneItemDisablesNavigation() {
    BrowserLibrary lib;
    lib.addPicture(1, "only");
    Viewer v;
    QVERIFY(!v.view->BtnPrv->isEnabled());
    QVERIFY(!v.view->BtnNext->isEnabled());
    v.key(Qt::Key_Right);
    QCOMPARE(v.panel(0), QStringLiteral("1/1"));
}

void TestFrmView::slideShowFollowsAuto() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    lib.addPicture(1, "two");
    Global->AutoSec = QStringLiteral("1");
    Viewer v;
    v.key(Qt::Key_Space);
    QVERIFY(v.view->BtnPlay->isChecked());
    QVERIFY(v.view->Timer1->isActive());
    // AutoSec is in seconds: "1" gives a 1000 ms timer.
    QCOMPARE(v.view->Timer1->interval(), 1000);
    // A generous timeout, since the first tick comes only after a second.
    QTRY_COMPARE_WITH_TIMEOUT(v.title(), QStringLiteral("two"), 10000);
    v.key(Qt::Key_Space);
    QVERIFY(!v.view->Timer1->isActive());
    // "Auto" 0: the button stays pressed but the show never advances.
    Global->AutoSec = QStringLiteral("0");
    v.key(Qt::Key_Space);
    QVERIFY(v.view->BtnPlay->isChecked());
    QVERIFY(!v.view->Timer1->isActive());
}

// Space and the arrows typed into a remark stay in the remark: the show neither starts nor moves on.
void TestFrmView::keysTypedIntoTextsStayThere() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    lib.addPicture(1, "two");
    Viewer v;
    v.view->BtnPropClick();
    QLineEdit* memo = v.view->EditMemo[0];
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    memo->clear();
    QTest::keyClicks(memo, QStringLiteral("a b"));
    // The space went into the remark, not to the slide show.
    QVERIFY(!v.view->BtnPlay->isChecked());
    QTest::keyClick(memo, Qt::Key_Right);
    // Right moves the caret, not the picture: still on the first of two.
    QCOMPARE(v.panel(0), QStringLiteral("1/2"));
    QCOMPARE(memo->text(), QStringLiteral("a b"));
}

void TestFrmView::zoomStepsAndCustomZoom() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(400, 300));
    Viewer v;
    QCOMPARE(v.view->ZoomPct, 100);
    QList<int> steps;
    for (int i = 0; i < 4; ++i) {
        v.key(Qt::Key_Up);
        steps << v.view->ZoomPct;
    }
    // These values fit a factor of 1.5 per step with the fraction dropped: 100, 150, 225, 337
    // (337.5), 505 (505.5).
    QCOMPARE(steps, (QList<int>{150, 225, 337, 505}));
    QCOMPARE(v.view->ImageEnView1->Zoom(), 505.0);
    QCOMPARE(v.panel(10), QStringLiteral("505%"));
    // 505 is no preset, so the custom entry is the one marked.
    QVERIFY(v.view->ZMX[12]->isChecked());
    v.view->ZMX[3]->trigger(); // 100%
    // Going down by 1.5 with the fraction dropped, 100 reaches 0 in eleven steps: 66, 44, 29, 19,
    // 12, 8, 5, 3, 2, 1, 0.
    for (int i = 0; i < 11; ++i)
        v.view->BtnZoomClick(v.view->BtnZoomOut);
    QCOMPARE(v.panel(10), QStringLiteral("0%"));
    QCOMPARE(v.view->ImageEnView1->Zoom(), 1.0); // the view keeps its last positive zoom
    v.view->BtnZoomClick(v.view->BtnZoomIn);
    // From 0 the step in stays at 0, as 0 times 1.5 is still 0.
    QCOMPARE(v.view->ZoomPct, 0);

    // This stands in for the custom zoom dialog. It answers 250.9 only when offered the current
    // 0%; the fraction is dropped, giving 250.
    v.view->AskCustomZoom = [](int pct) -> std::optional<double> { return pct == 0 ? 250.9 : -1; };
    v.view->ZMX[12]->trigger();
    QCOMPARE(v.view->ZoomPct, 250);
    QCOMPARE(v.view->ZoomMode, QStringLiteral("CST"));
    QCOMPARE(v.view->ImageEnView1->Zoom(), 250.0);
    v.view->ZMX[11]->trigger(); // fit
    const int fitted = v.view->ZoomPct;
    // A cancelled custom zoom keeps the fitted percentage, the FIT mode and the marked fit entry.
    v.view->AskCustomZoom = [](int) -> std::optional<double> { return std::nullopt; };
    v.view->ZMX[12]->trigger();
    QCOMPARE(v.view->ZoomPct, fitted);
    QCOMPARE(v.view->ZoomMode, QStringLiteral("FIT"));
    QVERIFY(v.view->ZMX[11]->isChecked());
    // The mouse zoom of the view is followed as a custom zoom.
    emit v.view->ImageEnView1->ZoomIn(337.8);
    QCOMPARE(v.panel(10), QStringLiteral("337%"));
    QCOMPARE(v.view->ZoomMode, QStringLiteral("CST"));
    v.view->close();
    // A custom zoom is stored as "ACT", as in zoomPreferences.
    QCOMPARE(StoredPref(lib, "Zoom"), QStringLiteral("ACT"));
}

void TestFrmView::zoomMenuMarksTheZoomInForce() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    Viewer v;
    v.view->AskCustomZoom = [](int) -> std::optional<double> { return std::nullopt; };
    // A cancelled custom zoom leaves entry 10 marked, which goes with mode "ACT".
    v.view->ZMX[12]->trigger(); // cancelled on a fresh start
    QVERIFY(v.view->ZMX[10]->isChecked());
    // Deletes the only picture; the 100% preset then has nothing to act on.
    v.view->BtnDelClick();
    v.view->ZMX[3]->trigger(); // no picture: nothing changes
    QVERIFY(v.view->ZMX[10]->isChecked());
    QCOMPARE(v.view->ZoomMode, QStringLiteral("ACT"));
}

void TestFrmView::zoomPreferences_data() {
    // For each row: the stored zoom, the stored effect, the zoom menu entry expected to be marked,
    // and the effect index expected to be chosen.
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("effectIndex");
    QTest::newRow("fit, effect 5") << "FIT"
                                   << "5" << 11 << 5;
    // 200 is no transition kind, so the effect falls back to 0, as "-1" and "abc" do below.
    QTest::newRow("preset 200, effect 200") << "200"
                                            << "200" << 5 << 0;
    QTest::newRow("custom, effect -1") << "CST"
                                       << "-1" << 10 << 0;
    QTest::newRow("nothing, effect text") << ""
                                          << "abc" << 10 << 0;
}

void TestFrmView::zoomPreferences() {
    QFETCH(QString, zoom);
    QFETCH(QString, effect);
    QFETCH(int, item);
    QFETCH(int, effectIndex);
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(1600, 1200));
    WriteZoomPrefs(lib, zoom, effect);
    Viewer v;
    QVERIFY(v.view->ZMX[size_t(item)]->isChecked());
    QCOMPARE(v.view->ComboEffect->currentIndex(), effectIndex);
    if (zoom == QLatin1String("FIT")) {
        // A 1600 x 1200 picture fitted into the window needs less than 100%.
        QVERIFY(v.view->ZoomPct < 100);
        const QRectF placed = v.view->ImageEnView1->State().PictureInView();
        // Shrunk by a pixel on each side, so rounding at the edges does not fail the check.
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(v.view->ImageEnView1->viewport()->size()))
                    .contains(placed.adjusted(1, 1, -1, -1)));
    }
    v.view->close();
    // "FIT" and the preset "200" are stored as read. "CST" and an empty value come back as "ACT".
    // The effect is stored as the index in use, not the text read.
    QCOMPARE(StoredPref(lib, "Zoom"),
             zoom == QLatin1String("FIT") || zoom == QLatin1String("200") ? zoom : QStringLiteral("ACT"));
    QCOMPARE(StoredPref(lib, "effect"), QString::number(effectIndex));
}

// A large picture opened fitted shows a reduced stand-in first; the full picture follows on its own
// once the stand-in is on screen.
void TestFrmView::fittedStandInIsCompleted() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(1600, 1200), Qt::blue);
    WriteZoomPrefs(lib, "FIT", "0");
    Viewer v;
    const PictureViewState& state = v.view->ImageEnView1->State();
    QCOMPARE(state.PictureSize(), QSize(1600, 1200));
    QTRY_VERIFY_WITH_TIMEOUT(!state.IsStandIn(), 10000);
    QCOMPARE(state.Picture().size(), QSize(1600, 1200));
    QVERIFY(qBlue(state.Picture().pixel(800, 600)) > 200);
}

// The transition's frames show the view as it was when it started: a new zoom or size must reach
// the screen at once, on the whole view.
void TestFrmView::zoomOrSizeChangeEndsTheTransition() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(900, 700), Qt::blue);
    lib.addPicture(1, "two", QSize(900, 700), Qt::red);
    // Effect "1" makes the next picture come in through a transition.
    WriteZoomPrefs(lib, "ACT", "1");
    Global->AutoSec = QStringLiteral("30");
    Viewer v;
    PictureView& view = *v.view->ImageEnView1;
    auto shownNow = [&] { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    v.view->BtnShowClick(v.view->BtnNext);
    QVERIFY(view.TransitionRunning());
    // A fit zoom during the transition must end it, and the screen must then match the view's own
    // render.
    v.view->ZMXClick(v.view->ZMX[11]);
    QVERIFY(!view.TransitionRunning());
    QCOMPARE(shownNow(), view.RenderFrame());

    v.view->BtnShowClick(v.view->BtnNext);
    QVERIFY(view.TransitionRunning());
    // A resize must end it too, and the whole new viewport must match the render.
    v.view->resize(800, 600);
    QVERIFY(!view.TransitionRunning());
    QCOMPARE(shownNow().size(), QSize(view.viewport()->size()));
    QCOMPARE(shownNow(), view.RenderFrame());
}

void TestFrmView::fullScreenAndDoubleClick() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    Viewer v;
    // Escape enters full screen, which hides the tool bars and the status bar but keeps the
    // window.
    v.key(Qt::Key_Escape);
    QVERIFY(v.view->IsFullScreen());
    QVERIFY(v.view->tools->isHidden());
    QVERIFY(v.view->StatusBar1->isHidden());
    QVERIFY(v.view->isVisible());
    // A double-click with the default tool leaves full screen.
    QTest::mouseDClick(v.view->ImageEnView1->viewport(), Qt::LeftButton);
    QVERIFY(!v.view->IsFullScreen());
    QVERIFY(!v.view->tools->isHidden());
    // The polygon tool keeps its double-clicks; the move tool's closes the window.
    v.view->BtnSelect[3]->trigger();
    QTest::mouseDClick(v.view->ImageEnView1->viewport(), Qt::LeftButton);
    QVERIFY(v.view->isVisible());
    v.view->BtnSelect[0]->trigger();
    QTest::mouseDClick(v.view->ImageEnView1->viewport(), Qt::LeftButton);
    // This waits for the window to close.
    QTRY_VERIFY(!v.view->isVisible());
}

void TestFrmView::remarkEditIsStoredAsTyped() {
    BrowserLibrary lib;
    const int first = lib.addPicture(1, "one");
    lib.addPicture(1, "two");
    Viewer v;
    v.view->BtnProp->trigger();
    QVERIFY(v.view->ExPanel1->isVisible());
    // Quotes, a percent sign, a semicolon and a double dash must all reach the database unchanged.
    const QString typed = QStringLiteral("it's 100% 'fine'; --");
    v.view->EditMemo[1]->setFocus();
    QTest::keyClicks(v.view->EditMemo[1], typed);
    QCOMPARE(v.view->EditMemo[1]->text(), typed);
    // Moving on stores the first picture's remark and clears the field for the second.
    v.view->BtnShowClick(v.view->BtnNext);
    QCOMPARE(v.title(), QStringLiteral("two"));
    QCOMPARE(ReadPicRow(lib.conn(), first)->Memo2, typed);
    QCOMPARE(v.main.form.List().Row(0).Memo2, typed); // the main list shows it without a reload
    QCOMPARE(v.view->EditMemo[1]->text(), QString());
}

void TestFrmView::linkRowShowsItsHoldersPicture() {
    BrowserLibrary lib;
    const int holder = lib.addPicture(1, "holder", QSize(200, 100), Qt::red);
    // A link row pointing at the holder; the viewer opens on it at index 1.
    const int link = InsertLink(lib.conn(), holder, 1);
    lib.setColumn(link, "PicName", "the link");
    Viewer v(1);
    QCOMPARE(v.main.form.List().IdAt(1), link);
    QCOMPARE(v.title(), QStringLiteral("the link"));
    // The picture shown is the holder's red 200 x 100 one.
    const QImage picture = v.shown();
    QCOMPARE(picture.size(), QSize(200, 100));
    QVERIFY(qRed(picture.pixel(100, 50)) > 200);
}

void TestFrmView::deletingTheLastPictureBlanksTheView() {
    BrowserLibrary lib;
    lib.addPicture(1, "only");
    Viewer v;
    v.view->BtnDelClick();
    QCOMPARE(v.main.form.List().Count(), 0);
    QVERIFY(v.view->ImageEnView1->State().IsEmpty());
    QVERIFY(!v.view->BtnPrv->isEnabled());
    QVERIFY(!v.view->BtnNext->isEnabled());
    // Walking and a second delete on an empty view must not fail.
    v.key(Qt::Key_Right); // nothing to walk to
    v.view->BtnDelClick();
}

void TestFrmView::exportWritesTheCurrentState() {
    BrowserLibrary lib;
    const int id = lib.addPicture(1, "one", QSize(64, 48), Qt::blue);
    const QByteArray before = ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), id)).value();
    Viewer v;
    // An unsaved edit of the working copy.
    QImage& picture = const_cast<QImage&>(v.view->ImageEnView1->State().Picture());
    picture.fill(Qt::green);
    v.view->ImageEnView1->PictureChanged();
    QTemporaryDir out;
    for (const char* name : {"one.png", "one.jpg"}) {
        const QString path = out.filePath(name);
        // This stands in for the save dialog. It answers a path only when asked with the picture's
        // title.
        v.view->AskExportPath = [&](const QString& title) {
            return title == QLatin1String("one") ? path : QString();
        };
        v.view->BtnExportClick();
        const QImage written(path);
        QCOMPARE(written.size(), QSize(64, 48));
        // JPEG is lossy, so the colour is checked by thresholds rather than exactly.
        QVERIFY2(qGreen(written.pixel(32, 24)) > 200 && qBlue(written.pixel(32, 24)) < 60, name);
    }
    // Export writes the edit to the file only; the stored picture is unchanged.
    QCOMPARE(ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), id)).value(), before);
    QVERIFY(shown->messages.isEmpty());
}

// The shared save dialog: the chosen type decides the format of a name typed without one, and the
// next export starts in the folder of the last.
void TestFrmView::exportDialogTypeAndFolder() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(64, 48), Qt::blue);
    Viewer v;
    QTemporaryDir out;
    // Answers the next file dialog: the PNG type is chosen as the user would choose it, and a name
    // without a suffix is typed.
    AnswerDialog<QFileDialog>([&](QFileDialog& d) {
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        const int png = types->findText(QStringLiteral("png"), Qt::MatchContains);
        types->setCurrentIndex(png);
        emit types->activated(png); // as the user's choice
        emit types->textActivated(types->itemText(png));
        d.setDirectory(out.path());
        d.selectFile(QStringLiteral("picture"));
        QMetaObject::invokeMethod(&d, "accept");
    });
    v.view->BtnExport->trigger();
    QImageReader written(out.filePath(QStringLiteral("picture.png")));
    QCOMPARE(written.format(), QByteArray("png"));
    QCOMPARE(written.size(), QSize(64, 48));
    QString offered;
    // The second dialog is only read and rejected, to see which folder it offers.
    AnswerDialog<QFileDialog>([&](QFileDialog& d) {
        offered = d.directory().absolutePath();
        d.reject();
    });
    v.view->BtnExport->trigger();
    QCOMPARE(offered, QDir(out.path()).absolutePath());
    QVERIFY(shown->messages.isEmpty());
}

void TestFrmView::statusPanelsShowTheirTexts() {
    BrowserLibrary lib;
    // The size, modified and added panels must each be wide enough for their whole text. The test
    // waits while the layout settles.
    const int id = lib.addPicture(1, "one", QSize(120, 80), Qt::blue, QStringLiteral("12345.6"));
    lib.setColumn(id, "ColorX", QStringLiteral("16777216(24B)"));
    Viewer v;
    for (int panel : {7, 8, 9}) {
        QLabel* label = v.view->StatusPanels[size_t(panel)];
        QTRY_VERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
    }
}

void TestFrmView::sizePanelFollowsTheWorkingCopy() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(120, 80));
    Viewer v;
    // The size panel follows the working copy: turning swaps 120*80 to 80*120, and undo turns it
    // back.
    v.view->BtnRLeft->trigger();
    QVERIFY(v.panel(7).startsWith(QStringLiteral("80*120 ")));
    v.view->BtnUndo->trigger();
    QVERIFY(v.panel(7).startsWith(QStringLiteral("120*80 ")));
}

void TestFrmView::mainStatusBarShowsTheTypedTitle() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    Viewer v;
    QCOMPARE(v.main.form.StatusText(1), QStringLiteral("one"));
    v.view->BtnProp->trigger();
    // The typed text goes after the existing name. The main status bar takes the new title when
    // the viewer closes.
    QTest::keyClicks(v.view->EditPicName, QStringLiteral("-typed"));
    v.view->close();
    QCOMPARE(v.main.form.StatusText(1), QStringLiteral("one-typed"));
}

void TestFrmView::addWhileTheMainWindowIsBusyDoesNothing() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    QStringList dropped;
    for (int i = 0; i < 8; ++i) {
        dropped << lib.dir.filePath(QStringLiteral("dropped%1.png").arg(i));
        QImage(400, 300, QImage::Format_RGB32).save(dropped.last());
    }
    Viewer v;
    bool asked = false;
    TFrmMainImport::Of(v.main.form).OpenPictures = [&] {
        asked = true;
        return QStringList();
    };
    // Dropping eight files starts an import, and the main window stays busy until it ends.
    v.main.form.WMDropFiles(dropped); // an import under way
    QVERIFY(v.main.form.Busy());
    // While busy, Add does nothing: no files are asked for and the picture stays.
    v.view->BtnAdd->trigger();
    QVERIFY(!asked);
    QCOMPARE(v.title(), QStringLiteral("one"));
    // Waits for the import to finish before the test ends.
    v.main.waitForWalk();
}

void TestFrmView::navigatorButtonToggles() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    Viewer v;
    v.view->BtnNav->trigger();
    QVERIFY(v.view->NavWindow->isVisible());
    v.view->BtnNav->trigger();
    QVERIFY(!v.view->NavWindow->isVisible());
}

void TestFrmView::sizeChangeKeepsEdits() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(300, 200), Qt::blue);
    WriteZoomPrefs(lib, "FIT", "0");
    Viewer v;
    QImage& picture = const_cast<QImage&>(v.view->ImageEnView1->State().Picture());
    // An unsaved edit must survive the refit that a resize causes.
    picture.fill(Qt::green);
    const int fitted = v.view->ZoomPct;
    v.view->resize(400, 300);
    QTRY_VERIFY(v.view->ZoomPct != fitted); // refitted to the new size
    QCOMPARE(v.shown().pixel(10, 10), qRgb(0, 255, 0));
    // Entering full screen and leaving it again still shows the edit.
    v.key(Qt::Key_Escape);
    v.key(Qt::Key_Escape);
    QCOMPARE(v.shown().pixel(10, 10), qRgb(0, 255, 0));
}

void TestFrmView::comboEffectListsEveryKind() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    Viewer v;
    // One combo entry per transition kind, in kind order.
    QCOMPARE(v.view->ComboEffect->count(), TransitionKindCount);
    QCOMPARE(v.view->ComboEffect->itemText(0), QStringLiteral("无"));
    QCOMPARE(v.view->ComboEffect->itemText(163), TransitionName(163));
}

void TestFrmView::everyButtonOnItsBar_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("1280") << 1280;
    QTest::newRow("wide") << 2400;
}

void TestFrmView::everyButtonOnItsBar() {
    QFETCH(int, width);
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    Viewer v;
    // At 1280 some button labels are broken onto two lines; at 2400 none are.
    v.view->resize(width, 700);
    QTRY_COMPARE(v.view->width(), width);
    bool folded = false;
    for (QToolBar* bar : v.view->findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue; // the floating help bar
        for (QAction* action : bar->actions()) {
            // A button that does not fit is hidden and listed behind the bar's extension arrow.
            QVERIFY2(bar->widgetForAction(action)->isVisible(), qPrintable(action->text()));
            // A label broken onto lines must read as the action's text once the breaks are taken
            // out.
            QCOMPARE(action->iconText().remove('\n'), action->text());
            folded = folded || action->iconText().contains('\n');
        }
    }
    QCOMPARE(folded, width < 2400);
}

// The viewer needs a full application with widgets.
QTEST_MAIN(TestFrmView)
#include "TestFrmView.moc"
