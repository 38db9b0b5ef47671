#pragma once
// The main window shown on the library of the test, with its first list walk over.

#include "browser/PictureListModel.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFrmMain.h"

#include <QTest>

struct ShownMainWindow {
    TFrmMain form;

    ShownMainWindow() {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) qFatal("window not exposed");
        waitForWalk();
    }
    void waitForWalk() {
        if (!QTest::qWaitFor([&] { return !form.Busy(); }, 20000)) qFatal("walk did not end");
    }
    QList<int> ids() const {
        QList<int> listed;
        for (int i = 0; i < form.List().Count(); ++i)
            listed << form.List().IdAt(i);
        return listed;
    }
    QStringList titles() const {
        QStringList listed;
        for (int i = 0; i < form.List().Count(); ++i)
            listed << form.List().Row(i).PicName;
        return listed;
    }
    // A mouse click on the category's node, and the walk it starts.
    void clickNode(int id) {
        QTreeWidgetItem* node = form.Tree1->ItemOf(id);
        if (!node) qFatal("no node %d", id);
        QTest::mouseClick(form.Tree1->viewport(), Qt::LeftButton, {},
                          form.Tree1->visualItemRect(node).center());
        waitForWalk();
    }
};
