// The preview of a 12-megapixel picture: fetched, deciphered and decoded at no more pixels than the
// pane can show, against the plain path that decodes every pixel. "ratio" is preview / plain.

#include "bench/QtBenchmarkMain.h"
#include "browser/PicPreview.h"
#include "imaging/JpegCodec.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "tests/store/LibraryFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QSize Pane(185, 275);

// A camera-sized picture: soft light with sensor grain, about 3 MB as a JPEG at quality 80.
QImage CameraPicture() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator grain(3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int sky = 90 + y * 120 / image.height();
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(grain.generate() % 41) - 20;
            const int warm = (x * 160) / image.width();
            line[x] = qRgb(qBound(0, warm + sky / 2 + n, 255), qBound(0, sky + n, 255),
                           qBound(0, 230 - warm + n, 255));
        }
    }
    return image;
}

struct Library : LibraryFixture {
    int id = 0;
    double plainSeconds = 0;

    Library() {
        const EncodedPicture encoded = EncodePicture(CameraPicture(), SizeLimit{}, Global->PicKey);
        PicRow row;
        row.TID = 1;
        row.PicName = QStringLiteral("camera");
        row.WidthX = encoded.width;
        row.HeightX = encoded.height;
        id = InsertPicture(conn, row, encoded.picData, encoded.smallPic);
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// Mean seconds of one call of `step` over the benchmark's iterations.
template <class Step> double MeanSeconds(benchmark::State& state, Step step) {
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        step();
        total += clock.nsecsElapsed() / 1e9;
    }
    return total / double(state.iterations());
}

// Fetch, decipher, decode every pixel.
void BM_PlainPath(benchmark::State& state) {
    Library& lib = TheLibrary();
    lib.plainSeconds = MeanSeconds(state, [&] {
        const std::optional<PicRow> row = ReadPicRow(lib.conn, lib.id);
        const std::optional<QByteArray> stored = ReadPicData(lib.conn, *row);
        const JpegDecoded decoded = DecodeJpeg(DecryptPicStream(*stored, Global->PicKey));
        benchmark::DoNotOptimize(decoded.image.constBits());
    });
}
BENCHMARK(BM_PlainPath)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_PreviewPath(benchmark::State& state) {
    Library& lib = TheLibrary();
    const double seconds = MeanSeconds(state, [&] {
        const std::optional<PicPreview> preview = LoadPicPreview(lib.conn, lib.id, Global->PicKey, Pane);
        benchmark::DoNotOptimize(preview->image.constBits());
    });
    if (lib.plainSeconds > 0) state.counters["ratio"] = seconds / lib.plainSeconds;
}
BENCHMARK(BM_PreviewPath)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

MORVANE_QT_BENCHMARK_MAIN()
