// A snapshot of a large library against a plain copy of the same file (cp, then sync), and the
// engine's check the window runs at start. The library is made once, of 3 MB rows of noise, to
// MORVANE_SNAPSHOT_MB megabytes (2048 unless set), in a folder under the current one.

#include "bench/QtBenchmarkMain.h"
#include "shell/UnitGlobal.h"
#include "store/LibraryKey.h"
#include "store/LibrarySnapshot.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
struct BigLibrary {
    QTemporaryDir dir{QDir::currentPath() + "/bench-snapshot-XXXXXX"};
    QString path;
    qint64 bytes = 0;

    BigLibrary() {
        Global = new TGlobal(dir.filePath("prefs.ini"));
        path = LibraryFile(dir.path());
        CreateLibrary(path);
        const qint64 wanted = qEnvironmentVariableIntValue("MORVANE_SNAPSHOT_MB") > 0
                                  ? qEnvironmentVariableIntValue("MORVANE_SNAPSHOT_MB")
                                  : 2048;
        QByteArray noise(3 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        DbConnection conn;
        OpenLibraryFile(conn, path);
        DbTransaction tx(conn);
        for (qint64 rows = 0; rows * noise.size() < wanted * 1024 * 1024; ++rows)
            conn.exec("INSERT INTO Pic (TID, PicName, PicData) VALUES (1, ?, ?)", {QString::number(rows), noise});
        tx.commit();
        bytes = QFileInfo(path).size();
    }
};

BigLibrary& library() {
    static BigLibrary big;
    return big;
}

void setRate(benchmark::State& state) {
    state.counters["MB/s"] = benchmark::Counter(double(library().bytes) / (1024 * 1024) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_Snapshot(benchmark::State& state) {
    const QString folder = library().dir.filePath("snapshots");
    for (auto _ : state) {
        const SnapshotResult r = TakeSnapshot(library().path, PlainLibraryKey(), folder, 1);
        if (!r.error.isEmpty()) state.SkipWithError(qPrintable(r.error));
    }
    setRate(state);
}

void BM_CopyAndSync(benchmark::State& state) {
    const QString copy = library().dir.filePath("copy.mdb");
    for (auto _ : state) {
        QProcess::execute("cp", {library().path, copy});
        QProcess::execute("sync", {copy});
    }
    QFile::remove(copy);
    setRate(state);
}

void BM_QuickCheckAtStart(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckSnapshot(library().path, PlainLibraryKey()).sound);
    setRate(state);
}
} // namespace

// Rates by the clock: cp waits on the disk, not on the processor.
BENCHMARK(BM_CopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_QuickCheckAtStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

MORVANE_QT_BENCHMARK_MAIN()
