#pragma once
// The help file in a plain read-only window, for desktops where no program opens text files.

#include <QDialog>

class QPlainTextEdit;

class TFrmHelpText : public QDialog {
    Q_OBJECT
public:
    TFrmHelpText(const QString& path, QWidget* parent = nullptr);
    QPlainTextEdit* Text = nullptr;
};

// Whether the desktop names a program for plain text; without xdg-mime nobody opens the file.
bool DesktopOpensText();
