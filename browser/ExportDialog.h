#pragma once
// The export dialogs the main window and the viewer share. The folder of the last export is
// remembered for the next one of this run, whichever window made it.

#include <QString>

class QWidget;

// The save dialog of one picture, offering the export formats. A name typed without an extension
// a picture can be written in gets the chosen format's. Empty when cancelled.
QString AskExportPath(QWidget* parent, const QString& title);
// The folder an export of several pictures goes to. Empty when cancelled.
QString AskExportFolder(QWidget* parent);
