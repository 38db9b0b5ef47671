// The viewer's text tool: the room it needs, the right-click menu rebuilding the layer where the
// user put it, the ways of leaving the tool that drop the text and the save that stamps it.

#include "browser/PictureCommands.h"
#include "editing/PictureOps.h"
#include "editing/TextStamp.h"
#include "pictureview/ViewTool.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/editing/InkBox.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/TextFontDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMenu>
#include <QPainterPath>
#include <QTranslator>
#include <QtTest>

#include <map>

namespace {
PictureViewState& State(Viewer& v) {
    return v.view->ImageEnView1->State();
}

// A right click on the picture, as the platform reports it.
bool RightClickOpensMenu(Viewer& v) {
    // The click is sent at (20, 20) in viewport coordinates, with the matching global point, so
    // the view receives it exactly as a platform right click.
    QWidget* viewport = v.view->ImageEnView1->viewport();
    const QPoint at(20, 20);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &click);
    // The send is synchronous, so the menu's visibility is read just after the view handled the
    // click; hiding it afterwards keeps an open menu from lasting into the later steps of the
    // test.
    const bool open = v.view->PopupMenu1->isVisible();
    v.view->PopupMenu1->hide();
    return open;
}

// Drags the text layer by its middle.
void DragLayer(Viewer& v, QPoint by) {
    QWidget* viewport = v.view->ImageEnView1->viewport();
    // The layer's centre is in picture coordinates, and ToView maps it to the viewport, so the
    // press lands on the layer whatever the zoom.
    const QPoint from = State(v).ToView(QRectF(State(v).Layer(1).rect).center()).toPoint();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The pointer moves in two steps, through the halfway point, between the press and the
    // release.
    QTest::mouseMove(viewport, from + by / 2);
    QTest::mouseMove(viewport, from + by);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + by);
}

// Looks for an exact match, so a test can find the pure colour chosen in the font dialog among
// anti-aliased pixels.
bool HasPixel(const QImage& image, QRgb pixel) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == pixel) return true;
    return false;
}

// Every pixel must have a grey level of at least 200; on the white test pictures this shows that
// no dark text ink reached the picture itself.
bool AllLight(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 200) return false;
    return true;
}
} // namespace

// Each test and each data row gets a fresh recorder from init, and cleanup drops it. This means a
// check that messages are empty sees only what that row caused.
class TestFrmViewText : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void toolNeedsRoom_data();
    void toolNeedsRoom();
    void menuRebuildsWhereTheLayerWas_data();
    void menuRebuildsWhereTheLayerWas();
    void leavingDropsTheText_data();
    void leavingDropsTheText();
    void pasteGoesOntoTheTextLayer();
    void saveStampsTheText();
    void fontOutlivesTheTool();
};

void TestFrmViewText::toolNeedsRoom_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("starts");
    // One side short of 90 x 50 is enough to refuse the tool, however large the other side is.
    QTest::newRow("89 x 400") << QSize(89, 400) << false;
    QTest::newRow("400 x 49") << QSize(400, 49) << false;
    QTest::newRow("90 x 50") << QSize(90, 50) << true;
}

void TestFrmViewText::toolNeedsRoom() {
    QFETCH(QSize, size);
    QFETCH(bool, starts);
    BrowserLibrary lib;
    lib.addPicture(1, "one", size, Qt::white);
    Viewer v;
    v.view->BtnText->trigger();
    QCOMPARE(v.view->BtnText->isChecked(), starts);
    // The text layer is layer 1, above the picture in layer 0; a refused start leaves only the
    // picture.
    QCOMPARE(State(v).LayerCount(), starts ? 2 : 1);
    QCOMPARE(RightClickOpensMenu(v), starts);
    // A refused start shows no message either.
    QVERIFY(shown->messages.isEmpty());
    if (!starts) return;
    QCOMPARE(v.view->TextStr, QStringLiteral("点击右键操作文字"));
    QCOMPARE(v.view->TextAngle, 0);
    QCOMPARE(v.view->ImageEnView1->Mode(), PictureView::MouseMode::Layers);
    // The layer starts at the picture's top-left, 10 smaller each way: for 90 x 50 that gives an
    // 80 x 40 layer at (0, 0).
    QCOMPARE(State(v).Layer(1).rect, QRect(QPoint(0, 0), size - QSize(10, 10)));
    QCOMPARE(v.view->ImageEnView1->Tool()->Grips().size(), 8); // shown before the layer is touched
    // A non-empty ink box shows that the default text was drawn into the layer.
    QVERIFY(!Ink(State(v).Layer(1).image).isEmpty());
}

