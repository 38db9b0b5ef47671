#pragma once
// A library holding one camera-sized picture, shared by the benchmarks that read it back, and the
// timing helper they compare their paths with.

#include "codecs/JpegCodec.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "tests/store/LibraryFixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

// A camera-sized picture (12 megapixels): soft light with sensor grain, about 3 MB as a JPEG at quality 80.
inline QImage CameraPicture() {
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

inline Library& TheLibrary() {
    static Library library;
    return library;
}

// Mean seconds of one call of `step` over the benchmark's iterations.
template <class Step> inline double MeanSeconds(benchmark::State& state, Step step) {
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        step();
        total += clock.nsecsElapsed() / 1e9;
    }
    return total / double(state.iterations());
}

// The plain path from the row to the picture: fetch, decipher, decode every pixel.
inline QImage ReadFullPicture(Library& lib) {
    const std::optional<PicRow> row = ReadPicRow(lib.conn, lib.id);
    const std::optional<QByteArray> stored = ReadPicData(lib.conn, *row);
    return DecodeJpeg(DecryptPicStream(*stored, Global->PicKey)).image;
}

// The path every ratio is taken against; registered first, so it runs before the paths that need
// its figure.
inline void BM_PlainPath(benchmark::State& state) {
    Library& lib = TheLibrary();
    lib.plainSeconds =
        MeanSeconds(state, [&] { benchmark::DoNotOptimize(ReadFullPicture(lib).constBits()); });
}
BENCHMARK(BM_PlainPath)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
