// The category trees as the user meets them: the order of the destination dialog's tree.

#include "BrowserLibrary.h"
#include "browser/UnitFrmcm.h"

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