void TestFrmViewText::menuRebuildsWhereTheLayerWas_data() {
    // The int picks one of the three menu items, counted from 1. The font rows give an empty
    // answer because no input dialog opens for them.
    QTest::addColumn<int>("item"); // N1, N2 or N3
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("angle");
    // The angle was 30 before.
    QTest::newRow("text") << 1 << "新的文字" << true << "新的文字" << 30;
    QTest::newRow("text cancelled") << 1 << "新的文字" << false << "点击右键操作文字" << 30;
    QTest::newRow("font") << 2 << "" << true << "点击右键操作文字" << 30;
    QTest::newRow("font cancelled") << 2 << "" << false << "点击右键操作文字" << 30;
    QTest::newRow("angle 90") << 3 << "90" << true << "点击右键操作文字" << 90;
    // A non-numeric angle leaves 30 even when the dialog is accepted.
    QTest::newRow("angle not a number") << 3 << "ninety" << true << "点击右键操作文字" << 30;
}

void TestFrmViewText::menuRebuildsWhereTheLayerWas() {
    QFETCH(int, item);
    QFETCH(QString, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QFETCH(int, angle);
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(300, 200), Qt::white);
    Viewer v;
    v.view->BtnText->trigger();
    // The angle is set directly so that a rebuild from any menu item can be seen keeping or
    // replacing it.
    v.view->TextAngle = 30;
    DragLayer(v, QPoint(30, 20));
    ViewLayer& layer = State(v).Layer(1);
    QCOMPARE(layer.rect.topLeft(), QPoint(30, 20));
    // The reference is into the view's own state, so this resize acts as a grip would. `before`
    // keeps (30, 20, 120, 80) for the rejected rows.
    layer.rect.setSize(QSize(120, 80)); // as dragged by a grip
    const QRect before = layer.rect;

    QString asked;
    // ExecDialog stands in for running the modal dialog. An input dialog records its label and
    // starting value in `asked` and then gets `answer`. The font dialog gets a bold 30-point
    // family and red. Both then return accepted or rejected as the row says.
    v.view->ExecDialog = [&](QDialog& dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
            asked = input->labelText() + '=' + input->textValue();
            input->setTextValue(answer);
        } else if (auto* font = qobject_cast<TextFontDialog*>(&dialog)) {
            font->Fonts->setCurrentFont(QFont("Noto Sans CJK SC", 30, QFont::Bold));
            font->Colors->setCurrentIndex(font->Colors->findData(QColor(Qt::red)));
        }
        return accepted ? QDialog::Accepted : QDialog::Rejected;
    };
    const std::array<QAction*, 3> items{v.view->N1, v.view->N2, v.view->N3};
    items[size_t(item - 1)]->trigger();

    // The font dialog records nothing, so its prompt is empty. The text item opens on the current
    // text and the angle item on the current angle of 30.
    const QStringList prompts{"输入文字=点击右键操作文字", "", "输入文字角度=30"};
    QCOMPARE(asked, prompts[item - 1]);
    QCOMPARE(v.view->TextStr, text);
    QCOMPARE(v.view->TextAngle, angle);
    QCOMPARE(State(v).LayerCount(), 2);
    const ViewLayer& rebuilt = State(v).Layer(1);
    // An accepted rebuild keeps the dragged top-left (30, 20) but resets the size to the picture
    // less 10 each way: 300 x 200 gives 290 x 190, and the grip's 120 x 80 is dropped. A rejected
    // dialog leaves the rect untouched.
    QCOMPARE(rebuilt.rect, accepted ? QRect(30, 20, 290, 190) : before);
    const QRect ink = Ink(rebuilt.image);
    // At 90 degrees the text runs vertically, so its ink is more than twice as tall as it is wide.
    if (angle == 90) QVERIFY(ink.height() > 2 * ink.width());
    const bool fontChosen = item == 2 && accepted;
    // TextFont changes only when the font dialog is accepted.
    QCOMPARE(v.view->TextFont.family() == QLatin1String("Noto Sans CJK SC"), fontChosen);
    if (fontChosen) QVERIFY(HasPixel(rebuilt.image, qRgb(255, 0, 0)));
    QVERIFY(shown->messages.isEmpty());
}

