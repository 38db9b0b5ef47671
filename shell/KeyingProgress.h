#pragma once
// A change of the library file's key rewrites every page of the file; on a large library that
// takes a while, which the user sees as a progress bar while the windows stay painted.

#include <QString>

#include <functional>

class QWidget;

// Runs `work`, which changes the key of the open library at dbPath, on a worker thread while a
// modal progress dialog follows the file's rollback journal (the change copies every page into
// it once). Nothing else may use the connection meanwhile. Rethrows the DbError of `work`.
void RunKeyingWithProgress(QWidget* parent, const QString& dbPath, const std::function<void()>& work);
