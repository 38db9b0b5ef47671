#pragma once
#include <QString>

// Every message the program shows goes through here: a modal information box with one OK button.
void ShowMsg(const QString& text);
