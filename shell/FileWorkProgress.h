#pragma once
// Work over the whole library file (a change of its key, a compaction, a check of every page)
// takes a while on a large library, which the user sees as a progress bar while the windows stay
// painted.

#include <QString>

#include <functional>

class QWidget;

// Runs `work`, which changes the key of the open library at dbPath, on a worker thread while a
// modal progress dialog follows the file's rollback journal (the change copies every page into
// it once). Nothing else may use the connection meanwhile. Rethrows the DbError of `work`.
void RunKeyingWithProgress(QWidget* parent, const QString& dbPath, const std::function<void()>& work);

// Runs `work`, which compacts the closed library at dbPath, on a worker thread while a modal
// progress dialog follows the copies it writes beside the library.
void RunCompactionWithProgress(QWidget* parent, const QString& dbPath, const std::function<void()>& work);

// Runs `work`, which reads every page of the library, on a worker thread behind a busy dialog.
void RunCheckWithProgress(QWidget* parent, const std::function<void()>& work);
