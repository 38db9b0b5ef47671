#include "browser/UnitSeeRecord.h"

#include "browser/ListSort.h"
#include "store/ListOrder.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// A slice gives the event loop back after this long, so painting and returning thumbnails keep up.
constexpr int SliceMs = 12;
// Rows read between two looks at the clock.
constexpr int RowsPerLook = 512;

TSeeRecordThread::Order sortOrder(ListKeys keys) {
    TSeeRecordThread::Order order;
    order.ids = SortListKeys(std::move(keys));
#ifdef __GLIBC__
    // The keys of a million rows are a hundred megabytes or more, freed on this thread: its arena
    // would keep them from the system.
    malloc_trim(0);
#endif
    order.indexOfId.reserve(qsizetype(order.ids.size()));
    for (size_t i = 0; i < order.ids.size(); ++i)
        order.indexOfId.insert(order.ids[i], int(i));
    return order;
}
} // namespace

TSeeRecordThread::TSeeRecordThread(PictureListModel& list, DbConnection& conn, QObject* parent)
    : QObject(parent), list_(list), conn_(conn) {
    connect(&sort_, &QFutureWatcher<Order>::finished, this, &TSeeRecordThread::sorted);
}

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
            std::make_unique<ListOrderQuery>(conn_, list_.CurrentCategory(), list_.SortStr(), list_.ListSQL());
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
    bool more = true;
    try {
        while (more && clock.elapsed() < SliceMs)
            more = query_->read(RowsPerLook);
    } catch (const DbError&) {
        // A read that fails ends the walk; the list shows the rows read so far.
        more = false;
    }
    if (more) {
        QTimer::singleShot(0, this, &TSeeRecordThread::slice);
        return;
    }
    // Nothing may hold a statement on the connection once the walk has handed it back.
    ListKeys keys = std::move(query_->keys());
    query_.reset();
    sort_.setFuture(QtConcurrent::run(sortOrder, std::move(keys)));
}

void TSeeRecordThread::sorted() {
    // Taken, not copied: the future would hold a second copy for as long as the walk lives.
    Order order = sort_.future().takeResult();
    list_.SetOrder(conn_, std::move(order.ids), std::move(order.indexOfId));
    finish();
}

void TSeeRecordThread::finish() {
    if (Finished) return;
    Finished = true;
    emit finished();
}
