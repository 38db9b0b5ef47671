/*
 * Runs the import loop on its own thread. The pipeline yields prepared files in list order, and
 * each database step or signal is posted to the importer object's thread and waited for. handOver
 * queues a lambda there and rechecks a shared state at least every 50 ms, so a stop while the step
 * is still pending cancels it instead of blocking. SaveRecord inserts the row, removes the source
 * in watched mode and announces the row; run reports failures in user mode and sends FileDone
 * after each file.
 */
#include "import/UnitADDFile.h"

#include "shell/RawFileNames.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// One step handed to the main thread. Cancelled only while still pending, which the main thread
// cannot race with: it cancels from the destructor, and then it is not running the step.
struct HandOverState {
    // The main thread moves Pending to Running to Done. Only the waiting importer thread moves
    // Pending to Cancelled. Both moves happen under the lock, so exactly one side wins.
    enum Stage { Pending, Running, Done, Cancelled };
    std::mutex lock;
    std::condition_variable changed;
    Stage stage = Pending;
    std::exception_ptr error;
};

// Watched imports ignore the given category and use this one.
constexpr int WatchedCategory = 1;

} // namespace

TADDFileThread::TADDFileThread(const QStringList& files, bool userAdd, int category, DbConnection& conn,
                               const ImportOptions& options, int threads)
    : FileList(files), UserAdd(userAdd), category_(userAdd ? category : WatchedCategory), conn_(conn),
      options_(options), threads_(threads) {}

TADDFileThread::~TADDFileThread() {
    requestInterruption();
    wait();
}

bool TADDFileThread::handOver(const std::function<void()>& step) {
    // Shared so that the queued lambda can still reach the state after handOver has returned on
    // cancellation.
    auto state = std::make_shared<HandOverState>();
    QMetaObject::invokeMethod(
        this,
        [state, step] {
            {
                std::lock_guard guard(state->lock);
                // The importer has already given up on this step, so it must not run.
                if (state->stage == HandOverState::Cancelled) return;
                state->stage = HandOverState::Running;
            }
            try {
                step();
            } catch (...) {
                // Caught on the main thread and rethrown on the importer's thread once the wait
                // ends.
                state->error = std::current_exception();
            }
            std::lock_guard guard(state->lock);
            state->stage = HandOverState::Done;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(state->lock);
    while (state->stage != HandOverState::Done) {
        // Only a step that has not started may be cancelled. A running step is waited out, so its
        // effects are known.
        if (state->stage == HandOverState::Pending && isInterruptionRequested()) {
            state->stage = HandOverState::Cancelled;
            return false;
        }
        // The timed wait lets a stop request be noticed, since nothing notifies the condition when
        // interruption is requested.
        state->changed.wait_for(guard, std::chrono::milliseconds(50));
    }
    if (state->error) std::rethrow_exception(state->error);
    return true;
}

void TADDFileThread::SaveRecord(const PreparedFile& file) {
    // If this throws, the source is not removed and RecordSaved is not emitted.
    const int id = InsertPrepared(conn_, file, category_);
    // Only a committed row lets the source go; a source that cannot be deleted stays, its row kept.
    if (!UserAdd) RemoveFile(file.path);
    emit RecordSaved(id, file);
}

void TADDFileThread::run() {
    ImportPipeline pipeline(FileList, options_, threads_);
    while (!isInterruptionRequested()) {
        std::optional<PreparedFile> file = pipeline.next();
        if (!file) {
            Finished = true;
            return;
        }
        try {
            // A false handOver means the importer was stopped. The loop then ends without
            // FileDone, and Finished stays false.
            if (file->ok() && !handOver([&] { SaveRecord(*file); })) return;
        } catch (const std::exception& e) {
            // A failing save becomes the file's error, so it is handled like a file that could not
            // be prepared.
            file->error = QString::fromStdString(e.what());
        }
        // Failures are reported only in user mode. In watched mode the source stays, since
        // RemoveFile runs only after a commit.
        if (!file->ok() && UserAdd && !handOver([&] { emit FileUnsupported(file->path, file->error); }))
            return;
        if (!handOver([this] { emit FileDone(); })) return;
    }
}
