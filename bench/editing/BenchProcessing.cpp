// The editing operations on a 12-megapixel picture: ours on one thread against GraphicsMagick on
// one thread, one core against both for the resample and the free rotation, and the viewer's save
// against the least work a save can do.

#include "editing/ExactTurns.h"
#include "codecs/JpegCodec.h"
#include "codecs/MagickCodec.h"
#include "editing/PictureOps.h"
#include "editing/Resample.h"
#include "pixels/RowBands.h"
#include "editing/UndoStep.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "store/SaveEditedPicture.h"
#include "store/Schema.h"

#include <Magick++.h>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Key for the enciphered picture and thumbnail in both save benchmarks.
const QString Key = QStringLiteral("picture key of the benchmark");

// Gradients with grain, as a camera's picture.
const QImage& Photo() {
    // Built once on first use. Every benchmark reads the same 4000 x 3000 pixels.
    static const QImage photo = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QRandomGenerator grain(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Grain from -24 to 23 is added to red and green and subtracted from blue, then
                // qBound clamps to 0..255. At x = 2000 the red base is 2000 * 255 / 4000 = 127.
                const int n = int(grain.bounded(48)) - 24;
                line[x] = qRgb(qBound(0, x * 255 / 4000 + n, 255), qBound(0, y * 255 / 3000 + n, 255),
                               qBound(0, (x + y) * 255 / 7000 - n, 255));
            }
        }
        return image;
    }();
    return photo;
}

// Values index OpNames and travel as benchmark arguments, so their order must match OpNames.
enum Op { QuarterTurn, FlipOp, Grey, ContrastOp, Rotate30, LanczosHalf };
const char* const OpNames[] = {"quarter turn", "flip", "grey", "contrast", "rotate 30", "Lanczos3 to half"};

QImage Ours(Op op, const QImage& p) {
    switch (op) {
    case QuarterTurn:
        return RotatePicture(p, 90);
    case FlipOp:
        return FlipHorizontal(p);
    case Grey:
        return ToGrey(p);
    case ContrastOp:
        return Contrast(p, 50);
    case Rotate30:
        return RotatePicture(p, 30);
    case LanczosHalf:
        // Halving gives 4000 x 3000 to 2000 x 1500, the same size as the fixed geometry in Theirs.
        return Resample(p, p.size() / 2, ResampleFilter::Lanczos3);
    }
    return {};
}

// Changes the image in place. The caller gives it a fresh copy for each iteration.
void Theirs(Op op, Magick::Image& image) {
    switch (op) {
    case QuarterTurn:
        image.rotate(90);
        break;
    case FlipOp:
        image.flop();
        break;
    case Grey:
        image.type(Magick::GrayscaleType);
        break;
    case ContrastOp:
        image.contrast(1);
        break;
    case Rotate30:
        // Fills the corners the 30-degree turn leaves uncovered.
        image.backgroundColor(Magick::Color("white"));
        image.rotate(30);
        break;
    case LanczosHalf:
        image.filterType(Magick::LanczosFilter);
        // "!" forces exactly 2000 x 1500 rather than keeping the aspect ratio.
        image.resize(Magick::Geometry("2000x1500!"));
        break;
    }
}

// range(0): the operation; range(1): threads.
void BM_Ours(benchmark::State& state) {
    const Op op = Op(state.range(0));
    // Set before the loop and put back to 0 after it, so the next benchmark does not inherit the
    // count.
    SetProcessingThreads(int(state.range(1)));
    const QImage& photo = Photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(op, photo).constBits());
    SetProcessingThreads(0);
    state.SetLabel(std::string(OpNames[op]) + ", " + std::to_string(state.range(1)) + " thread(s)");
}

// As the viewer turns and flips: the undo step the new one replaces lends its memory.
QImage EditInUndoMemory(Op op, const QImage& working, UndoStep& undo) {
    // A quarter turn needs spare memory of the transposed size (3000 x 4000). A flip needs the
    // picture's own size.
    if (op == QuarterTurn) return TurnQuarters(working, 1, undo.Spare(working.size().transposed(), working.format()));
    return Flip(working, Qt::Horizontal, undo.Spare(working.size(), working.format()));
}

