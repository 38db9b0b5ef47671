// A large library (made by make-big-library; its folder in MORVANE_BIG_LIBRARY): the list's order
// in several sorts and the find, the list walk with the first rows and the first screen of
// thumbnails, a scroll from the first row to the last with the memory it holds, one picture
// imported against an empty library, the list's share of a large removal, and copying, moving and
// deleting MORVANE_BULK pictures (10,000 by default) a step at a time. The bulk commands leave the
// library as they found it: the copies are moved away and deleted again.

#include "bench/QtBenchmarkMain.h"
#include "bench/ResidentMemory.h"
#include "browser/FindConditions.h"
#include "browser/PictureBatch.h"
#include "browser/PictureCommands.h"
#include "browser/PictureListModel.h"
#include "browser/ThumbnailLoader.h"
#include "browser/UnitSeeRecord.h"
#include "codecs/JpegCodec.h"
#include "import/ImportPipeline.h"
#include "shell/UnitGlobal.h"
#include "store/CategoryTable.h"
#include "store/ListOrder.h"
#include "store/Schema.h"
#include "store/UnitDM.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Pictures copied, moved and deleted by the bulk commands (MORVANE_BULK, 10,000 by default).
const int Bulk = qEnvironmentVariableIntValue("MORVANE_BULK") > 0 ? qEnvironmentVariableIntValue("MORVANE_BULK") : 10000;
// A screen of the list at 1920 x 1080: 15 thumbnails a line, 7 lines.
constexpr int Screen = 105;

DbConnection* openLibrary() {
    static bool opened = false;
    if (!opened) {
        opened = true;
        const QString dir = qEnvironmentVariable("MORVANE_BIG_LIBRARY");
        if (dir.isEmpty() || !QFile::exists(LibraryFile(dir))) return nullptr;
        Global = new TGlobal(dir + QStringLiteral("/prefs.ini"));
        DM = new TDM;
        if (!DM->Open(dir)) return nullptr;
    }
    return DM && DM->Conn.isOpen() ? &DM->Conn : nullptr;
}

#define NEED_LIBRARY(state)                                                                                  \
    DbConnection* conn = openLibrary();                                                                      \
    if (!conn) {                                                                                             \
        state.SkipWithError("set MORVANE_BIG_LIBRARY to a folder made by make-big-library");                 \
        return;                                                                                              \
    }

// The order alone, as the window reads it: IDs and sort values from an index, sorted apart.
void BM_ListOrder(benchmark::State& state, const char* sort) {
    NEED_LIBRARY(state)
    double readMs = 0;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ListOrderQuery query(*conn, 1, QString::fromLatin1(sort));
        while (query.read(4096)) {
        }
        readMs = clock.nsecsElapsed() / 1e6;
        rows = SortListKeys(std::move(query.keys())).size();
    }
    state.counters["rows"] = double(rows);
    state.counters["read_ms"] = readMs;
}
BENCHMARK_CAPTURE(BM_ListOrder, ID, "ID")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ListOrder, PicName, "PicName")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ListOrder, SizeX, "SizeX")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ListOrder, AddAt, "AddAt")->Unit(benchmark::kMillisecond)->UseRealTime();

// The find as the window runs it: the order of the rows that meet the conditions.
// The list's share of a bulk delete: a tenth of a whole-library list's rows, scattered, leave it.
void BM_RemoveFromList(benchmark::State& state) {
    NEED_LIBRARY(state)
    const std::vector<int> ids = ListOrder(*conn, 1, QStringLiteral("ID"));
    QList<int> gone;
    for (size_t i = 0; i < ids.size(); i += 10)
        gone << ids[i];
    for (auto _ : state) {
        state.PauseTiming();
        PictureListModel list;
        QHash<int, int> indexOfId;
        for (size_t i = 0; i < ids.size(); ++i)
            indexOfId.insert(ids[i], int(i));
        list.SetOrder(*conn, ids, std::move(indexOfId));
        state.ResumeTiming();
        list.RemoveIds(gone);
    }
    state.counters["removed"] = gone.size();
}
BENCHMARK(BM_RemoveFromList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One picture imported into the large library and into an empty one, as the window stores it.
void importOne(benchmark::State& state, DbConnection& conn) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.jpg"));
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 200));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(EncodeJpeg(picture, 90).data) < 0) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    out.close();
    for (auto _ : state) {
        ImportPipeline pipeline({file}, GlobalImportOptions(), 1);
        const std::optional<PreparedFile> prepared = pipeline.next();
        const int id = InsertPrepared(conn, *prepared, 1);
        state.PauseTiming();
        DeletePictures(conn, {id});
        state.ResumeTiming();
    }
}

