// Costs of the picture columns: the picture cipher next to a JPEG decode, the preview's scaled
// decode against the full one, and the list's thumbnail reads.

#include "codecs/JpegCodec.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QString Key = QStringLiteral("picture key of the benchmark");

// Gradients with grain, so that the JPEG is as large as a camera's (about 3 MB at 12 MP).
QImage Photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(grain.bounded(48)) - 24;
            line[x] = qRgb(qBound(0, x * 255 / width + n, 255), qBound(0, y * 255 / height + n, 255),
                           qBound(0, (x + y) * 255 / (width + height) - n, 255));
        }
    }
    return image;
}

struct Fixture {
    QByteArray jpeg;      // 12 MP at quality 80
    QByteArray stored;    // the same, enciphered: a PicData value
    QByteArray thumbnail; // a SmallPic value
    Fixture() {
        const QImage photo = Photo(4000, 3000);
        jpeg = EncodeJpeg(photo, StoredQuality).data;
        stored = EncryptPicStream(jpeg, Key);
        thumbnail = EncryptPicStream(EncodeJpeg(MakeThumbnail(photo), ThumbQuality).data, Key);
    }
};

const Fixture& Pictures() {
    static const Fixture fixture;
    return fixture;
}

void BM_EncryptPicStream(benchmark::State& state) {
    const QByteArray& plain = Pictures().jpeg;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptPicStream(plain, Key));
    state.SetBytesProcessed(state.iterations() * plain.size());
    state.counters["bytes"] = double(plain.size());
}
BENCHMARK(BM_EncryptPicStream)->Unit(benchmark::kMillisecond);

void BM_DecryptPicStream(benchmark::State& state) {
    const QByteArray& stored = Pictures().stored;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptPicStream(stored, Key));
    state.SetBytesProcessed(state.iterations() * stored.size());
}
BENCHMARK(BM_DecryptPicStream)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg12MP(benchmark::State& state) {
    const QByteArray& jpeg = Pictures().jpeg;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeJpeg(jpeg));
    state.SetBytesProcessed(state.iterations() * jpeg.size());
}
BENCHMARK(BM_DecodeJpeg12MP)->Unit(benchmark::kMillisecond);

// The preview as it would be without DCT scaling: decipher, decode in full, fit.
void BM_PreviewFullDecode(benchmark::State& state) {
    const QByteArray& stored = Pictures().stored;
    for (auto _ : state) {
        const StoredImage full = DecodeStoredPicture(stored, Key);
        benchmark::DoNotOptimize(
            full.image.scaled(274, 206, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}
BENCHMARK(BM_PreviewFullDecode)->Unit(benchmark::kMillisecond);

void BM_PreviewScaledDecode(benchmark::State& state) {
    const QByteArray& stored = Pictures().stored;
    for (auto _ : state)
        benchmark::DoNotOptimize(MakePreview(stored, Key, 275, 206));
}
BENCHMARK(BM_PreviewScaledDecode)->Unit(benchmark::kMillisecond);

void BM_ThumbnailRead(benchmark::State& state) {
    const QByteArray& stored = Pictures().thumbnail;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeStoredThumbnail(stored, Key));
    state.counters["items/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThumbnailRead)->Unit(benchmark::kMicrosecond);

// The importer's work for a 12 MP JPEG file stored at its own size, and shrunk to 800 x 600.
void BM_EncodeJpegSource12MP(benchmark::State& state) {
    SizeLimit limit;
    limit.enabled = state.range(0) != 0;
    const QByteArray& jpeg = Pictures().jpeg;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeJpegSource(jpeg, limit, Key));
}
BENCHMARK(BM_EncodeJpegSource12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
