// Reading a 12-megapixel source of each kind from memory, as the importer does per file.

#include "codecs/PictureReader.h"
#include "codecs/PictureWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Writes a 4000 x 3000 pattern through WritePicture under the given suffix, then reads the file's
// bytes back. A non-empty result from WritePicture, or a file that will not open, gives an empty
// array. The temporary directory is removed on return, after the bytes have been read.
QByteArray SourceBytes(const QString& suffix) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("source." + suffix);
    if (!WritePicture(image, path).isEmpty()) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The source bytes are made once, outside the timed loop, so only ReadPictureBytes is measured.
// The first failed read stops the loop with its error.
void BM_ReadPicture(benchmark::State& state, const char* suffix) {
    const QByteArray bytes = SourceBytes(suffix);
    if (bytes.isEmpty()) {
        state.SkipWithError("fixture not written");
        return;
    }
    for (auto _ : state) {
        const SourcePicture picture = ReadPictureBytes(bytes, suffix);
        if (!picture.ok()) {
            state.SkipWithError(qPrintable(picture.error));
            break;
        }
        benchmark::DoNotOptimize(picture.image.constBits());
    }
    // Integer division, so a 1,500,000-byte source reads as "1464 KB".
    state.SetLabel(QString("%1 KB").arg(bytes.size() / 1024).toStdString());
}

} // namespace

// Each capture passes its suffix to BM_ReadPicture, which both names the temporary file and
// chooses the reader.
BENCHMARK_CAPTURE(BM_ReadPicture, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPicture, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPicture, bmp, "bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPicture, tiff, "tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPicture, jp2, "jp2")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
