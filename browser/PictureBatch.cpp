#include "browser/PictureBatch.h"

#include "shell/FailureText.h"
#include "store/DbError.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
// Short enough that the step and its commit stay well under a tenth of a second.
constexpr int StepMs = 40;
} // namespace

PictureBatch::PictureBatch(DbConnection& conn, const QList<int>& ids, Action action, QObject* parent)
    : QObject(parent), conn_(conn), ids_(ids), action_(std::move(action)) {}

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
        while (next < Total() && clock.elapsed() < StepMs)
            removed << action_(ids_[next++]);
        tx.commit();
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
