#include "shell/ShowMsg.h"

#include "shell/AppTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
std::function<void(const QString&)>& Hook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void SetShowMsgHook(std::function<void(const QString&)> hook) {
    Hook() = std::move(hook);
}

void ShowMsg(const QString& text) {
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, AppTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}
