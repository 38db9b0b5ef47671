// The find command of the main window.

#include "browser/UnitFrmFind.h"
#include "browser/UnitFrmMain.h"

#include <QPointer>

namespace {
// Made on first use and only hidden afterwards, so the next find starts from the last one's fields.
QPointer<TFrmFind> FindDialog;
} // namespace

void TFrmMain::btnFindClick() {
    if (Busy()) return;
    if (!FindDialog) FindDialog = new TFrmFind(this);
    if (FindDialog->exec() != QDialog::Accepted) return;
    // The conditions stay for every category chosen later, until the next find or OpenLibrary.
    List().SetListSQL(BuildFindConditions(FindDialog->Fields()));
    ADO1AfterScroll();
}
