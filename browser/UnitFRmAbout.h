#pragma once
// The about box: the program icon, its version and how to reach its makers.

#include <QDialog>

class QLabel;

// The four numbers of the program's version, "1.0.0.1"; numbers it does not provide read 0.
QString ProgramVersionText();

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    QLabel* LVer = nullptr;

private:
    void FormCreate();
};
