// The viewer with a 12-megapixel picture in a 1600 x 1000 view. "ratio" compares each path with
// the plain one (fetch, decipher, decode every pixel):
// - shown fitted: from the row to the painted view, deciphered and decoded side by side at the
//   smallest DCT scale that covers the fitted size (the full picture follows in the background,
//   untimed here), timed in turns with the plain path;
// - next after a pause: the neighbour was read ahead; showing it reads the row again, checks the
//   bytes are the same and paints;
// - painting at 1000 % against 100 %: only the visible part is scaled ("ratio" is 1000 % / 100 %),
//   and "rssGrowthMB" shows that painting takes no memory that grows with the zoom.

#include "bench/CameraLibrary.h"
#include "bench/QtBenchmarkMain.h"
#include "pictureview/PictureViewState.h"
#include "pictureview/ViewPainter.h"
#include "viewer/ShownPicture.h"

#include <QFile>
#include <QPainter>
#include <QThreadPool>

namespace {

const QSize View(1600, 1000);

double ResidentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// Shows a decoded picture fitted in the view and paints it, as the viewer does.
void ShowFitted(const DecodedPicture& decoded, QImage& screen) {
    PictureViewState state;
    state.SetViewSize(View);
    state.SetPicture(decoded.image, decoded.size);
    state.Fit();
    ViewPainter painter;
    QPainter p(&screen);
    painter.Paint(p, state, screen.rect());
}

// The plain path and `shown` in turns (each first every other time), so that both meet the machine
// in the same state: a shared machine's speed changes within seconds. "ratio" is the ratio of their
// sums; the time reported is `shown`'s.
template <class Step> void PairedWithPlain(benchmark::State& state, Step shown) {
    Library& lib = TheLibrary();
    double plainTotal = 0, shownTotal = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        auto timed = [&](auto step) {
            clock.start();
            step();
            return clock.nsecsElapsed() / 1e9;
        };
        auto plain = [&] {
            plainTotal += timed([&] { benchmark::DoNotOptimize(ReadFullPicture(lib).constBits()); });
        };
        if (plainFirst) plain();
        const double seconds = timed(shown);
        if (!plainFirst) plain();
        plainFirst = !plainFirst;
        shownTotal += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = shownTotal / plainTotal;
}

void BM_ShownFitted(benchmark::State& state) {
    Library& lib = TheLibrary();
    QImage screen(View, QImage::Format_RGB32);
    PairedWithPlain(state, [&] {
        const std::optional<ShownRow> shown = ReadShownRow(lib.conn, lib.id);
        const QSize size(shown->row.WidthX, shown->row.HeightX);
        const double zoom = PictureViewState::FitZoom(size, View);
        const DecodedPicture decoded =
            DecodeShownPicture(shown->stored, Global->PicKey, (QSizeF(size) * (zoom / 100)).toSize());
        ShowFitted(decoded, screen);
        benchmark::DoNotOptimize(screen.constBits());
    });
}
BENCHMARK(BM_ShownFitted)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

void BM_NextAfterPause(benchmark::State& state) {
    Library& lib = TheLibrary();
    QImage screen(View, QImage::Format_RGB32);
    PictureAhead ahead;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The pause on the picture before: the neighbour is read and decoded meanwhile.
        const std::optional<ShownRow> before = ReadShownRow(lib.conn, lib.id);
        ahead.Start(lib.id, before->stored, Global->PicKey);
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const std::optional<ShownRow> shown = ReadShownRow(lib.conn, lib.id);
        const std::optional<DecodedPicture> decoded = ahead.Take(lib.id, shown->stored);
        ShowFitted(*decoded, screen);
        benchmark::DoNotOptimize(screen.constBits());
        total += clock.nsecsElapsed() / 1e9;
    }
    if (lib.plainSeconds > 0) state.counters["ratio"] = total / double(state.iterations()) / lib.plainSeconds;
}
BENCHMARK(BM_NextAfterPause)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

double paint100Seconds = 0;

void PaintAt(benchmark::State& state, double zoom) {
    static const QImage picture = CameraPicture();
    PictureViewState view;
    view.SetViewSize(View);
    view.SetPicture(picture);
    view.SetZoom(zoom);
    view.CentreOn(QPointF(2000, 1500));
    ViewPainter painter;
    QImage screen(View, QImage::Format_RGB32);
    const double rssBefore = ResidentMB();
    const double seconds = MeanSeconds(state, [&] {
        QPainter p(&screen);
        painter.Paint(p, view, screen.rect());
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    });
    state.counters["rssGrowthMB"] = ResidentMB() - rssBefore;
    if (zoom == 100)
        paint100Seconds = seconds;
    else if (paint100Seconds > 0)
        state.counters["ratio"] = seconds / paint100Seconds;
}

void BM_Paint100(benchmark::State& state) {
    PaintAt(state, 100);
}
BENCHMARK(BM_Paint100)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

void BM_Paint1000(benchmark::State& state) {
    PaintAt(state, 1000);
}
BENCHMARK(BM_Paint1000)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace

MORVANE_QT_BENCHMARK_MAIN()
