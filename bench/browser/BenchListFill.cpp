// Filling the list with 10,000 pictures and decoding every row's thumbnail once (as a scroll from
// the first row to the last would), against the bare cost of deciphering and decoding those
// thumbnails one after another on one thread. "ratio" is fill / bare.

#include "bench/QtBenchmarkMain.h"
#include "browser/PictureListModel.h"
#include "browser/ThumbnailLoader.h"
#include "browser/UnitSeeRecord.h"
#include "codecs/JpegCodec.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "tests/store/LibraryFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Row count shared by the fixture, the bare decode loop and the fill's completion check, which
// quits only after exactly this many thumbnails have loaded.
constexpr int Pictures = 10000;

// A library of 10,000 rows whose thumbnails are real, varied 100 x 100 JPEGs.
struct Library : LibraryFixture {
    // BM_BareThumbnailDecode decodes these stored, enciphered bytes, so it does the same
    // deciphering and decoding the list does for each row.
    std::vector<QByteArray> thumbnails; // SmallPic of every row, in ID order
    // Wall time of the latest bare pass. BM_ListFill divides by it and leaves out its ratio
    // counter while it is still 0, which happens when the bare benchmark has not run first.
    double bareSeconds = 0;

    Library() {
        conn.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // A fixed seed, so every run builds the same thumbnails.
        QRandomGenerator random(11);
        std::vector<QByteArray> kinds;
        // Only 32 distinct thumbnails are encoded. Rows take them in turn by i % 32, so row 40
        // gets kind 8.
        for (int k = 0; k < 32; ++k) {
            QImage image(100, 100, QImage::Format_RGB32);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    image.setPixel(x, y,
                                   qRgb((x * (k + 3) + int(random.bounded(30))) & 255, (y * (k + 5)) & 255,
                                        ((x ^ y) * 3 + k * 7) & 255));
            kinds.push_back(EncryptPicStream(EncodeJpeg(image, ThumbQuality).data, Global->PicKey));
        }
        // One 2048-byte enciphered body serves as every row's picture. Only the thumbnails are
        // decoded.
        const QByteArray picture = EncryptPicStream(QByteArray(2048, 'p'), Global->PicKey);
        for (int i = 0; i < Pictures; ++i) {
            PicRow row;
            row.TID = 1;
            row.PicName = QStringLiteral("picture %1").arg(i);
            row.SizeX = QString::number(i % 900);
            row.WidthX = 640;
            row.HeightX = 480;
            thumbnails.push_back(kinds[size_t(i) % kinds.size()]);
            InsertPicture(conn, row, picture, thumbnails.back());
        }
    }
};

// A function-local static, so the 10,000-row library is built once, on first use, and shared by
// both benchmarks.
Library& TheLibrary() {
    static Library library;
    return library;
}

void BM_BareThumbnailDecode(benchmark::State& state) {
    Library& lib = TheLibrary();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const QByteArray& stored : lib.thumbnails)
            benchmark::DoNotOptimize(DecodeStoredThumbnail(stored, Global->PicKey));
        // Overwritten on each iteration, so it keeps the last pass's time.
        lib.bareSeconds = clock.nsecsElapsed() / 1e9;
    }
    state.counters["pictures"] = Pictures;
}
BENCHMARK(BM_BareThumbnailDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ListFill(benchmark::State& state) {
    Library& lib = TheLibrary();
    double fillSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        // A fresh model and loader on each iteration, so no thumbnail comes from an earlier run.
        PictureListModel list;
        ThumbnailLoader thumbnails(lib.conn, Global->PicKey);
        list.SetThumbnailLoader(&thumbnails);
        list.SetCurrentCategory(1);
        QElapsedTimer clock;
        clock.start();
        // The walk fills the list. The first loop.exec() blocks until its finished signal quits
        // the loop.
        TSeeRecordThread walk(list, lib.conn);
        QEventLoop loop;
        QObject::connect(&walk, &TSeeRecordThread::finished, &loop, &QEventLoop::quit);
        walk.Start();
        loop.exec();
        int loaded = 0;
        // Connected before ShowRows asks for the thumbnails. The same loop is reused and quits on
        // the 10,000th loaded signal.
        QObject::connect(&thumbnails, &ThumbnailLoader::loaded, &loop, [&] {
            if (++loaded == Pictures) loop.quit();
        });
        list.ShowRows(0, Pictures - 1);
        loop.exec();
        fillSeconds += clock.nsecsElapsed() / 1e9;
        ++runs;
        if (list.Count() != Pictures || list.ThumbnailCount() == 0)
            state.SkipWithError("the list was not filled");
    }
    // Mean fill time over the bare time. With fill runs of 1.2, 1.0 and 1.1 s and a bare pass of
    // 0.5 s, the ratio is 1.1 / 0.5 = 2.2.
    if (lib.bareSeconds > 0) state.counters["ratio"] = fillSeconds / runs / lib.bareSeconds;
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

MORVANE_QT_BENCHMARK_MAIN()
