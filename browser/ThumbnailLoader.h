#pragma once
// Thumbnails for the rows the list shows, on demand. A request names the row and the holder whose
// SmallPic it shows; the enciphered bytes are read on the main thread (the only thread that uses
// the connection) and deciphered and decoded on a thread pool. The newest request is served first,
// so after a fast scroll the rows now on screen come before those passed on the way; requests for
// rows that scrolled away are dropped before they cost anything. Results come back by row ID.

#include "store/DbConnection.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <utility>
#include <vector>

class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    ThumbnailLoader(DbConnection& conn, const QString& picKey, QObject* parent = nullptr);
    // Drops what is queued and waits for the decodes already running.
    ~ThumbnailLoader() override;

    // Asks for the thumbnail of row `id`; asking again for a queued row makes it the newest.
    void Request(int id, int holderId);
    // Drops the queued requests whose row is not wanted any more.
    void KeepOnly(const std::function<bool(int id)>& wanted);
    // The row's thumbnail was set by other means: a result still coming for it is dropped.
    void Cancel(int id);
    // Forgets every request, queued or running (the list is being refilled).
    void Reset();

    bool IsQueued(int id) const { return queued_.contains(id); }
    // Thumbnail queries run so far.
    int Fetches = 0;

signals:
    // A null image when the row has no thumbnail, its holder is gone or the bytes do not decode.
    void loaded(int id, const QImage& thumbnail);

private:
    struct Request_ {
        int id;
        int holderId;
    };
    struct Result {
        int id;
        quint64 ticket;
        QImage image;
    };
    void scheduleDispatch();
    void dispatch();
    void decoded(std::vector<Result> results);
    void drain();

    DbConnection& conn_;
    QString picKey_;
    // The back is the newest request.
    std::vector<Request_> queue_;
    QHash<int, int> queued_; // row ID -> holder ID of the queued requests
    // Rows being decoded, with the ticket their result must carry to be taken.
    QHash<int, quint64> running_;
    quint64 nextTicket_ = 1;
    int batchesRunning_ = 0;
    bool dispatchPosted_ = false;

    QThreadPool pool_;
    QMutex inboxLock_;
    std::vector<Result> inbox_;
    int inboxBatches_ = 0;
    bool drainPosted_ = false;
};
