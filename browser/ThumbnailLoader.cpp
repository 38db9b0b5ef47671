#include "browser/ThumbnailLoader.h"

#include "store/PicRecord.h"
#include "store/PicTable.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace {
// Rows go to the pool in small batches, and only a few batches at a time: what is still queued
// here can be dropped when its row scrolls away, what the pool holds cannot.
constexpr size_t Batch = 8;
} // namespace

ThumbnailLoader::ThumbnailLoader(DbConnection& conn, const QString& picKey, QObject* parent)
    : QObject(parent), conn_(conn), picKey_(picKey) {
    pool_.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

ThumbnailLoader::~ThumbnailLoader() {
    pool_.clear();
    pool_.waitForDone();
}

void ThumbnailLoader::Request(int id, int holderId) {
    if (running_.contains(id)) return;
    if (queued_.contains(id)) {
        const auto it =
            std::find_if(queue_.rbegin(), queue_.rend(), [id](const Request_& r) { return r.id == id; });
        if (it == queue_.rbegin()) return;
        queue_.erase(std::next(it).base());
    }
    queue_.push_back({id, holderId});
    queued_.insert(id, holderId);
    scheduleDispatch();
}

void ThumbnailLoader::KeepOnly(const std::function<bool(int id)>& wanted) {
    std::erase_if(queue_, [&](const Request_& r) {
        if (wanted(r.id)) return false;
        queued_.remove(r.id);
        return true;
    });
}

void ThumbnailLoader::Cancel(int id) {
    running_.remove(id);
    if (queued_.remove(id)) std::erase_if(queue_, [id](const Request_& r) { return r.id == id; });
}

void ThumbnailLoader::Reset() {
    queue_.clear();
    queued_.clear();
    running_.clear();
}

void ThumbnailLoader::scheduleDispatch() {
    if (dispatchPosted_) return;
    dispatchPosted_ = true;
    QMetaObject::invokeMethod(this, &ThumbnailLoader::dispatch, Qt::QueuedConnection);
}

void ThumbnailLoader::dispatch() {
    dispatchPosted_ = false;
    if (queue_.empty() || batchesRunning_ >= 2 * pool_.maxThreadCount()) return;
    try {
        // Prepared per dispatch, so no statement stays on the connection between event loop turns.
        ThumbnailReader reader(conn_);
        while (!queue_.empty() && batchesRunning_ < 2 * pool_.maxThreadCount()) {
            std::vector<std::pair<Result, QByteArray>> batch;
            while (!queue_.empty() && batch.size() < Batch) {
                const Request_ r = queue_.back();
                queue_.pop_back();
                queued_.remove(r.id);
                PicRow row;
                row.ID = r.id;
                row.LinkID = r.holderId == r.id ? 0 : r.holderId;
                ++Fetches;
                QByteArray stored = reader.Read(row);
                if (stored.isEmpty()) {
                    emit loaded(r.id, QImage());
                    continue;
                }
                const quint64 ticket = nextTicket_++;
                running_.insert(r.id, ticket);
                batch.push_back({Result{r.id, ticket, QImage()}, std::move(stored)});
            }
            if (batch.empty()) continue;
            ++batchesRunning_;
            pool_.start([this, batch = std::move(batch), key = picKey_]() mutable {
                std::vector<Result> results;
                results.reserve(batch.size());
                for (auto& [result, stored] : batch) {
                    StoredImage image = DecodeStoredThumbnail(stored, key);
                    if (image.ok()) result.image = std::move(image.image);
                    results.push_back(std::move(result));
                }
                decoded(std::move(results));
            });
        }
    } catch (const DbError&) {
        // The connection is closed or failing (a compaction under way): what is queued waits for
        // the next request, which comes with the next paint.
        return;
    }
}

// Runs on a pool thread: results wait in the inbox, and one drain takes in all that came.
void ThumbnailLoader::decoded(std::vector<Result> results) {
    QMutexLocker lock(&inboxLock_);
    inbox_.insert(inbox_.end(), std::make_move_iterator(results.begin()),
                  std::make_move_iterator(results.end()));
    ++inboxBatches_;
    if (!drainPosted_) {
        drainPosted_ = true;
        QMetaObject::invokeMethod(this, &ThumbnailLoader::drain, Qt::QueuedConnection);
    }
}

void ThumbnailLoader::drain() {
    std::vector<Result> results;
    {
        QMutexLocker lock(&inboxLock_);
        results.swap(inbox_);
        batchesRunning_ -= inboxBatches_;
        inboxBatches_ = 0;
        drainPosted_ = false;
    }
    for (const Result& result : results) {
        const auto it = running_.constFind(result.id);
        if (it == running_.cend() || *it != result.ticket) continue; // reset or cancelled meanwhile
        running_.erase(it);
        emit loaded(result.id, result.image);
    }
    if (!queue_.empty()) scheduleDispatch();
}
