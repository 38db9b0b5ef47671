// One frame of every transition kind at 1600 x 1000, on one thread and on every core, against
// painting one full frame of the picture with QPainter::drawImage into a target of the same size and
// format. "ratio" is kind / drawImage; the worst ratio of each format is printed at the end. Each
// kind is timed over a whole run of progresses, since some cost more half-way than at the ends.

#include "pixels/RowBands.h"
#include "transitions/Transitions.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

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
    explicit Pictures(QImage::Format format)
        : from(Picture(format, 1)), to(Picture(format, 2)), frame(from.size(), format) {}
};

Pictures& For(QImage::Format format) {
    static Pictures rgb(QImage::Format_RGB32), premultiplied(QImage::Format_ARGB32_Premultiplied);
    return format == QImage::Format_RGB32 ? rgb : premultiplied;
}

// The worst kinds of one format drawn on one thread or on every core.
struct Outcome {
    double worstRatio = 0;
    int worstKind = 0;
    int overGoal = 0; // kinds slower than 1.5 times the painting
};
const QImage::Format Formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
const int ThreadChoices[] = {1, 0}; // 0: every core
Outcome outcomes[2][2];

// Wall time, since the frames are drawn in row bands on every core. Each kind is timed turn about
// with the painting it is compared with (a whole run of each in turn, so that each works on warm
// pictures), so that both see the same load on a shared machine.
template <class Step> double Seconds(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    const int threads = int(state.range(2));
    SetProcessingThreads(threads);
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
    Outcome& outcome = outcomes[FormatOf(state) == Formats[0] ? 0 : 1][threads == ThreadChoices[0] ? 0 : 1];
    if (ratio > 1.5) ++outcome.overGoal;
    if (ratio > outcome.worstRatio) outcome.worstRatio = ratio, outcome.worstKind = kind;
}

void Register() {
    for (const int threads : ThreadChoices)
        for (const QImage::Format format : Formats)
            for (int kind = 1; kind < TransitionKindCount; ++kind)
                benchmark::RegisterBenchmark("BM_Transition", BM_Transition)
                    ->Args({format, kind, threads})
                    ->Iterations(4)
                    ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int t = 0; t < 2; ++t)
        for (int f = 0; f < 2; ++f) {
            const Outcome& outcome = outcomes[f][t];
            if (outcome.worstKind > 0)
                std::printf("%s, %s: %d kinds above 1.5, worst ratio %.2f (%d %s)\n",
                            f == 0 ? "RGB32" : "ARGB32_Premultiplied", t == 0 ? "one thread" : "every core",
                            outcome.overGoal, outcome.worstRatio, outcome.worstKind,
                            qPrintable(TransitionName(outcome.worstKind)));
        }
    return 0;
}
