// The two category trees as the user meets them: the main tree's pop-up menu after a right-click
// that moves to another category, and the order of the destination dialog's tree.

#include "BrowserLibrary.h"
#include "MainWindowFixture.h"
#include "browser/UnitFrmcm.h"

#include <QMenu>
#include <QtTest>

namespace {
QStringList childNames(const QTreeWidgetItem* node) {
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->text(0);
    return names;
}
} // namespace

class TestFrmCategoryTrees : public QObject {
    Q_OBJECT

private slots:
    // The reload a right-click starts disables the window, which drops the click's own menu
    // request; the menu still opens, on the node moved to, once the list is filled.
    void rightClickOnAnotherNodeOpensTheMenu() {
        BrowserLibrary lib;
        const int flowers = AddCategory(lib.conn(), 1, QStringLiteral("野花")); // after "全部图片" in pinyin
        lib.addPicture(flowers, "p");
        ShownMainWindow w;
        QCOMPARE(w.form.CurrentCategoryID(), 1);
        QVERIFY(!w.form.Popup1->isVisible());

        const QRect node = w.form.Tree1->visualItemRect(w.form.Tree1->ItemOf(flowers));
        QTest::mousePress(w.form.Tree1->viewport(), Qt::RightButton, {}, node.center());
        QTest::mouseRelease(w.form.Tree1->viewport(), Qt::RightButton, {}, node.center());
        w.waitForWalk();
        QCOMPARE(w.form.CurrentCategoryID(), flowers);
        QCOMPARE(w.ids().size(), 1);
        QTRY_VERIFY(w.form.Popup1->isVisible());
        w.form.Popup1->close();

        // A right-click on the current node starts no reload: the platform's own request opens
        // the menu then, and nothing is left pending for the next walk.
        QTest::mousePress(w.form.Tree1->viewport(), Qt::RightButton, {}, node.center());
        QTest::mouseRelease(w.form.Tree1->viewport(), Qt::RightButton, {}, node.center());
        w.form.ADO1AfterScroll();
        w.waitForWalk();
        QVERIFY(!w.form.Popup1->isVisible());
    }

    // The destination dialog lists siblings in the order they were made, not by name.
    void destinationTreeInIdOrder() {
        BrowserLibrary lib;
        const int later = AddCategory(lib.conn(), 1, QStringLiteral("b"));
        AddCategory(lib.conn(), 1, QStringLiteral("a"));
        AddCategory(lib.conn(), later, QStringLiteral("z"));
        AddCategory(lib.conn(), later, QStringLiteral("y"));
        TFrmCM dialog;
        const QTreeWidgetItem* top = dialog.Tree1->ItemOf(1);
        QCOMPARE(childNames(top), (QStringList{"b", "a"}));
        QCOMPARE(childNames(dialog.Tree1->ItemOf(later)), (QStringList{"z", "y"}));
        QCOMPARE(dialog.Destination(), 1);
    }
};

QTEST_MAIN(TestFrmCategoryTrees)
#include "TestFrmCategoryTrees.moc"
