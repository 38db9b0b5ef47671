#pragma once
// The login asked for at start when password protection is on: the typed password's digest must
// equal the stored one, or, for a library keyed with its password, the password must open it.

#include <QDialog>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    // The dialog frees itself when it closes.
    explicit TFrmLogin(QWidget* parent = nullptr);

    // Shows a new login dialog modally; the typed password (trimmed) once `accepts` took it (by
    // default: its digest is Global's), nothing when the user gave up.
    static std::optional<QString> Execute(std::function<bool(const QString&)> accepts = nullptr);

    std::function<bool(const QString&)> Accepts;

    QLabel* Image1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* LabelPassword = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

public slots:
    void BtnOKClick();
};
