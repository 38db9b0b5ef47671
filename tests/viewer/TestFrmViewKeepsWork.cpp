// The viewer never loses or misdirects the user's work: the slide show waits for a dialog, a
// dialog's result goes only to the picture it was opened on, and the save only into that row.

#include "browser/UnitCategoryTree.h"
#include "browser/UnitFrmMain.h"
#include "browser/UnitFrmcm.h"
#include "browser/FrmMainImport.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/UnitFrmResize.h"
#include "viewer/UnitFrmRotate.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {
// Reads the row first because ReadPicData takes the whole PicRow rather than the id; the row is
// dereferenced and the data taken with value() unchecked, so both must exist for the id given.
QByteArray StoredData(BrowserLibrary& lib, int id) {
    return ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), id)).value();
}

// Two ticks of the slide show, as if the user waited twice its interval.
void TickTwice(TFrmView& view) {
    // Invoking the signal through the meta-object emits timeout synchronously, so the slide show's
    // tick runs now instead of after the interval set through AutoSec.
    QMetaObject::invokeMethod(view.Timer1, "timeout");
    QMetaObject::invokeMethod(view.Timer1, "timeout");
}

// Runs `command` and waits two slide-show intervals under its dialog before `answer` closes it;
// true when the show was paused meanwhile.
template <class Dialog>
bool PausedUnder(TFrmView& view, QAction* command, std::function<void(Dialog&)> answer) {
    // Paused is read inside the answer, while the dialog is still open; after trigger returns the
    // show may have resumed already, so checking Timer1 then would prove nothing.
    bool paused = false;
    AnswerDialog<Dialog>([&](Dialog& d) {
        // The ticks come before the answer so that a show that kept running would move the viewer
        // off A under the dialog, and the title and size checks that follow would fail.
        TickTwice(view);
        paused = !view.Timer1->isActive();
        answer(d);
    });
    command->trigger();
    return paused;
}
} // namespace

// Each slot gets a fresh ShowMsgRecorder from init and loses it in cleanup, so messages holds only
// what one test function showed.
class TestFrmViewKeepsWork : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void slideShowWaitsForDialogs();
    void resultForAnotherPictureIsDropped();
    void typedTitleIsKept_data();
    void typedTitleIsKept();
    void saveWithoutChangeKeepsTheStoredPicture();
    void failedFullDecodeStopsTheCommands();
};

void TestFrmViewKeepsWork::slideShowWaitsForDialogs() {
    BrowserLibrary lib;
    const int a = lib.addPicture(1, "A", Marked(QSize(300, 200)));
    const int b = lib.addPicture(1, "B", QSize(160, 120), Qt::green);
    const QByteArray bBefore = StoredData(lib, b);
    Global->AutoSec = QStringLiteral("3");
    Viewer v;
    v.view->BtnPlay->trigger();
    QVERIFY(v.view->Timer1->isActive());

    // Width 150 on the 300x200 picture gives 150x100, as checked below; the 90 degree turn after
    // it gives 100x150, which the save must then write into A's row.
    QVERIFY(PausedUnder<TFrmResize>(*v.view, v.view->BtnResize, [](TFrmResize& d) {
        d.Edit1->setValue(150);
        d.Button1Click();
    }));
    QCOMPARE(v.title(), QStringLiteral("A"));
    QCOMPARE(v.shown().size(), QSize(150, 100));
    // QTRY_VERIFY polls while running the event loop, since the timer need not be active again by
    // the time trigger returns.
    QTRY_VERIFY(v.view->Timer1->isActive()); // the show goes on once the dialog is gone
    QVERIFY(PausedUnder<TFrmRotate>(*v.view, v.view->BtnRotate, [](TFrmRotate& d) {
        d.TrackBar1->setValue(90);
        d.accept();
    }));
    QCOMPARE(v.title(), QStringLiteral("A"));
    QCOMPARE(v.shown().size(), QSize(100, 150));

    // B's bytes and its width of 160 are compared too, showing that the ticks under the dialogs
    // never turned the save towards B.
    v.view->BtnSave->trigger();
    QVERIFY(shown->messages.isEmpty());
    const PicRow row = *ReadPicRow(lib.conn(), a);
    QCOMPARE(QSize(row.WidthX, row.HeightX), QSize(100, 150));
    QCOMPARE(StoredData(lib, b), bBefore);
    QCOMPARE(ReadPicRow(lib.conn(), b)->WidthX, 160);
}

