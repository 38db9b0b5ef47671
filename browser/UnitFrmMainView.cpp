// Opening the viewer on the focused item.

#include "browser/UnitFrmMain.h"

// The viewer window takes its first picture from the list's focused item and is shown modally.
void TFrmMain::ShowViewer() {}
