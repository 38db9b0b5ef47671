#pragma once
// The list walk: refills the picture list after a reload. It runs on the main thread in short
// slices from the event loop, so the window stays painted and the list grows as it goes; the list
// query is read row by row and the rows are handed to the list in growing chunks (each chunk costs
// the views one layout pass). Thumbnails are not part of the walk: the list asks for them as rows
// come on screen (ThumbnailLoader). The walk ends once the last row is listed.

#include "browser/PictureListModel.h"
#include "store/DbConnection.h"

#include <QObject>

#include <memory>
#include <vector>

class TSeeRecordThread : public QObject {
    Q_OBJECT
public:
    // The walk reads the list's category, ListSQL and SortStr when it begins.
    TSeeRecordThread(PictureListModel& list, DbConnection& conn, QObject* parent = nullptr);
    // A walk cut short here lists no more rows.
    ~TSeeRecordThread() override;

    // Begins the walk once the caller has returned to the event loop.
    void Start();
    // The walk itself: the list query, then the rows slice by slice.
    void LoadList();

    bool Finished = false;

signals:
    // SortStr named no column of the list query; the list is sorted by ID and SortStr reads "ID".
    void sortFallback();
    // The walk is over: every row is listed.
    void finished();

private:
    void slice();
    void finish();

    PictureListModel& list_;
    DbConnection& conn_;
    bool started_ = false;
    std::unique_ptr<PicListQuery> query_;
    std::vector<PicRow> pending_;
};
