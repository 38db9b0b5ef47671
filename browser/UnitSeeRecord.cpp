#include "browser/UnitSeeRecord.h"

#include "browser/ListSort.h"
#include "store/PicRecord.h"

#include <QMutexLocker>
#include <QTimer>

namespace {
// A slice gives the event loop back after this long, so painting and returning thumbnails keep up.
constexpr int SliceMs = 12;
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
    list_.AppendRows(rows_.begin() + long(first), rows_.begin() + long(next_));
    if (next_ < rows_.size())
        QTimer::singleShot(0, this, &TSeeRecordThread::slice);
    else
        finishWhenDone();
}

void TSeeRecordThread::queueThumbnail(const PicRow& row) {
    ++ThumbnailQueries;
    std::optional<PicThumb> thumb;
    try {
        thumb = ReadThumbnail(conn_, row.ID, row.LinkID);
    } catch (const DbError&) {
        return; // the row keeps the placeholder; the walk goes on
    }
    if (!thumb || thumb->SmallPic.isEmpty()) return;
    ++pending_;
    pool_.start([this, id = row.ID, stored = std::move(thumb->SmallPic), key = picKey_] {
        const StoredImage image = DecodeStoredThumbnail(stored, key);
        decoded(id, image.ok() ? image.image : QImage());
    });
}

// Runs on a pool thread: the result waits in the inbox, and one drain per batch takes it in.
void TSeeRecordThread::decoded(int id, const QImage& thumbnail) {
    QMutexLocker lock(&inboxLock_);
    inbox_.emplace_back(id, thumbnail);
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
