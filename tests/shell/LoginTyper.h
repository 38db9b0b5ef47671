#pragma once
// Answers the login dialogs that come up, one answer each, so that a test can drive code that
// shows them modally.

#include "shell/UnitFrmLogin.h"
#include "store/DbConnection.h"
#include "store/Schema.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

struct LoginTyper {
    static inline const QString Escape = QStringLiteral("<Escape>");
    QStringList answers;
    QTimer timer;

    explicit LoginTyper(QStringList typed) : answers(std::move(typed)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* login = qobject_cast<TFrmLogin*>(QApplication::activeModalWidget());
            if (!login || !login->isVisible() || answers.isEmpty()) return;
            const QString answer = answers.takeFirst();
            if (answer == Escape) {
                QTest::keyClick(login, Qt::Key_Escape);
                return;
            }
            login->Password->setText(answer);
            login->BtnOK->click();
        });
        timer.start(20);
    }
};

// Whether the library file at path opens with key.
inline bool OpensWith(const QString& path, const DbKey& key) {
    DbConnection conn;
    try {
        OpenLibraryFile(conn, path, key);
        return true;
    } catch (const DbError&) {
        return false;
    }
}
