#pragma once
// The main window: the library browser.

#include <QMainWindow>

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // Raises the window in its normal state when another start of the program asks for it.
    void BringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
};