void BM_OursInUndoMemory(benchmark::State& state) {
    const Op op = Op(state.range(0));
    SetProcessingThreads(1);
    // A copy, so the edits never write into the shared photo.
    QImage working = Photo().copy();
    UndoStep undo;
    const auto edit = [&] {
        QImage edited = EditInUndoMemory(op, working, undo);
        // The picture just replaced is handed to the undo step after the edit that read it.
        undo.Take(working);
        working = std::move(edited);
    };
    edit(); // the first two edits find no step of the right size to write over
    edit();
    for (auto _ : state)
        edit();
    SetProcessingThreads(0);
    state.SetLabel(std::string(OpNames[op]) + " in the undo step's memory, 1 thread");
}

void BM_GraphicsMagick(benchmark::State& state) {
    const Op op = Op(state.range(0));
    EnsureMagick();
    // Holds GraphicsMagick to one thread to match the single-thread runs of our code.
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);
    const QImage& photo = Photo();
    // The RGB32 buffer is read as BGRA bytes, its byte order on little-endian machines.
    const Magick::Image source(photo.width(), photo.height(), "BGRA", Magick::CharPixel, photo.constBits());
    for (auto _ : state) {
        // Copying the source is kept out of the timing.
        state.PauseTiming();
        Magick::Image image = source;
        image.modifyImage(); // its own pixels, copied outside the timing
        state.ResumeTiming();
        Theirs(op, image);
        benchmark::DoNotOptimize(image.columns());
    }
    state.SetLabel(std::string(OpNames[op]) + ", 1 thread");
}

// Registers all six operations, 0 through 5, each on one thread.
void OneThreadEach(benchmark::internal::Benchmark* b) {
    for (int op = QuarterTurn; op <= LanczosHalf; ++op)
        b->Args({op, 1});
}
// Only the free rotation and the resample are also run on two threads.
void BothCores(benchmark::internal::Benchmark* b) {
    for (int op : {Rotate30, LanczosHalf})
        b->Args({op, 2});
}

// A library with one picture row, the save's target.
struct SaveTarget {
    // Under the working directory and removed when the target is destroyed.
    QTemporaryDir dir{QDir::currentPath() + "/bench-XXXXXX"};
    DbConnection conn;
    int id = 0;
    SaveTarget() {
        const QString connStr = "Data Source=" + dir.filePath("Pic.mdb") + ";Database Password=bench-password";
        CreateLibraryWith(connStr);
        conn.open(connStr);
        PicRow row;
        row.TID = 1;
        // The row gets tiny picture and thumbnail bytes. Its id is the row every save overwrites.
        id = InsertPicture(conn, row, "P", "S");
    }
};

void BM_SaveEditedPicture(benchmark::State& state) {
    SaveTarget target;
    const QImage& photo = Photo();
    for (auto _ : state) {
        // Each iteration overwrites the same row. A failed save reports its error.
        const EditedSave saved = SaveEditedPicture(target.conn, target.id, photo, Key);
        if (!saved.ok()) state.SkipWithError(qPrintable(saved.error));
    }
}

// Encode at 80, the size from the header, the thumbnail at 90, both enciphered, one update.
void BM_SaveMinimumWork(benchmark::State& state) {
    SaveTarget target;
    const QImage& photo = Photo();
    for (auto _ : state) {
        const JpegEncoded jpeg = EncodeJpeg(photo, StoredQuality);
        // The width and height saved come from the encoded header, not from the QImage.
        const JpegHeader header = ReadJpegHeader(jpeg.data);
        const JpegEncoded small = EncodeJpeg(MakeThumbnail(photo), ThumbQuality);
        SavePictureData(target.conn, target.id, EncryptPicStream(jpeg.data, Key), EncryptPicStream(small.data, Key),
                        header.info.width, header.info.height, KiloText(jpeg.data.size()),
                        QDateTime::currentDateTime());
    }
}
} // namespace

// Eight runs in all: six on one thread and two on two threads.
BENCHMARK(BM_Ours)->Apply(OneThreadEach)->Apply(BothCores)->Unit(benchmark::kMillisecond)->UseRealTime();
// Only the quarter turn and the flip have a form that writes into the undo step's memory.
BENCHMARK(BM_OursInUndoMemory)->Arg(QuarterTurn)->Arg(FlipOp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphicsMagick)->Apply(OneThreadEach)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveEditedPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveMinimumWork)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