void TestFrmViewText::leavingDropsTheText_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("drops");
    QTest::newRow("text button again") << "BtnText" << true;
    QTest::newRow("next picture") << "BtnNext" << true;
    QTest::newRow("picture command") << "BtnGray" << true;
    QTest::newRow("library command") << "BtnProp" << true;
    QTest::newRow("paste into the selection") << "BtnPaste" << false;
    QTest::newRow("undo") << "BtnUndo" << false;
}

void TestFrmViewText::leavingDropsTheText() {
    QFETCH(QString, way);
    QFETCH(bool, drops);
    BrowserLibrary lib;
    const int first = lib.addPicture(1, "one", QSize(200, 100), Qt::white);
    lib.addPicture(1, "two", QSize(200, 100), Qt::white);
    // The first picture's stored bytes are read before the viewer opens and compared at the end,
    // so no way of leaving the tool writes the text into the library.
    const QByteArray stored = ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), first)).value();
    QImage pasted(8, 8, QImage::Format_RGB32);
    pasted.fill(Qt::yellow);
    // A yellow clipboard image gives the paste row something to paste.
    QGuiApplication::clipboard()->setImage(pasted);
    Viewer v;
    // Grey first, so that undo has a step to take back in the undo row.
    v.view->BtnGray->trigger(); // an undo step
    v.view->BtnText->trigger();
    QVERIFY(!Ink(State(v).Layer(1).image).isEmpty());
    const std::map<QString, QAction*> buttons{{"BtnText", v.view->BtnText},   {"BtnNext", v.view->BtnNext},
                                              {"BtnGray", v.view->BtnGray},   {"BtnProp", v.view->BtnProp},
                                              {"BtnPaste", v.view->BtnPaste}, {"BtnUndo", v.view->BtnUndo}};
    buttons.at(way)->trigger();
    // Moving to the next picture decodes it before it is shown, so the checks wait until the view
    // holds a picture.
    v.waitShown();
    QCOMPARE(State(v).LayerCount(), drops ? 1 : 2);
    QCOMPARE(v.view->BtnText->isChecked(), !drops);
    QCOMPARE(v.view->ImageEnView1->Mode(),
             drops ? PictureView::MouseMode::ZoomScroll : PictureView::MouseMode::Layers);
    QCOMPARE(RightClickOpensMenu(v), !drops);
    // Greying white keeps it light, so a dark pixel here could only come from stamped text.
    if (drops) QVERIFY(AllLight(v.shown()));
    QCOMPARE(ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), first)).value(), stored);
    QVERIFY(shown->messages.isEmpty());
}

void TestFrmViewText::pasteGoesOntoTheTextLayer() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(300, 200), Qt::white);
    Viewer v;
    v.view->BtnText->trigger();
    // Pasting must not move or resize the text layer.
    const QRect layerRect = State(v).Layer(1).rect;
    QPainterPath square;
    square.addRect(10, 10, 20, 20);
    State(v).Selection.SetShape(square);
    QImage pasted(4, 4, QImage::Format_RGB32);
    pasted.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(pasted);
    v.view->BtnPaste->trigger();

    QCOMPARE(State(v).LayerCount(), 2);
    const ViewLayer& layer = State(v).Layer(1);
    QCOMPARE(layer.rect, layerRect);
    // The layer sits at the picture's origin, so the selection's (10, 10)-(30, 30) square falls at
    // the same coordinates in the layer, and its centre turns blue.
    QCOMPARE(layer.image.pixel(20, 20), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(layer.image.pixel(5, 5)), 0); // still transparent around it
    QVERIFY(Ink(layer.image).width() > 100);      // the text is still there
    QVERIFY(AllLight(v.shown()));                 // the picture itself is untouched
    // The paste into the layer leaves undo disabled.
    QVERIFY(!v.view->BtnUndo->isEnabled());
}

