#include "imaging/RowBands.h"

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

void ForRowBands(int rows, const std::function<void(int first, int end)>& work) {
    if (rows <= 0) return;
    const int bands = qBound(1, rows / MinRowsPerBand, ProcessingThreads());
    if (bands == 1) {
        work(0, rows);
        return;
    }
    QThreadPool& pool = bandPool();
    pool.setMaxThreadCount(qMax(pool.maxThreadCount(), bands - 1));
    std::vector<QFuture<void>> others;
    const auto bandStart = [&](int band) { return int(qint64(rows) * band / bands); };
    for (int band = 1; band < bands; ++band)
        others.push_back(QtConcurrent::run(&pool, work, bandStart(band), bandStart(band + 1)));
    work(0, bandStart(1));
    for (QFuture<void>& f : others)
        f.waitForFinished();
}

void ForShortRowBands(int rows, int bandRows, const std::function<void(int first, int end)>& work) {
    const int threads = ProcessingThreads();
    const int bands = rows / qMax(bandRows, MinRowsPerBand);
    if (threads == 1 || bands < 2) {
        if (rows > 0) work(0, rows);
        return;
    }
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
