#pragma once
// The login asked for at start when password protection is on: the typed password's digest must
// equal the stored one.

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    // The dialog frees itself when it closes.
    explicit TFrmLogin(QWidget* parent = nullptr);

    // Shows a new login dialog modally; true only when the password matched.
    static bool Execute();

    QLabel* Image1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* LabelPassword = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

public slots:
    void BtnOKClick();
};
