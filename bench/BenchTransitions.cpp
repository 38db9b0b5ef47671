// One frame of every transition kind at 1600 x 1000, against painting one full frame of the picture
// with QPainter::drawImage into a target of the same size and format. "ratio" is kind / drawImage;
// the worst ratio of each format is printed at the end. Each kind is timed over a whole run of
// progresses, since some cost more half-way than at the ends.

#include "imaging/Transitions.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int Steps = 20;

// A photograph-like picture: smooth light with grain.
QImage Picture(QImage::Format format, quint32 seed) {
    QImage image(1600, 1000, format);
    QRandomGenerator grain(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(grain.generate() % 31) - 15;
            line[x] = qRgb(qBound(0, x * 200 / image.width() + n, 255), qBound(0, 60 + y / 8 + n, 255),
                           qBound(0, 200 - x / 10 + n, 255));
        }
    }
    return image;
}

struct Pictures {
    QImage from, to, frame;
    double worstRatio = 0;
    int worstKind = 0;
    int overGoal = 0; // kinds slower than 1.5 times the painting
    explicit Pictures(QImage::Format format)
        : from(Picture(format, 1)), to(Picture(format, 2)), frame(from.size(), format) {}
};

Pictures& For(QImage::Format format) {
    static Pictures rgb(QImage::Format_RGB32), premultiplied(QImage::Format_ARGB32_Premultiplied);
    return format == QImage::Format_RGB32 ? rgb : premultiplied;
}

// The machine is shared: the thread's own processor time is what stays comparable, and each kind
// is timed turn about with the painting it is compared with (a whole run of each in turn, so that
// each works on warm pictures), so that both see the same load.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

template <class Step> double Seconds(Step step) {
    const double start = ThreadSeconds();
    step();
    return ThreadSeconds() - start;
}

void DrawImage(Pictures& pictures) {
    QPainter painter(&pictures.frame);
    painter.drawImage(0, 0, pictures.to);
    painter.end();
    benchmark::DoNotOptimize(pictures.frame.constBits());
}

QImage::Format FormatOf(const benchmark::State& state) {
    return QImage::Format(state.range(0));
}

void BM_Transition(benchmark::State& state) {
    Pictures& pictures = For(FormatOf(state));
    const int kind = int(state.range(1));
    // The quickest of the runs: what other work on the machine adds only ever slows one down.
    double kindSeconds = 1e9, drawSeconds = 1e9;
    for (auto _ : state) {
        drawSeconds = std::min(drawSeconds, Seconds([&] {
                                   for (int i = 0; i < Steps; ++i)
                                       DrawImage(pictures);
                               }));
        kindSeconds = std::min(kindSeconds, Seconds([&] {
                                   for (int i = 0; i < Steps; ++i) {
                                       RenderTransition(kind, pictures.from, pictures.to, (i + 0.5) / Steps,
                                                        1, pictures.frame);
                                       benchmark::DoNotOptimize(pictures.frame.constBits());
                                   }
                               }));
    }
    const double ratio = kindSeconds / drawSeconds;
    state.counters["ratio"] = ratio;
    state.counters["kind_ms"] = kindSeconds / Steps * 1e3;
    state.counters["drawImage_ms"] = drawSeconds / Steps * 1e3;
    state.SetLabel(TransitionName(kind).toStdString());
    if (ratio > 1.5) ++pictures.overGoal;
    if (ratio > pictures.worstRatio) pictures.worstRatio = ratio, pictures.worstKind = kind;
}

void Register() {
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (int kind = 1; kind < TransitionKindCount; ++kind)
            benchmark::RegisterBenchmark("BM_Transition", BM_Transition)
                ->Args({format, kind})
                ->Iterations(4)
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const Pictures& pictures = For(format);
        if (pictures.worstKind > 0)
            std::printf("%s: %d kinds above 1.5, worst ratio %.2f (%d %s)\n",
                        format == QImage::Format_RGB32 ? "RGB32" : "ARGB32_Premultiplied", pictures.overGoal,
                        pictures.worstRatio, pictures.worstKind,
                        qPrintable(TransitionName(pictures.worstKind)));
    }
    return 0;
}
