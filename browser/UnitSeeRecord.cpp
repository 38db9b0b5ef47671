#include "browser/UnitSeeRecord.h"

#include "browser/ListSort.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"

#include <QMutexLocker>
#include <QTimer>

namespace {
// A slice gives the event loop back after this long, so painting and returning thumbnails keep up.
constexpr int SliceMs = 12;
// Thumbnails go to the pool in small batches: one wake-up and one result post per batch rather
// than per row, while still giving both cores work early in the walk.
constexpr size_t DecodeBatch = 16;
} // namespace

TSeeRecordThread::TSeeRecordThread(PictureListModel& list, DbConnection& conn, const QString& picKey,
                                   QObject* parent)
    : QObject(parent), list_(list), conn_(conn), picKey_(picKey) {}

TSeeRecordThread::~TSeeRecordThread() {
    pool_.clear();
    pool_.waitForDone();
}

void TSeeRecordThread::Start() {
    QTimer::singleShot(0, this, &TSeeRecordThread::LoadList);
}

void TSeeRecordThread::LoadList() {
    if (started_) return;
    started_ = true;
    report_ = list_.ReportView();
    if (!IsListColumn(list_.SortStr())) {
        list_.SetSortStr(QStringLiteral("ID"));
        emit sortFallback();
    }
    try {
        rows_ = ListPictures(conn_, list_.CurrentCategory(), list_.SortStr(), list_.ListSQL());
        if (!report_) thumbnailReader_ = std::make_unique<ThumbnailReader>(conn_);
    } catch (const DbError&) {
        // A query that fails ends the walk with what is listed so far: nothing.
        rows_.clear();
    }
    slice();
}

void TSeeRecordThread::slice() {
    QElapsedTimer clock;
    clock.start();
    const size_t first = next_;
    while (next_ < rows_.size() && clock.elapsed() < SliceMs) {
        if (!report_) queueThumbnail(rows_[next_]);
        ++next_;
    }
    submitBatch();
    list_.AppendRows(rows_.begin() + long(first), rows_.begin() + long(next_));
    if (next_ < rows_.size()) {
        QTimer::singleShot(0, this, &TSeeRecordThread::slice);
        return;
    }
    // Nothing may hold a statement on the connection once the walk has handed it back.
    thumbnailReader_.reset();
    finishWhenDone();
}

void TSeeRecordThread::queueThumbnail(const PicRow& row) {
    ++ThumbnailQueries;
    QByteArray stored;
    try {
        stored = thumbnailReader_->Read(row);
    } catch (const DbError&) {
        return; // the row keeps the placeholder; the walk goes on
    }
    if (stored.isEmpty()) return;
    ++pending_;
    batch_.emplace_back(row.ID, std::move(stored));
    if (batch_.size() >= DecodeBatch) submitBatch();
}

void TSeeRecordThread::submitBatch() {
    if (batch_.empty()) return;
    pool_.start([this, batch = std::move(batch_), key = picKey_] {
        std::vector<std::pair<int, QImage>> done;
        done.reserve(batch.size());
        for (const auto& [id, stored] : batch) {
            StoredImage image = DecodeStoredThumbnail(stored, key);
            done.emplace_back(id, image.ok() ? std::move(image.image) : QImage());
        }
        decoded(std::move(done));
    });
    batch_.clear();
}

// Runs on a pool thread: the results wait in the inbox, and one drain takes in all that came.
void TSeeRecordThread::decoded(std::vector<std::pair<int, QImage>> done) {
    QMutexLocker lock(&inboxLock_);
    inbox_.insert(inbox_.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
    if (!drainPosted_) {
        drainPosted_ = true;
        QMetaObject::invokeMethod(this, &TSeeRecordThread::drain, Qt::QueuedConnection);
    }
}

void TSeeRecordThread::drain() {
    std::vector<std::pair<int, QImage>> batch;
    {
        QMutexLocker lock(&inboxLock_);
        batch.swap(inbox_);
        drainPosted_ = false;
    }
    for (auto& [id, thumbnail] : batch)
        if (!thumbnail.isNull()) list_.SetThumbnail(id, thumbnail);
    pending_ -= int(batch.size());
    if (next_ >= rows_.size()) finishWhenDone();
}

void TSeeRecordThread::finishWhenDone() {
    if (Finished || pending_ > 0) return;
    Finished = true;
    rows_.clear();
    emit finished();
}
