#pragma once
// The list walk: refills the picture list after a reload. The IDs of the list's rows and their
// sort values are read on the main thread in short slices from the event loop, so the window
// stays painted and answers; they are sorted on a worker, and the list takes the sorted IDs in one
// insertion. Texts and thumbnails are not part of the walk: the list reads them as rows come on
// screen. The walk ends once every row is listed.

#include "browser/PictureListModel.h"
#include "store/DbConnection.h"

#include <QFutureWatcher>
#include <QObject>

#include <memory>
#include <vector>

class ListOrderQuery;

class TSeeRecordThread : public QObject {
    Q_OBJECT
public:
    // The walk reads the list's category, ListSQL and SortStr when it begins.
    TSeeRecordThread(PictureListModel& list, DbConnection& conn, QObject* parent = nullptr);
    // A walk cut short here lists no rows; a sort still running finishes on its own and is dropped.
    ~TSeeRecordThread() override;

    // Begins the walk once the caller has returned to the event loop.
    void Start();
    // The walk itself: the order query, slice by slice, then the sort.
    void LoadList();

    bool Finished = false;

    // The sorted IDs and the index of each, as the worker hands them over.
    struct Order {
        std::vector<int> ids;
        QHash<int, int> indexOfId;
    };

signals:
    // SortStr named no column of the list query; the list is sorted by ID and SortStr reads "ID".
    void sortFallback();
    // The walk is over: every row is listed.
    void finished();

private:
    void slice();
    void sorted();
    void finish();

    PictureListModel& list_;
    DbConnection& conn_;
    bool started_ = false;
    std::unique_ptr<ListOrderQuery> query_;
    QFutureWatcher<Order> sort_;
};