void TestFrmViewKeepsWork::resultForAnotherPictureIsDropped() {
    BrowserLibrary lib;
    lib.addPicture(1, "A", Marked(QSize(300, 200)));
    const int b = lib.addPicture(1, "B", QSize(160, 120), Qt::green);
    const QByteArray bBefore = StoredData(lib, b);
    Viewer v;
    // Whatever moves the viewer while the dialog is open, its result belongs to A only.
    AnswerDialog<TFrmResize>([&](TFrmResize& d) {
        // Moving to B while the resize dialog is open; the 150 answered afterwards must not reach
        // B, so B stays 160x120 with nothing to undo and its stored bytes survive the save.
        v.view->BtnShowClick(v.view->BtnNext);
        d.Edit1->setValue(150);
        d.Button1Click();
    });
    v.view->BtnResize->trigger();
    QCOMPARE(v.title(), QStringLiteral("B"));
    QCOMPARE(v.shown().size(), QSize(160, 120));
    QVERIFY(!v.view->BtnUndo->isEnabled());
    v.view->BtnSave->trigger();
    QCOMPARE(StoredData(lib, b), bBefore);
}

void TestFrmViewKeepsWork::typedTitleIsKept_data() {
    // One row for each way the viewer can leave or reload the current picture; every one must
    // first write the name typed into EditPicName into A's row.
    QTest::addColumn<QString>("path");
    for (const char* path : {"reset", "add", "paste as new", "move", "drop", "slide show"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestFrmViewKeepsWork::typedTitleIsKept() {
    QFETCH(QString, path);
    BrowserLibrary lib;
    const int other = AddCategory(lib.conn(), 1, QStringLiteral("other"));
    const int a = lib.addPicture(1, "A");
    lib.addPicture(1, "B");
    const QString file = lib.dir.filePath(QStringLiteral("new.png"));
    Marked(QSize(60, 40)).save(file);
    Global->AutoSec = QStringLiteral("3");
    Viewer v;
    v.view->BtnProp->trigger();
    QTest::keyClicks(v.view->EditPicName, QStringLiteral("-typed"));

    if (path == QLatin1String("reset")) {
        v.view->BtnReset->trigger();
    } else if (path == QLatin1String("add")) {
        // OpenPictures is replaced so the add command gets the prepared file without a file
        // dialog.
        TFrmMainImport::Of(v.main.form).OpenPictures = [file] { return QStringList{file}; };
        v.view->BtnAdd->trigger();
    } else if (path == QLatin1String("paste as new")) {
        QGuiApplication::clipboard()->setImage(Marked(QSize(60, 40)));
        v.view->btnPasteNew->trigger();
    } else if (path == QLatin1String("move")) {
        // The dialog is answered with R3 checked and the category made at the start selected, then
        // OK.
        AnswerDialog<TFrmCM>([other](TFrmCM& d) {
            d.R3->setChecked(true);
            d.Tree1->SelectID(other);
            d.BtnOK->click();
        });
        v.view->BtnCopy->trigger();
    } else if (path == QLatin1String("drop")) {
        v.view->WMDropFiles({file});
    } else {
        v.view->BtnPlay->trigger();
        // One emitted timeout makes the slide show step on at once.
        QMetaObject::invokeMethod(v.view->Timer1, "timeout");
    }
    // Reading the row waits for the main form's walk, since some paths finish their work only
    // after the command returns.
    v.main.waitForWalk();
    QCOMPARE(ReadPicRow(lib.conn(), a)->PicName, QStringLiteral("A-typed"));
}

void TestFrmViewKeepsWork::saveWithoutChangeKeepsTheStoredPicture() {
    BrowserLibrary lib;
    // The old ModifyDate is set so that a save rewriting the date without a picture change would
    // show up in the compare below.
    const int id = lib.addPicture(1, "A", Marked(QSize(120, 80)), QStringLiteral("99.9"));
    lib.setColumn(id, "ModifyDate", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    const PicRow before = *ReadPicRow(lib.conn(), id);
    const PicBlobs blobs = *ReadPicBlobs(lib.conn(), id);
    Viewer v;
    v.view->BtnProp->trigger();
    QTest::keyClicks(v.view->EditPicName, QStringLiteral("-typed"));
    // A save with only the name changed: the row takes the name while blobs, size, dimensions and
    // date stay.
    v.view->BtnSave->trigger();
    // An edit taken back by undo leaves the picture unchanged too.
    v.view->BtnGray->trigger();
    v.view->BtnUndo->trigger();
    v.view->BtnSave->trigger();
    QVERIFY(shown->messages.isEmpty());
    const PicRow after = *ReadPicRow(lib.conn(), id);
    QCOMPARE(after.PicName, QStringLiteral("A-typed"));
    QCOMPARE(ReadPicBlobs(lib.conn(), id)->PicData, blobs.PicData);
    QCOMPARE(ReadPicBlobs(lib.conn(), id)->SmallPic, blobs.SmallPic);
    QCOMPARE(after.ModifyDate, before.ModifyDate);
    QCOMPARE(after.SizeX, before.SizeX);
    QCOMPARE(QSize(after.WidthX, after.HeightX), QSize(before.WidthX, before.HeightX));
    // The first real change is saved.
    v.view->BtnFlip1->trigger();
    v.view->BtnSave->trigger();
    QVERIFY(ReadPicBlobs(lib.conn(), id)->PicData != blobs.PicData);
}

void TestFrmViewKeepsWork::failedFullDecodeStopsTheCommands() {
    BrowserLibrary lib;
    lib.addPicture(1, "A", Marked(QSize(1600, 1200)));
    const int b = lib.addPicture(1, "B", Marked(QSize(1600, 1200)));
    const QByteArray bBefore = StoredData(lib, b);
    QSettings(lib.prefsFile(), QSettings::IniFormat).setValue("Zoom", "FIT");
    Viewer v;
    // The full decode always fails here, so with FIT zoom the 1600x1200 picture shown after moving
    // stays the reduced one.
    v.view->DecodeFull = [](const QByteArray&) {
        DecodedPicture failed;
        failed.error = QStringLiteral("not enough memory for the picture");
        return failed;
    };
    v.view->BtnShowClick(v.view->BtnNext);
    QVERIFY(v.view->ImageEnView1->State().IsStandIn());
    v.view->BtnGray->trigger();
    QCOMPARE(shown->messages, QStringList{QStringLiteral("内存不足 请减少缩放大小")});
    // The failure message carries the command's text, naming which action was left enabled.
    for (QAction* command : {v.view->BtnGray, v.view->BtnRotate, v.view->BtnCrop, v.view->BtnExport,
                             v.view->BtnPrview, v.view->BtnSave})
        QVERIFY2(!command->isEnabled(), qPrintable(command->text()));
    const QRgb corner = v.view->ImageEnView1->State().Picture().pixel(1, 1);
    QVERIFY(qRed(corner) > 200 && qGreen(corner) < 80); // not made grey
    // BtnSaveClick is called directly, past the disabled action, and must neither write B's row
    // nor add a second message.
    v.view->BtnSaveClick(); // even when called, the stand-in is not saved
    QCOMPARE(StoredData(lib, b), bBefore);
    QCOMPARE(shown->messages.size(), 1);
    // The next picture is whole again, and so are its commands.
    v.view->DecodeFull = DecodeFullPicture;
    v.view->BtnShowClick(v.view->BtnNext);
    QVERIFY(v.view->BtnSave->isEnabled());
    QCOMPARE(v.shown().size(), QSize(1600, 1200));
}

QTEST_MAIN(TestFrmViewKeepsWork)
#include "TestFrmViewKeepsWork.moc"
