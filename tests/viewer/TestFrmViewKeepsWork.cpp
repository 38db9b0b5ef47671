// The viewer never loses or misdirects the user's work: the slide show waits for a dialog, a
// dialog's result goes only to the picture it was opened on, and the save only into that row.

#include "browser/UnitFrmMain.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/UnitFrmResize.h"
#include "viewer/UnitFrmRotate.h"

#include <QAction>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {
QByteArray StoredData(BrowserLibrary& lib, int id) {
    return ReadPicData(lib.conn(), *ReadPicRow(lib.conn(), id)).value();
}

// Two ticks of the slide show, as if the user waited twice its interval.
void TickTwice(TFrmView& view) {
    QMetaObject::invokeMethod(view.Timer1, "timeout");
    QMetaObject::invokeMethod(view.Timer1, "timeout");
}

// Runs `command` and waits two slide-show intervals under its dialog before `answer` closes it;
// true when the show was paused meanwhile.
template <class Dialog>
bool PausedUnder(TFrmView& view, QAction* command, std::function<void(Dialog&)> answer) {
    bool paused = false;
    AnswerDialog<Dialog>([&](Dialog& d) {
        TickTwice(view);
        paused = !view.Timer1->isActive();
        answer(d);
    });
    command->trigger();
    return paused;
}
} // namespace

class TestFrmViewKeepsWork : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void slideShowWaitsForDialogs();
    void resultForAnotherPictureIsDropped();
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

    QVERIFY(PausedUnder<TFrmResize>(*v.view, v.view->BtnResize, [](TFrmResize& d) {
        d.Edit1->setValue(150);
        d.Button1Click();
    }));
    QCOMPARE(v.title(), QStringLiteral("A"));
    QCOMPARE(v.shown().size(), QSize(150, 100));
    QTRY_VERIFY(v.view->Timer1->isActive()); // the show goes on once the dialog is gone
    QVERIFY(PausedUnder<TFrmRotate>(*v.view, v.view->BtnRotate, [](TFrmRotate& d) {
        d.TrackBar1->setValue(90);
        d.accept();
    }));
    QCOMPARE(v.title(), QStringLiteral("A"));
    QCOMPARE(v.shown().size(), QSize(100, 150));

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
    Viewer v;
    // Whatever moves the viewer while the dialog is open, its result belongs to A only.
    AnswerDialog<TFrmResize>([&](TFrmResize& d) {
        v.view->BtnShowClick(v.view->BtnNext);
        d.Edit1->setValue(150);
        d.Button1Click();
    });
    v.view->BtnResize->trigger();
    QCOMPARE(v.title(), QStringLiteral("B"));
    QCOMPARE(v.shown().size(), QSize(160, 120));
    QVERIFY(!v.view->BtnUndo->isEnabled());
    v.view->BtnSave->trigger();
    QCOMPARE(ReadPicRow(lib.conn(), b)->WidthX, 160);
}

QTEST_MAIN(TestFrmViewKeepsWork)
#include "TestFrmViewKeepsWork.moc"
