#pragma once
// The layout the rotate and border dialogs share: a strip of settings with OK and cancel at its
// right, over the dialog's picture part.

#include <QMargins>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct DialogStrip {
    QHBoxLayout* settings; // the strip's left part, for the dialog's settings
    QPushButton* ok;       // default button; accepts
    QPushButton* cancel;   // rejects
};

// Lays `dialog` out as the strip, `height` pixels high, over `body`.
DialogStrip LayOutStripOver(QDialog* dialog, int height, QWidget* body, QMargins bodyMargins = {});
