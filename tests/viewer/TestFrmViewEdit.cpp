// The viewer's picture commands on a real library: one undo step (crop and resize included), crop
// and its selection, the clipboard both ways, the rotate and border dialogs, and the save into the
// row (and a failed one that keeps row and edits).

#include "browser/PictureCommands.h"
#include "browser/UnitFrmMain.h"
#include "tests/PhotoFixture.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/UnitFrmBorder.h"
#include "viewer/UnitFrmResize.h"
#include "viewer/UnitFrmRotate.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {
bool Reddish(QRgb p) {
    return qRed(p) > 200 && qBlue(p) < 80;
}

bool Bluish(QRgb p) {
    return qBlue(p) > 200 && qRed(p) < 80;
}

void Select(Viewer& v, const QPainterPath& shape) {
    v.view->ImageEnView1->State().Selection.SetShape(shape);
}

QPainterPath Rect(QRect r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}
} // namespace

class TestFrmViewEdit : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void greyThenUndoKeepsOneStep();
    void turnsWriteOverTheStepTheyReplace();
    void cropAndResizeTakeTheirOwnStep();
    void clipboardBothWays();
    void rotateAndBorderDialogs();
    void saveWritesTheEditIntoTheRow();
    void savedPhotoKeepsItsMetadata();
    void resultsPastTheReadersLimitAreRefused();
    void failedSaveKeepsRowAndEdit();
};

void TestFrmViewEdit::greyThenUndoKeepsOneStep() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", Marked(QSize(120, 80)));
    Viewer v;
    const QImage original = v.shown();
    QVERIFY(!v.view->BtnUndo->isEnabled());
    v.view->BtnGray->trigger();
    const QRgb grey = v.shown().pixel(10, 10);
    QCOMPARE(qRed(grey), qGreen(grey));
    QCOMPARE(qGreen(grey), qBlue(grey));
    QVERIFY(v.view->BtnUndo->isEnabled());
    v.view->BtnUndo->trigger();
    QCOMPARE(v.shown(), original);
    QVERIFY(!v.view->BtnUndo->isEnabled());
    v.view->BtnUndoClick(); // only one step: nothing more to undo
    QCOMPARE(v.shown(), original);
    // A later command replaces the step: undo goes back one command only.
    v.view->BtnRLeft->trigger();
    v.view->BtnFlip2->trigger();
    v.view->BtnUndo->trigger();
    QCOMPARE(v.shown().size(), QSize(80, 120));
    QVERIFY(Reddish(v.shown().pixel(70, 10))); // turned clockwise: the corner went to the top right
    QVERIFY(shown->messages.isEmpty());
}

void TestFrmViewEdit::turnsWriteOverTheStepTheyReplace() {
    // Fitted into the window: a reduced picture is shown first and the full one decoded behind it.
    BrowserLibrary lib;
    lib.addPicture(1, "one", Marked(QSize(1600, 1200)));
    QSettings(lib.prefsFile(), QSettings::IniFormat).setValue("Zoom", "FIT");
    Viewer v;
    const quintptr loaded = quintptr(v.shown().constBits());
    v.view->BtnRLeft->trigger();
    v.view->BtnRRight->trigger();
    // Nothing but the replaced step held the loaded picture, so the second turn took its memory.
    QCOMPARE(quintptr(v.shown().constBits()), loaded);
    QVERIFY(Reddish(v.shown().pixel(10, 10)));
    v.view->BtnFlip1->trigger();
    QVERIFY(Reddish(v.shown().pixel(1590, 10)));
    v.view->BtnUndo->trigger();
    QVERIFY(Reddish(v.shown().pixel(10, 10)));
    QVERIFY(Bluish(v.shown().pixel(1590, 10)));
}

void TestFrmViewEdit::cropAndResizeTakeTheirOwnStep() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", Marked(QSize(120, 80)));
    Viewer v;
    const QImage original = v.shown();
    v.view->BtnCrop->trigger();
    QCOMPARE(shown->messages, QStringList{QStringLiteral("请先选中区域")});
    QCOMPARE(v.shown(), original);

    v.view->BtnSelect[1]->trigger();
    Select(v, Rect(QRect(10, 10, 50, 20)));
    v.view->BtnCrop->trigger();
    QCOMPARE(v.shown().size(), QSize(50, 20));
    QVERIFY(v.view->BtnUndo->isEnabled());
    QVERIFY(v.view->ImageEnView1->State().Selection.IsEmpty());
    QVERIFY(v.view->BtnSelect[0]->isChecked());

    v.view->BtnReset->trigger();
    v.waitShown();
    QCOMPARE(v.shown(), original);
    QCOMPARE(v.view->ZoomPct, 100);
    // Undo after flip and crop, or flip and resize, takes back the last step only.
    v.view->BtnFlip1->trigger();
    const QImage flipped = v.shown();
    Select(v, Rect(QRect(0, 0, 30, 30)));
    v.view->BtnCrop->trigger();
    v.view->BtnUndo->trigger();
    QCOMPARE(v.shown(), flipped);
    AnswerDialog<TFrmResize>([](TFrmResize& d) {
        d.Edit1->setValue(60);
        d.Button1Click();
    });
    v.view->BtnResize->trigger();
    QCOMPARE(v.shown().size(), QSize(60, 40));
    v.view->BtnUndo->trigger();
    QCOMPARE(v.shown(), flipped);
}

