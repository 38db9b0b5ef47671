#include "shell/ShowMsg.h"

#include "shell/AppTitle.h"

#include <QApplication>
#include <QMessageBox>

void ShowMsg(const QString& text) {
    QMessageBox box(QMessageBox::Information, AppTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
