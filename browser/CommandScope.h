#pragma once
// While a command on the library runs, its window is disabled and the hourglass shown; both are
// undone when the scope ends, also after an error.

#include <QApplication>
#include <QWidget>

class CommandScope {
public:
    explicit CommandScope(QWidget* window) : window_(window) {
        window_->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CommandScope() {
        QApplication::restoreOverrideCursor();
        window_->setEnabled(true);
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    QWidget* window_;
};