void TestFrmViewText::saveStampsTheText() {
    BrowserLibrary lib;
    const int id = lib.addPicture(1, "one", QSize(300, 200), Qt::white);
    Viewer v;
    v.view->BtnText->trigger();
    DragLayer(v, QPoint(-40, 30));
    const ViewLayer layer = State(v).Layer(1);
    // The expected image is what the user sees: the working copy with the layer merged at its
    // dragged rect.
    const QImage expected = MergeLayer(v.shown(), layer.image, layer.rect);
    v.view->BtnSave->trigger();
    QVERIFY(shown->messages.isEmpty());
    // Saving drops the layer and turns the tool off.
    QCOMPARE(State(v).LayerCount(), 1);
    QVERIFY(!v.view->BtnText->isChecked());

    // Dark where the glyphs were shown, and only there, within JPEG error.
    const QImage saved = ReadPictureImage(lib.conn(), id);
    QCOMPARE(saved.size(), expected.size());
    int glyphPixels = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x) {
            // Only clear cases are checked: a shown dark pixel (under 64) must be saved under 128,
            // and a shown light pixel (192 or more) must be saved above 96. Anti-aliased edges in
            // between are left unchecked, which allows for JPEG error.
            const int want = qGray(expected.pixel(x, y)), got = qGray(saved.pixel(x, y));
            if (want < 64) ++glyphPixels;
            QVERIFY2(want >= 64 || got < 128, qPrintable(QString("%1,%2 light").arg(x).arg(y)));
            QVERIFY2(want < 192 || got > 96, qPrintable(QString("%1,%2 dark").arg(x).arg(y)));
        }
    // Requiring over 50 glyph pixels keeps the loop from passing on a picture with no text at all.
    QVERIFY(glyphPixels > 50);
}

void TestFrmViewText::fontOutlivesTheTool() {
    // As the program runs: the toolkit's dialogs in Chinese.
    QTranslator toolkitTexts;
    // The translation is installed only if its file is found; otherwise the test runs with
    // untranslated dialogs.
    if (toolkitTexts.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkitTexts);
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(300, 200), Qt::white);
    Viewer v;
    QList<QFont> opened;
    // Every input dialog is answered 45. Each font dialog records the font it opened on, then
    // picks the family at 20 points, not bold.
    v.view->ExecDialog = [&](QDialog& dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(&dialog)) input->setTextValue("45");
        if (auto* font = qobject_cast<TextFontDialog*>(&dialog)) {
            opened << font->SelectedFont();
            font->Fonts->setCurrentFont(QFont("Noto Sans CJK SC", 20));
        }
        return int(QDialog::Accepted);
    };
    v.view->BtnText->trigger();
    v.view->N2->trigger();
    v.view->N3->trigger();
    QCOMPARE(v.view->TextAngle, 45);
    v.view->BtnText->trigger();
    // Turning the tool off and on resets the angle and the text, but, as the checks below show,
    // not the font.
    v.view->BtnText->trigger();
    QCOMPARE(v.view->TextAngle, 0);
    QCOMPARE(v.view->TextStr, QStringLiteral("点击右键操作文字"));
    v.view->N2->trigger();
    // The dialog opens on the font in use: first the default, then the one chosen.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].family(), DefaultStampFont().family());
    QVERIFY(opened[0].bold());
    // The default is checked by its resolved pixel size of 16 and the chosen font by its point
    // size of 20.
    QCOMPARE(QFontInfo(opened[0]).pixelSize(), 16);
    QCOMPARE(opened[1].family(), QStringLiteral("Noto Sans CJK SC"));
    QVERIFY(!opened[1].bold());
    QCOMPARE(opened[1].pointSize(), 20);
}

QTEST_MAIN(TestFrmViewText)
#include "TestFrmViewText.moc"
