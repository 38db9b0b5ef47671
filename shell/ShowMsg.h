#pragma once
#include <QString>

#include <functional>
#include <memory>

class DbError;
class QMessageBox;
class QWidget;

// Every message the program shows goes through here: a modal information box with one OK button.
void ShowMsg(const QString& text);
// A failed statement on the open library, told in the user's words.
void ShowLibraryFailure(const DbError& error);

// The box ShowMsg shows, wide enough for the whole title.
std::unique_ptr<QMessageBox> MakeMsgBox(const QString& text, QWidget* parent);

// Tests put a recorder here so that a message does not wait for a click; an empty hook shows the box.
void SetShowMsgHook(std::function<void(const QString&)> hook);
