#include "pixels/RowBands.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <vector>

namespace {
std::atomic<int> chosenThreads{0};

// A pool of its own, so that a band never waits behind the list's thumbnail decoding.
QThreadPool& bandPool() {
    static QThreadPool pool;
    return pool;
}

// Bands much smaller than this cost more to hand over than they save.
constexpr int MinRowsPerBand = 16;
} // namespace

int ProcessingThreads() {
    const int chosen = chosenThreads.load();
    return chosen > 0 ? chosen : qMax(QThread::idealThreadCount(), 1);
}

void SetProcessingThreads(int threads) {
    chosenThreads.store(qMax(threads, 0));
}

namespace {
// Runs work over [0, rows) cut into `bands` contiguous bands that the caller and the pool's threads
// take in turn, so a thread that the machine keeps waiting holds up one band, not the rest.
void RunBands(int rows, int bands, const std::function<void(int first, int end)>& work) {
    if (rows <= 0) return;
    const int threads = qMin(ProcessingThreads(), bands);
    if (threads <= 1) return work(0, rows);
    std::atomic<int> next{0};
    const auto takeBands = [&] {
        for (int band; (band = next.fetch_add(1)) < bands;)
            work(int(qint64(rows) * band / bands), int(qint64(rows) * (band + 1) / bands));
    };
    QThreadPool& pool = bandPool();
    pool.setMaxThreadCount(qMax(pool.maxThreadCount(), threads - 1));
    std::vector<QFuture<void>> others;
    for (int t = 1; t < threads; ++t)
        others.push_back(QtConcurrent::run(&pool, takeBands));
    takeBands();
    // A helper that has not started yet is run here and finds nothing left.
    for (QFuture<void>& f : others)
        f.waitForFinished();
}
} // namespace

void ForRowBands(int rows, const std::function<void(int first, int end)>& work) {
    RunBands(rows, qBound(1, rows / MinRowsPerBand, ProcessingThreads()), work);
}

void ForShortRowBands(int rows, int bandRows, const std::function<void(int first, int end)>& work) {
    RunBands(rows, qMax(1, rows / qMax(bandRows, MinRowsPerBand)), work);
}