void BM_ImportOne(benchmark::State& state, bool intoLarge) {
    NEED_LIBRARY(state)
    if (intoLarge) {
        importOne(state, *conn);
        return;
    }
    QTemporaryDir dir;
    CreateLibrary(LibraryFile(dir.path()));
    DbConnection empty;
    OpenLibraryFile(empty, LibraryFile(dir.path()));
    importOne(state, empty);
}
BENCHMARK_CAPTURE(BM_ImportOne, large, true)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportOne, empty, false)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_FindTitle(benchmark::State& state) {
    NEED_LIBRARY(state)
    FindFields fields;
    fields.texts[5] = QStringLiteral("seed-0123");
    size_t rows = 0;
    for (auto _ : state)
        rows = ListOrder(*conn, 1, QStringLiteral("ID"), BuildFindConditions(fields)).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FindTitle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk as the window runs it, the first screen asked for as soon as rows are listed.
void BM_WalkAndFirstScreen(benchmark::State& state) {
    NEED_LIBRARY(state)
    for (auto _ : state) {
        PictureListModel list;
        ThumbnailLoader thumbnails(*conn, Global->PicKey);
        list.SetThumbnailLoader(&thumbnails);
        list.SetCurrentCategory(1);
        QElapsedTimer clock;
        clock.start();
        double firstRows = 0, firstScreen = 0, walkEnd = 0;
        int loaded = 0;
        QEventLoop loop;
        QObject::connect(&list, &QAbstractItemModel::rowsInserted, &loop, [&] {
            if (firstRows > 0) return;
            firstRows = clock.nsecsElapsed() / 1e6;
            list.ShowRows(0, Screen - 1);
        });
        QObject::connect(&thumbnails, &ThumbnailLoader::loaded, &loop, [&] {
            if (++loaded == Screen) firstScreen = clock.nsecsElapsed() / 1e6;
            if (firstScreen > 0 && walkEnd > 0) loop.quit();
        });
        TSeeRecordThread walk(list, *conn);
        QObject::connect(&walk, &TSeeRecordThread::finished, &loop, [&] {
            walkEnd = clock.nsecsElapsed() / 1e6;
            if (firstScreen > 0) loop.quit();
        });
        walk.Start();
        loop.exec();
        state.counters["rows"] = list.Count();
        state.counters["first_rows_ms"] = firstRows;
        state.counters["first_screen_ms"] = firstScreen;
        state.counters["walk_ms"] = walkEnd;
        state.counters["rss_mb"] = ResidentMb();
    }
}
BENCHMARK(BM_WalkAndFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Screen by screen from the first row to the last: how long each screen waits for its thumbnails
// (the longest wait), and the memory held at the end.
void BM_ScrollToTheEnd(benchmark::State& state) {
    NEED_LIBRARY(state)
    PictureListModel list;
    ThumbnailLoader thumbnails(*conn, Global->PicKey);
    list.SetThumbnailLoader(&thumbnails);
    list.SetCurrentCategory(1);
    {
        TSeeRecordThread walk(list, *conn);
        QEventLoop loop;
        QObject::connect(&walk, &TSeeRecordThread::finished, &loop, &QEventLoop::quit);
        walk.Start();
        loop.exec();
    }
    double longest = 0, peakRss = 0;
    int screens = 0;
    for (auto _ : state) {
        for (int first = 0; first < list.Count(); first += Screen) {
            const int last = qMin(list.Count() - 1, first + Screen - 1);
            QElapsedTimer clock;
            clock.start();
            list.ShowRows(first, last);
            const auto shown = [&] {
                for (int i = first; i <= last; ++i)
                    if (!list.HasThumbnail(list.IdAt(i))) return false;
                return true;
            };
            while (!shown())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longest = qMax(longest, clock.nsecsElapsed() / 1e6);
            if (++screens % 50 == 0) peakRss = qMax(peakRss, ResidentMb());
        }
    }
    state.counters["screens"] = screens;
    state.counters["longest_screen_ms"] = longest;
    state.counters["cached"] = list.ThumbnailCount();
    state.counters["peak_rss_mb"] = qMax(peakRss, ResidentMb());
}
BENCHMARK(BM_ScrollToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A run of the batch with the event loop turning, as the window runs it; the longest gap between
// two turns is the longest the window would go without painting.
void runBatch(benchmark::State& state, DbConnection& conn, const QList<int>& ids,
              PictureBatch::Action action) {
    PictureBatch batch(conn, ids, std::move(action));
    QElapsedTimer clock, gap;
    clock.start();
    gap.start();
    double longest = 0;
    QEventLoop loop;
    QObject::connect(&batch, &PictureBatch::progress, &loop, [&] {
        longest = qMax(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    QObject::connect(&batch, &PictureBatch::finished, &loop, &QEventLoop::quit);
    batch.Start();
    loop.exec();
    if (!batch.Error().isEmpty() || batch.Done() != ids.size()) state.SkipWithError("the batch failed");
    state.counters["pictures"] = batch.Done();
    state.counters["total_ms"] = clock.nsecsElapsed() / 1e6;
    state.counters["longest_step_ms"] = longest;
}

QList<int> copies;

void BM_BulkCopy(benchmark::State& state) {
    NEED_LIBRARY(state)
    const std::vector<int> order = ListOrder(*conn, 1, QStringLiteral("ID"));
    const QList<int> ids(order.begin(), order.begin() + std::min(order.size(), size_t(Bulk)));
    const int target = AddCategory(*conn, 1, QStringLiteral("bench copies"));
    for (auto _ : state)
        runBatch(state, *conn, ids, [&](int id) {
            copies << CopyMovePicture(*conn, id, target, CmOperation::Copy);
            return QList<int>();
        });
}
BENCHMARK(BM_BulkCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BulkMove(benchmark::State& state) {
    NEED_LIBRARY(state)
    const int target = AddCategory(*conn, 1, QStringLiteral("bench moved"));
    for (auto _ : state)
        runBatch(state, *conn, copies, [&](int id) {
            CopyMovePicture(*conn, id, target, CmOperation::Move);
            return QList<int>{id};
        });
}
BENCHMARK(BM_BulkMove)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BulkDelete(benchmark::State& state) {
    NEED_LIBRARY(state)
    for (auto _ : state)
        runBatch(state, *conn, copies, [&](int id) { return DeletePictures(*conn, {id}); });
    conn->exec(QStringLiteral("DELETE FROM sType WHERE sType LIKE 'bench %'"));
}
BENCHMARK(BM_BulkDelete)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

MORVANE_QT_BENCHMARK_MAIN()
