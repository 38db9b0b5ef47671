// Opening the viewer on the focused item.

#include "browser/UnitFrmMain.h"
#include "viewer/UnitFrmView.h"

// The viewer window takes its first picture from the list's focused item and is shown modally and
// maximised; it goes when it closes.
void TFrmMain::ShowViewer() {
    TFrmView viewer(*this);
    viewer.setWindowState(Qt::WindowMaximized);
    viewer.exec();
}
