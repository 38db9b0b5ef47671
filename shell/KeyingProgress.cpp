/*
 * Runs the work on a QtConcurrent worker while a nested event loop keeps the modal dialog painted,
 * and a 100 ms timer sets the bar from the journal's size against the library's. A DbError from
 * the worker is kept in an optional and rethrown on the calling thread.
 */
#include "shell/KeyingProgress.h"

#include "store/DbError.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent>

#include <optional>

void RunKeyingWithProgress(QWidget* parent, const QString& dbPath, const std::function<void()>& work) {
    QProgressDialog dialog(QStringLiteral("正在重新加密图片库，请稍候…"), QString(), 0, 100, parent);
    dialog.setWindowTitle(QStringLiteral("图片库"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(500);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);

    const qint64 size = qMax<qint64>(1, QFileInfo(dbPath).size());
    const QString journal = dbPath + QStringLiteral("-journal");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog,
                     [&] { dialog.setValue(int(qMin<qint64>(99, QFileInfo(journal).size() * 100 / size))); });
    poll.start(100);

    std::optional<DbError> failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work();
        } catch (const DbError& e) {
            failure = e;
        }
    }));
    // ExcludeUserInputEvents keeps clicks and keys out while paint and timer events still run.
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Makes sure the worker has returned before failure is read and before the locals it captured
    // by reference go away.
    watcher.waitForFinished();
    if (failure) throw *failure;
}
