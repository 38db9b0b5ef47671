#include "browser/UnitSeeRecord.h"

#include "browser/ListSort.h"
#include "store/PicTable.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {
// A slice gives the event loop back after this long, so painting and returning thumbnails keep up.
constexpr int SliceMs = 12;
// The first rows go to the list at once, so the first screen shows while the rest are read.
constexpr size_t FirstChunk = 256;
} // namespace

TSeeRecordThread::TSeeRecordThread(PictureListModel& list, DbConnection& conn, QObject* parent)
    : QObject(parent), list_(list), conn_(conn) {}

TSeeRecordThread::~TSeeRecordThread() = default;

void TSeeRecordThread::Start() {
    QTimer::singleShot(0, this, &TSeeRecordThread::LoadList);
}

void TSeeRecordThread::LoadList() {
    if (started_) return;
    started_ = true;
    if (!IsListColumn(list_.SortStr())) {
        list_.SetSortStr(QStringLiteral("ID"));
        emit sortFallback();
    }
    try {
        query_ =
            std::make_unique<PicListQuery>(conn_, list_.CurrentCategory(), list_.SortStr(), list_.ListSQL());
    } catch (const DbError&) {
        // A query that fails ends the walk with what is listed so far: nothing.
        finish();
        return;
    }
    slice();
}

void TSeeRecordThread::slice() {
    QElapsedTimer clock;
    clock.start();
    try {
        while (query_ && clock.elapsed() < SliceMs) {
            std::optional<PicRow> row = query_->next();
            if (!row) {
                // Nothing may hold a statement on the connection once the walk has handed it back.
                query_.reset();
                break;
            }
            pending_.push_back(std::move(*row));
        }
    } catch (const DbError&) {
        // A read that fails ends the walk; the list keeps the rows read so far.
        query_.reset();
    }
    const bool more = bool(query_);
    // Chunks double with the list, so a long list costs the views a few layout passes, not one per slice.
    if (!more || pending_.size() >= std::max(FirstChunk, size_t(list_.Count()))) {
        list_.AppendRows(pending_.begin(), pending_.end());
        pending_.clear();
    }
    if (more) {
        QTimer::singleShot(0, this, &TSeeRecordThread::slice);
        return;
    }
    finish();
}

void TSeeRecordThread::finish() {
    if (Finished) return;
    Finished = true;
    emit finished();
}
