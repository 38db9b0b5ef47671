// Commands on the selected pictures: delete, export, copy/move/link and the clipboard.

#include "browser/UnitFrmMain.h"

void TFrmMain::BtnDelClick() {
    if (Busy()) return;
}

void TFrmMain::BtnExportClick() {
    if (Busy()) return;
}

void TFrmMain::BtnCopyClick() {
    if (Busy()) return;
}

void TFrmMain::BtnCopyPICClick() {
    if (Busy()) return;
}
