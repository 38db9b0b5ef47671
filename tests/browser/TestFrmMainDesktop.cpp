// The main window as a desktop user meets it in the first minutes: the keyboard after a click on a
// category, a second start, help without a text viewer, and message boxes with their whole title.

#include "BrowserLibrary.h"
#include "MainWindowFixture.h"
#include "browser/PictureListView.h"
#include "browser/UnitFrmHelpText.h"
#include "shell/AppTitle.h"
#include "shell/ShowMsg.h"

#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QtTest>

class TestFrmMainDesktop : public QObject {
    Q_OBJECT
private slots:
    void listTakesTheKeysAfterACategoryClick();
    void secondStartKeepsTheWindowMaximized();
    void helpShowsItsOwnWindowWithoutATextViewer();
    void messageBoxFitsItsTitle();
};

// The window is activated first, because focus is only given inside an active window. After the
// category click the icon view takes the focus on row 0, so End moves it to the last of the three
// rows, index 2.
void TestFrmMainDesktop::listTakesTheKeysAfterACategoryClick() {
    BrowserLibrary lib;
    const int second = AddCategory(lib.conn(), 1, QStringLiteral("second"));
    for (int i = 0; i < 3; ++i)
        lib.addPicture(second, QStringLiteral("p%1").arg(i));
    ShownMainWindow w;
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    w.clickNode(second);
    QListView* icons = w.form.List1->IconView();
    QTRY_VERIFY(icons->hasFocus());
    QCOMPARE(w.form.List1->FocusedIndex(), 0);
    QTest::keyClick(icons, Qt::Key_End);
    QCOMPARE(w.form.List1->FocusedIndex(), 2);
}

// The window is maximized and then minimized. BringToFront must restore it from minimized without
// losing the maximized state.
void TestFrmMainDesktop::secondStartKeepsTheWindowMaximized() {
    BrowserLibrary lib;
    ShownMainWindow w;
    w.form.showMaximized();
    w.form.showMinimized();
    QTRY_VERIFY(w.form.isMinimized());
    w.form.BringToFront();
    QTRY_VERIFY(!w.form.isMinimized());
    QVERIFY(w.form.isMaximized());
}

// PATH is emptied so no external opener can be found, and restored right after the trigger. Help
// then falls back to its own read-only window, whose text is checked for a known marker.
void TestFrmMainDesktop::helpShowsItsOwnWindowWithoutATextViewer() {
    BrowserLibrary lib;
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit()); // no xdg-open, no xdg-mime
    ShownMainWindow w;
    w.form.BtnHelp->trigger();
    qputenv("PATH", path);
    auto* help = w.form.findChild<TFrmHelpText*>();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QVERIFY(help->Text->isReadOnly());
    QVERIFY(help->Text->toPlainText().contains(QStringLiteral("123456")));
}

// A box with a short text must still be wider than the application title plus 60 pixels, so the
// title is shown whole.
void TestFrmMainDesktop::messageBoxFitsItsTitle() {
    auto box = MakeMsgBox(QStringLiteral("短"), nullptr);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QVERIFY(box->width() > box->fontMetrics().horizontalAdvance(AppTitle) + 60);
}

QTEST_MAIN(TestFrmMainDesktop)
#include "TestFrmMainDesktop.moc"
