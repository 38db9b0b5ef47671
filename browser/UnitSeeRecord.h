#pragma once
// The thumbnail loader: refills the picture list after a reload. The walk runs on the main thread
// in short slices from the event loop, so the window stays painted and the list grows as it goes;
// each row's thumbnail is read there, while deciphering and decoding run on a thread pool and come
// back by ID. It ends once the last row is listed and the last thumbnail has come back.

#include "browser/PictureListModel.h"
#include "store/DbConnection.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <vector>

class ThumbnailReader;

class TSeeRecordThread : public QObject {
    Q_OBJECT
public:
    // The walk reads the list's category, ListSQL, SortStr and view style when it begins.
    TSeeRecordThread(PictureListModel& list, DbConnection& conn, const QString& picKey,
                     QObject* parent = nullptr);
    // Drops queued decodes and waits for running ones; a walk cut short here lists no more rows.
    ~TSeeRecordThread() override;

    // Begins the walk once the caller has returned to the event loop.
    void Start();
    // The walk itself: the list query, then the rows slice by slice.
    void LoadList();

    bool Finished = false;
    int ThumbnailQueries = 0;

signals:
    // SortStr named no column of the list query; the list is sorted by ID and SortStr reads "ID".
    void sortFallback();
    // The walk is over: every row is listed and every thumbnail has come back.
    void finished();

private:
    void slice();
    void queueThumbnail(const PicRow& row);
    void submitBatch();
    void decoded(std::vector<std::pair<int, QImage>> done);
    void drain();
    void finishWhenDone();

    std::unique_ptr<ThumbnailReader> thumbnailReader_;
    PictureListModel& list_;
    DbConnection& conn_;
    QString picKey_;
    bool started_ = false;
    bool report_ = false;
    std::vector<PicRow> rows_;
    size_t next_ = 0;
    int pending_ = 0;
    std::vector<std::pair<int, QByteArray>> batch_;

    QThreadPool pool_;
    QMutex inboxLock_;
    std::vector<std::pair<int, QImage>> inbox_;
    bool drainPosted_ = false;
};
