// The library's own commands on the main window: the settings dialog and compaction.

#include "browser/UnitFrmMain.h"

void TFrmMain::BtnSetClick() {
    if (Busy()) return;
}

void TFrmMain::BtnCompactClick() {
    if (Busy()) return;
}
