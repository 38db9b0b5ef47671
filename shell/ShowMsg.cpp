/*
 * Routes every message either to a replaceable hook or to a modal information box that MakeMsgBox
 * builds over the active window. ShowLibraryFailure first turns a database error and the open
 * library's path into that text.
 */
#include "shell/ShowMsg.h"

#include "shell/AppTitle.h"
#include "shell/FailureText.h"
#include "store/UnitDM.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {
// A function-local static, so the hook exists before any caller sets or reads it.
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
    MakeMsgBox(text, QApplication::activeWindow())->exec();
}

void ShowLibraryFailure(const DbError& error) {
    ShowMsg(LibraryFailureText(error, DM->Conn.path()));
}

std::unique_ptr<QMessageBox> MakeMsgBox(const QString& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, AppTitle, text, QMessageBox::Ok, parent);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // A window manager cuts a caption wider than its window; a bold title font and the frame's own
    // buttons are allowed for.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        QFont titleFont = box->font();
        titleFont.setBold(true);
        // For a title 200 pixels wide this gives 200 * 6 / 5 + 120 = 360 pixels, added as a spacer
        // on a new row spanning every column, which holds the box at least that wide.
        const int width = QFontMetrics(titleFont).horizontalAdvance(AppTitle) * 6 / 5 + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}
