#include "import/FileSysThread.h"

#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr int SliceMs = 250;
// The folder itself going away ends the watch.
constexpr quint32 FolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
} // namespace

const quint32 TFileSysNotifyThread::DefaultFilter =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_DELETE | IN_MODIFY;

TFileSysNotifyThread::TFileSysNotifyThread(const QString& dir, WatchOwner owner, quint32 filter)
    : Dir(dir), Filter(filter), OwnerRef(std::move(owner)) {
    // Armed before the thread starts, so no change after the creation goes unseen.
    ChangeHandle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (ChangeHandle >= 0 &&
        inotify_add_watch(ChangeHandle, QFile::encodeName(Dir).constData(), Filter | IN_ONLYDIR) < 0) {
        ::close(ChangeHandle);
        ChangeHandle = -1;
    }
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    OwnerRef->store(this);
    start(QThread::LowPriority);
}

TFileSysNotifyThread::~TFileSysNotifyThread() {
    wait();
    if (ChangeHandle >= 0) ::close(ChangeHandle);
    TFileSysNotifyThread* self = this;
    OwnerRef->compare_exchange_strong(self, nullptr);
}

void TFileSysNotifyThread::run() {
    if (ChangeHandle < 0) return;
    alignas(inotify_event) char buffer[16 * 1024];
    while (!isInterruptionRequested()) {
        pollfd wait{ChangeHandle, POLLIN, 0};
        if (::poll(&wait, 1, SliceMs) <= 0 || !(wait.revents & POLLIN)) continue;
        bool gone = false;
        ssize_t length;
        while ((length = ::read(ChangeHandle, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                gone = gone || (event->mask & FolderGone);
                at += sizeof(inotify_event) + event->len;
            }
        }
        if (gone) return;
        if (!isInterruptionRequested() && !changePending_.exchange(true)) {
            // The flag is cleared just before the receiver handles the change, so a change that
            // arrives during the scan is reported again.
            QMetaObject::invokeMethod(
                this, [this] { changePending_ = false; }, Qt::QueuedConnection);
            emit FolderChanged();
        }
    }
}