void TestFrmViewEdit::clipboardBothWays() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", QSize(120, 80), Qt::blue);
    Viewer v;
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    v.view->BtnPaste->trigger();
    QCOMPARE(shown->messages, QStringList{QStringLiteral("剪切板没有图片")});
    QVERIFY(!v.view->BtnUndo->isEnabled());

    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(green);
    QPainterPath circle;
    circle.addEllipse(QRectF(20, 20, 40, 40));
    Select(v, circle);
    v.view->BtnPaste->trigger();
    QCOMPARE(v.shown().size(), QSize(120, 80));
    QCOMPARE(v.shown().pixel(40, 40), qRgb(0, 255, 0));
    QVERIFY(Bluish(v.shown().pixel(22, 22))); // the bounding box's corner is outside the circle
    QVERIFY(v.view->BtnUndo->isEnabled());

    v.view->BtnCopyPic->trigger(); // the selection's bounding rectangle
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 40));
    v.view->ImageEnView1->Deselect();
    v.view->BtnCopyPic->trigger(); // the whole picture
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             v.shown().convertToFormat(QImage::Format_RGB32));
    QGuiApplication::clipboard()->setImage(green);
    v.view->BtnPaste->trigger(); // without a selection the clipboard picture replaces it
    QCOMPARE(v.shown().size(), QSize(8, 8));
}

void TestFrmViewEdit::rotateAndBorderDialogs() {
    BrowserLibrary lib;
    lib.addPicture(1, "one", Marked(QSize(300, 200)));
    Viewer v;
    AnswerDialog<TFrmRotate>([](TFrmRotate& d) {
        d.TrackBar1->setValue(90);
        d.accept();
    });
    v.view->BtnRotate->trigger();
    QCOMPARE(v.shown().size(), QSize(200, 300));
    QVERIFY(Reddish(v.shown().pixel(10, 290))); // counter-clockwise: the corner went to the bottom left
    AnswerDialog<TFrmRotate>([](TFrmRotate& d) {
        d.TrackBar1->setValue(45);
        d.reject();
    });
    v.view->BtnRotate->trigger();
    QCOMPARE(v.shown().size(), QSize(200, 300));

    int offered = 0;
    AnswerDialog<TFrmBorder>([&offered](TFrmBorder& d) {
        offered = d.BorderWidth();
        d.Edit1->setValue(7);
        d.accept();
    });
    v.view->BtnBorder->trigger();
    QCOMPARE(offered, 5);
    QCOMPARE(v.shown().size(), QSize(214, 314));
    QCOMPARE(v.shown().pixel(3, 150), qRgb(0, 0, 0)); // the first colour is black
    QVERIFY(v.view->BtnUndo->isEnabled());
    // The same dialog again, with the width chosen last; cancel changes nothing.
    AnswerDialog<TFrmBorder>([&offered](TFrmBorder& d) {
        offered = d.BorderWidth();
        d.reject();
    });
    v.view->BtnBorder->trigger();
    QCOMPARE(offered, 7);
    QCOMPARE(v.shown().size(), QSize(214, 314));
}

