#pragma once
// Records the messages ShowMsg would show while it lives, so that no box waits for a click.

#include "shell/ShowMsg.h"

#include <QStringList>

struct ShowMsgRecorder {
    QStringList messages;
    ShowMsgRecorder() {
        SetShowMsgHook([this](const QString& text) { messages << text; });
    }
    ~ShowMsgRecorder() { SetShowMsgHook(nullptr); }
    ShowMsgRecorder(const ShowMsgRecorder&) = delete;
    ShowMsgRecorder& operator=(const ShowMsgRecorder&) = delete;
};
