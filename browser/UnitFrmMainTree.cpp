// The category tree of the main window: new, rename and delete, and the clicks that reload the list.

#include "browser/CategoryEdit.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFrmMain.h"
#include "shell/ShowMsg.h"
#include "store/UnitDM.h"

// There is no catch here, so a DbError from ListCategories reaches the caller. The list takes the
// ID the tree settled on, not currentId, so the two always agree.
void TFrmMain::ReloadTree(int currentId) {
    Tree1->Reload(ListCategories(DM->Conn), currentId);
    list_.SetCurrentCategory(Tree1->CurrentID());
}

void TFrmMain::Tree1Click() {
    // An empty tree has no category to list, so the list is left as it is.
    if (Tree1->topLevelItemCount() > 0) ADO1AfterScroll();
}

// The tree shows the database's answer when it refuses a change; the list stays as it was.
void TFrmMain::N1Click() {
    if (Busy() || !Tree1->currentItem() || !HasLibrary()) return;
    const int parent = Tree1->CurrentID();
    const QString answer = InputQuery(QStringLiteral("提示"), QStringLiteral("输入新类别"), QString());
    try {
        const std::optional<int> id = NewCategory(DM->Conn, parent, answer);
        // An empty result means no category was made; the tree and the list stay as they were.
        if (!id) return;
        ReloadTree(*id);
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
        return;
    }
    ADO1AfterScroll();
}

void TFrmMain::N2Click() {
    if (Busy() || !Tree1->currentItem() || !HasLibrary()) return;
    const QString current = Tree1->CurrentName();
    const QString answer = InputQuery(QStringLiteral("提示"), QStringLiteral("输入类别"), current);
    try {
        // The tree reloads only when the rename reports a change. The list is not reloaded,
        // because the current category stays the same.
        if (RenameCategoryTo(DM->Conn, Tree1->CurrentID(), current, answer)) ReloadTree(Tree1->CurrentID());
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
    }
}

void TFrmMain::N3Click() {
    if (Busy() || !Tree1->currentItem() || !HasLibrary()) return;
    const int id = Tree1->CurrentID();
    try {
        // The categories are read before the delete so that CategoryAfterDelete can choose the
        // next current node from the tree as it stood.
        const std::vector<Category> before = ListCategories(DM->Conn);
        const CategoryDelete result = DeleteCategory(DM->Conn, id);
        if (result != CategoryDelete::Deleted) {
            ShowMsg(CategoryDeleteMessage(result));
            return;
        }
        ReloadTree(CategoryAfterDelete(before, id));
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
        return;
    }
    ADO1AfterScroll();
}
