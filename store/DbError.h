#pragma once
// The one exception type of the engine layer: every failing SQLite call ends up here, carrying
// the engine's own message so that windows and the command line can show it as it stands.

#include <QString>

#include <stdexcept>

class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code(code), message(message) {}
    int code; // SQLite result code; 0 for errors found by our own checks
    QString message;
};
