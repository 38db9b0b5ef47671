#include "browser/UnitSeeRecord.h"

#include "browser/ListSort.h"
#include "store/PicRecord.h"

#include <QMutexLocker>
#include <QTimer>

#include <sqlite3.h>

namespace {
// A slice gives the event loop back after this long, so painting and returning thumbnails keep up.
constexpr int SliceMs = 12;
// Thumbnails go to the pool in small batches: one wake-up and one result post per batch rather
// than per row, while still giving both cores work early in the walk.
constexpr size_t DecodeBatch = 16;
} // namespace

// The one-row thumbnail query of the walk, prepared once and run for every row: preparing it
// afresh each time cost more than running it.
class ThumbnailQuery {
public:
    explicit ThumbnailQuery(DbConnection& conn) : conn_(conn) {
        conn_.check(
            sqlite3_prepare_v2(conn_.handle(), "SELECT SmallPic FROM Pic WHERE ID = ?", -1, &stmt_, nullptr));
    }
    ~ThumbnailQuery() { sqlite3_finalize(stmt_); }
    ThumbnailQuery(const ThumbnailQuery&) = delete;
    ThumbnailQuery& operator=(const ThumbnailQuery&) = delete;

    // The SmallPic a row shows (its holder's for a link); empty when there is none.
    QByteArray Read(const PicRow& row) {
        conn_.check(sqlite3_bind_int(stmt_, 1, row.HolderID()));
        const int rc = sqlite3_step(stmt_);
        QByteArray stored;
        if (rc == SQLITE_ROW)
            stored = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, 0)),
                                sqlite3_column_bytes(stmt_, 0));
        // Reset at once, so that no read stays open on the connection between rows.
        sqlite3_reset(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_.check(rc);
        return stored;
    }

private:
    DbConnection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
};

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
        if (!report_) thumbnailQuery_ = std::make_unique<ThumbnailQuery>(conn_);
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
    thumbnailQuery_.reset();
    finishWhenDone();
}

void TSeeRecordThread::queueThumbnail(const PicRow& row) {
    ++ThumbnailQueries;
    QByteArray stored;
    try {
        stored = thumbnailQuery_->Read(row);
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
