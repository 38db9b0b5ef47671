// The preview of a 12-megapixel picture: fetched, deciphered and decoded at no more pixels than the
// pane can show, against the plain path that decodes every pixel. "ratio" is preview / plain.

#include "bench/CameraLibrary.h"
#include "bench/QtBenchmarkMain.h"
#include "browser/PicPreview.h"

#include <benchmark/benchmark.h>

namespace {

const QSize Pane(185, 275);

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
