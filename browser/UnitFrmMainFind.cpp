// The find command of the main window.

#include "browser/UnitFrmMain.h"

void TFrmMain::btnFindClick() {
    if (Busy()) return;
}
