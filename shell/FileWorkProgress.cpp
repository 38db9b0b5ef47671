#include "shell/FileWorkProgress.h"

#include "store/DbError.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent>

#include <optional>

namespace {
// `percent` is asked ten times a second; the dialog shows at most 99 until the work is over.
// Without it the dialog shows that work goes on, not how far.
void runWithProgress(QWidget* parent, const QString& text, const std::function<int()>& percent,
                     const std::function<void()>& work) {
    QProgressDialog dialog(text, QString(), 0, percent ? 100 : 0, parent);
    dialog.setWindowTitle(QStringLiteral("图片库"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(500);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);

    QTimer poll;
    if (percent) {
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] { dialog.setValue(qBound(0, percent(), 99)); });
        poll.start(100);
    }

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
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    if (failure) throw *failure;
}

qint64 sizeOf(const QString& path) {
    return QFileInfo(path).size();
}
} // namespace

void RunKeyingWithProgress(QWidget* parent, const QString& dbPath, const std::function<void()>& work) {
    const qint64 size = qMax<qint64>(1, sizeOf(dbPath));
    runWithProgress(
        parent, QStringLiteral("正在重新加密图片库，请稍候…"),
        [&] { return int(sizeOf(dbPath + QStringLiteral("-journal")) * 100 / size); }, work);
}

void RunCompactionWithProgress(QWidget* parent, const QString& dbPath, const std::function<void()>& work) {
    // The library is copied aside once and then written out compacted: two files of about its size.
    const qint64 size = qMax<qint64>(1, sizeOf(dbPath));
    runWithProgress(
        parent, QStringLiteral("正在压缩图片库，请稍候…"),
        [&] {
            const QFileInfo library(dbPath);
            qint64 written = 0;
            // The copy is written under a temporary name of its own first.
            for (const QFileInfo& file : library.dir().entryInfoList(
                     {library.fileName() + QStringLiteral(".copy*"), library.fileName() + QStringLiteral(".compact")},
                     QDir::Files))
                written += file.size();
            return int(written * 100 / (2 * size));
        },
        work);
}

void RunCheckWithProgress(QWidget* parent, const std::function<void()>& work) {
    runWithProgress(parent, QStringLiteral("正在检查图片库，请稍候…"), {}, work);
}
