#include "browser/PictureBatch.h"

#include "shell/FailureText.h"
#include "store/DbError.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {
// A step and its commit together stay this long at most, well under a tenth of a second: the
// commit's file syncs grow with what the step wrote, so a slow commit shortens the next step.
constexpr qint64 StepWithCommitMs = 50;
constexpr qint64 LongestStepMs = 25;
constexpr qint64 ShortestStepMs = 5;
} // namespace

PictureBatch::PictureBatch(DbConnection& conn, const QList<int>& ids, Action action, QObject* parent)
    : QObject(parent), conn_(conn), ids_(ids), action_(std::move(action)), stepMs_(LongestStepMs) {}

void PictureBatch::Start() {
    QTimer::singleShot(0, this, &PictureBatch::step);
}

void PictureBatch::step() {
    QElapsedTimer clock;
    clock.start();
    int next = done_;
    QList<int> removed;
    try {
        DbTransaction tx(conn_);
        while (next < Total() && clock.elapsed() < stepMs_)
            removed << action_(ids_[next++]);
        const qint64 worked = clock.elapsed();
        tx.commit();
        stepMs_ = std::clamp(StepWithCommitMs - (clock.elapsed() - worked), ShortestStepMs, LongestStepMs);
    } catch (const DbError& e) {
        error_ = LibraryFailureText(e, conn_.path());
        finish();
        return;
    }
    done_ = next;
    removed_ << removed;
    emit progress(done_, Total());
    if (done_ < Total() && !stopped_)
        QTimer::singleShot(0, this, &PictureBatch::step);
    else
        finish();
}

void PictureBatch::finish() {
    finished_ = true;
    emit finished();
}
