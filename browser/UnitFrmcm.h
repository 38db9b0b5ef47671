#pragma once
// The destination dialog of copy, copy link and move: a category and an operation, both
// remembered ("LastDest", "LastDestR") whichever way the dialog closes.

#include "browser/PictureCommands.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class TCategoryTree;

class TFrmCM : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCM(QWidget* parent = nullptr);

    // The category of the current node; 0 when there is none.
    int Destination() const;
    CmOperation Operation() const;

    QRadioButton* R1 = nullptr; // copy
    QRadioButton* R2 = nullptr; // copy link
    QRadioButton* R3 = nullptr; // move
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    TCategoryTree* Tree1 = nullptr;

    // Saves the choices before the dialog closes, OK or not.
    void done(int result) override;

private:
    void FormCreate();
    void FormClose();
};
