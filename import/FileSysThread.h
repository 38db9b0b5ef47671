#pragma once
// The folder watcher: waits on inotify for names and sizes changing in one folder, in 250 ms slices
// so that a stop request is seen quickly, and reports each change as FolderChanged, queued to the
// thread that owns the receiver. It touches nothing but its own fields and descriptor, deletes
// itself when it ends, and then clears the owner's reference only if it still names this watcher.

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TFileSysNotifyThread;

// The variable naming the running watcher. Shared with the watcher, so a watcher ending after its
// owner has gone never writes into freed memory.
using WatchOwner = std::shared_ptr<std::atomic<TFileSysNotifyThread*>>;

class TFileSysNotifyThread : public QThread {
    Q_OBJECT
public:
    // File names created, deleted, moved in or out, written and closed, and sizes changed.
    static const quint32 DefaultFilter;

    // Starts the watcher at once and stores it in *owner.
    TFileSysNotifyThread(const QString& dir, WatchOwner owner, quint32 filter = DefaultFilter);
    ~TFileSysNotifyThread() override;

    const QString Dir;
    const quint32 Filter;
    // False when the system refused the watch (no notification for this folder, or the user's
    // watches are used up); the thread then ends at once.
    bool Watching() const { return ChangeHandle >= 0; }

signals:
    // At most one pending at a time: changes arriving before the receiver got to it fold into it.
    void FolderChanged();

protected:
    void run() override;

private:
    WatchOwner OwnerRef;
    int ChangeHandle = -1; // the inotify descriptor; -1 when the request failed
    std::atomic<bool> changePending_{false};
};
