#pragma once
// The settings dialog: slide-show interval, watched folder, size limit, password protection and
// the password change, the snapshot folder and how many snapshots are kept. It saves into TbSet and Global; the main window restarts the folder watch
// when it reports the settings saved.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The password-change dialog: old, new and confirmation, masked.
class TConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit TConfirmDialog(QWidget* parent = nullptr);
    // Empties the three fields.
    void Clear();
    QLineEdit* OldPassword = nullptr;
    QLineEdit* NewPassword = nullptr;
    QLineEdit* Confirmation = nullptr;
};

class TFrmSet : public QDialog {
    Q_OBJECT
public:
    // The dialog frees itself when it closes.
    explicit TFrmSet(QWidget* parent = nullptr);

    // The folder chooser; tests put an answer here. An empty answer leaves the folder unchanged.
    std::function<QString(const QString& start)> ChooseFolder;

    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QSpinBox* Edit1 = nullptr;  // seconds of the slide show
    QLineEdit* Edit2 = nullptr; // watched folder, changed only through BtnBrowser
    QPushButton* BtnBrowser = nullptr;
    QCheckBox* C1 = nullptr;   // folder watch
    QCheckBox* C3 = nullptr;   // size limit
    QSpinBox* Edit3 = nullptr; // width limit
    QSpinBox* Edit4 = nullptr; // height limit
    QCheckBox* C4 = nullptr;   // password protection
    QPushButton* BtnPass = nullptr;
    QLineEdit* SnapDir = nullptr; // snapshot folder, changed only through BtnSnapBrowser
    QPushButton* BtnSnapBrowser = nullptr;
    QSpinBox* SnapKeep = nullptr; // snapshots kept; 0: none taken at close
    TConfirmDialog* ConfirmDialog1 = nullptr;

signals:
    // The settings are in the table and in Global; the folder watch is to be restarted.
    void Saved();

public slots:
    void BtnOKClick();
    void BtnBrowserClick();
    void BtnSnapBrowserClick();
    void BtnPassClick();

private:
    void FormCreate();
    // Keys the library file for the protection switch, with progress; false (with the message
    // shown and the switch put back) when that failed.
    bool keyLibrary(bool protect, const QString& password);
};