void TestFrmViewEdit::saveWritesTheEditIntoTheRow() {
    BrowserLibrary lib;
    const int id = lib.addPicture(1, "one", Marked(QSize(300, 200)));
    lib.setColumn(id, "ModifyDate", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    Viewer v;
    v.view->BtnRLeft->trigger();
    // A stamped text waiting on its layer is merged into what is saved.
    QImage stamp(10, 10, QImage::Format_RGB32);
    stamp.fill(Qt::black);
    v.view->ImageEnView1->State().AddLayer(stamp, QRect(100, 250, 20, 20));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    v.view->BtnSave->trigger();
    QVERIFY(shown->messages.isEmpty());

    const PicRow row = *ReadPicRow(lib.conn(), id);
    QCOMPARE(row.WidthX, 200);
    QCOMPARE(row.HeightX, 300);
    QVERIFY(row.ModifyDate >= before);
    const QImage stored = ReadPictureImage(lib.conn(), id);
    QCOMPARE(stored.size(), QSize(200, 300));
    QVERIFY(Reddish(stored.pixel(190, 10)));
    QVERIFY(qGray(stored.pixel(110, 260)) < 40);
    QCOMPARE(v.view->ImageEnView1->State().LayerCount(), 1);
    QVERIFY(!v.view->BtnUndo->isEnabled());
    QVERIFY(v.panel(7).startsWith(QStringLiteral("200*300 ")));

    // The main list's thumbnail and preview show the saved picture.
    const QImage thumbnail = v.main.form.List().Thumbnail(id);
    QCOMPARE(thumbnail.size(), QSize(100, 100));
    QVERIFY(Reddish(thumbnail.pixel(80, 3)));
    QVERIFY(Bluish(thumbnail.pixel(20, 95)));
    QCOMPARE(thumbnail.pixel(5, 50), qRgb(255, 255, 255)); // letterboxed like an imported one
    const QImage preview = v.main.form.PreviewImage();
    QVERIFY(preview.height() > preview.width());
    QCOMPARE(v.main.form.List().Row(0).WidthX, 200);
}

// A phone's photo, imported turned upright, then turned back and saved: its date, camera and
// profile stay, upright at its new size.
void TestFrmViewEdit::savedPhotoKeepsItsMetadata() {
    BrowserLibrary lib;
    const int id = ImportPhoto(lib.conn(), lib.dir.path());
    QVERIFY(id > 0);
    Viewer v;
    v.view->BtnRLeft->trigger();
    v.view->BtnSave->trigger();
    QVERIFY(shown->messages.isEmpty());
    QString why;
    const QByteArray stored = ReadPictureJpeg(lib.conn(), id).jpeg;
    QVERIFY2(StoredAsPhoto(ReadPhotoFacts(stored), QSize(60, 30), &why), qPrintable(why));
}

// A long picture turned by 30 degrees, or framed past the widest side a JPEG can have, would be
// stored beyond what the readers take back: refused with a message, the working copy unchanged.
void TestFrmViewEdit::resultsPastTheReadersLimitAreRefused() {
    BrowserLibrary lib;
    lib.addPicture(1, "long", QSize(65400, 8));
    Viewer v;
    const QString refusal = QStringLiteral("结果图片过大，无法完成此操作");
    AnswerDialog<TFrmRotate>([](TFrmRotate& d) {
        d.TrackBar1->setValue(30);
        d.accept();
    });
    v.view->BtnRotate->trigger();
    QCOMPARE(shown->messages, QStringList{refusal});
    AnswerDialog<TFrmBorder>([](TFrmBorder& d) {
        d.Edit1->setValue(100);
        d.accept();
    });
    v.view->BtnBorder->trigger();
    QCOMPARE(shown->messages, QStringList({refusal, refusal}));
    QCOMPARE(v.shown().size(), QSize(65400, 8));
    QVERIFY(!v.view->BtnUndo->isEnabled());
}

void TestFrmViewEdit::failedSaveKeepsRowAndEdit() {
    BrowserLibrary lib;
    const int id = lib.addPicture(1, "one", Marked(QSize(120, 80)));
    const PicRow rowBefore = *ReadPicRow(lib.conn(), id);
    const QByteArray dataBefore = ReadPicData(lib.conn(), rowBefore).value();
    Viewer v;
    v.view->BtnGray->trigger();
    const QImage edited = v.shown();
    lib.conn().exec(QStringLiteral("PRAGMA query_only = ON")); // the library made read-only
    v.view->BtnSave->trigger();
    QCOMPARE(shown->messages.size(), 1);
    QVERIFY(shown->messages.first().startsWith(QStringLiteral("保存失败：")));
    QVERIFY(shown->messages.first().size() > QStringLiteral("保存失败：").size());
    lib.conn().exec(QStringLiteral("PRAGMA query_only = OFF"));
    const PicRow rowAfter = *ReadPicRow(lib.conn(), id);
    QCOMPARE(ReadPicData(lib.conn(), rowAfter).value(), dataBefore);
    QCOMPARE(rowAfter.WidthX, rowBefore.WidthX);
    QCOMPARE(rowAfter.ModifyDate, rowBefore.ModifyDate);
    QCOMPARE(rowAfter.SizeX, rowBefore.SizeX);
    // The edit stays, and can still be undone or saved again.
    QCOMPARE(v.shown(), edited);
    QVERIFY(v.view->BtnUndo->isEnabled());
    v.view->BtnSave->trigger();
    QCOMPARE(shown->messages.size(), 1);
    QVERIFY(ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), id)).value() != dataBefore);
}

QTEST_MAIN(TestFrmViewEdit)
#include "TestFrmViewEdit.moc"
