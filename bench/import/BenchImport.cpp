// Import from file to committed row, next to the least work a picture needs: decode, encode at 80,
// thumbnail from the decoded pixels encoded at 90, the cipher over both, one insert into a library
// without a key. Batches on one and on two cores; peak memory for two batch lengths, each measured
// in a child process of its own.

#include "codecs/JpegCodec.h"
#include "import/ImportPipeline.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

const QString Key = QStringLiteral("picture key of the import benchmark");
constexpr int FilesPerKind = 4;

// Soft shading with sensor-like grain, so files are as large as a camera's.
QImage Scene(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state % 41) - 20;
            const int base = (x * 7 + y * 3) % 512;
            const int shade = base < 256 ? base : 511 - base;
            line[x] = qRgb(qBound(0, shade + grain, 255), qBound(0, y * 255 / height + grain, 255),
                           qBound(0, 255 - shade + grain / 2, 255));
        }
    }
    return image;
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Sources {
    QTemporaryDir dir;
    QStringList jpeg12, jpeg2, png2; // FilesPerKind each
    QList<QByteArray> jpeg12Bytes, jpeg2Bytes, png2Bytes;

    Sources() {
        Global = new TGlobal(dir.filePath("prefs.ini"));
        for (int i = 0; i < FilesPerKind; ++i) {
            add(jpeg12, jpeg12Bytes, QStringLiteral("big%1.jpg").arg(i),
                EncodeJpeg(Scene(4000, 3000, i), 92).data);
            add(jpeg2, jpeg2Bytes, QStringLiteral("mid%1.jpg").arg(i),
                EncodeJpeg(Scene(1632, 1224, i), 92).data);
            add(png2, png2Bytes, QStringLiteral("png%1.png").arg(i), PngBytes(Scene(1632, 1224, i)));
        }
    }
    void add(QStringList& names, QList<QByteArray>& contents, const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        names << file.fileName();
        contents << bytes;
    }
    // A library of its own per benchmark; keyed as the program's, or without a key.
    QString library(const QString& name, bool keyed) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        CreateLibraryWith(QStringLiteral("Data Source=%1;Database Password=%2")
                              .arg(path, keyed ? QStringLiteral("benchmark") : QString()));
        return path;
    }
    void open(DbConnection& conn, const QString& path, bool keyed) {
        conn.open(QStringLiteral("Data Source=%1;Database Password=%2")
                      .arg(path, keyed ? QStringLiteral("benchmark") : QString()));
    }
};

Sources& Files() {
    static Sources sources;
    return sources;
}

const QStringList& Kind(int kind) {
    return kind == 0 ? Files().jpeg12 : kind == 1 ? Files().jpeg2 : Files().png2;
}
const char* KindName(int kind) {
    return kind == 0 ? "JPEG 12 MP" : kind == 1 ? "JPEG 2 MP" : "PNG 2 MP";
}

ImportOptions Options() {
    return ImportOptions{ImportSizeLimit("0", "", ""), Key}; // stored at their own size
}

PicRow RowOf(const QImage& image) {
    PicRow row;
    row.TID = 1;
    row.PicName = QStringLiteral("minimum");
    row.WidthX = image.width();
    row.HeightX = image.height();
    return row;
}

// The least work per JPEG: decode, encode at 80, thumbnail from the decoded pixels at 90, both
// enciphered, one insert into a library opened without a key.
void BM_MinimumJpeg(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QList<QByteArray>& bytes = kind == 0 ? Files().jpeg12Bytes : Files().jpeg2Bytes;
    DbConnection conn;
    Files().open(conn, Files().library(QStringLiteral("minimum%1.db").arg(kind), false), false);
    int i = 0;
    for (auto _ : state) {
        const QImage image = DecodeJpeg(bytes[i++ % FilesPerKind]).image;
        const QByteArray picture = EncodeJpeg(image, 80).data;
        const QByteArray thumb = EncodeJpeg(MakeThumbnail(image), 90).data;
        InsertPicture(conn, RowOf(image), EncryptPicStream(picture, Key), EncryptPicStream(thumb, Key));
    }
    state.SetLabel(KindName(kind));
}
BENCHMARK(BM_MinimumJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Where the least work's time goes, step by step, on one 12 MP picture.
void BM_MinimumStep(benchmark::State& state) {
    const int step = int(state.range(0));
    const QByteArray& bytes = Files().jpeg12Bytes[0];
    const QImage image = DecodeJpeg(bytes).image;
    const QByteArray picture = EncodeJpeg(image, 80).data;
    const QByteArray thumb = EncodeJpeg(MakeThumbnail(image), 90).data;
    DbConnection conn;
    Files().open(conn, Files().library(QStringLiteral("steps.db"), false), false);
    const QByteArray sealed = EncryptPicStream(picture, Key), sealedThumb = EncryptPicStream(thumb, Key);
    for (auto _ : state) {
        switch (step) {
        case 0:
            benchmark::DoNotOptimize(DecodeJpeg(bytes).image);
            break;
        case 1:
            benchmark::DoNotOptimize(EncodeJpeg(image, 80).data);
            break;
        case 2:
            benchmark::DoNotOptimize(EncodeJpeg(MakeThumbnail(image), 90).data);
            break;
        case 3:
            benchmark::DoNotOptimize(EncryptPicStream(picture, Key) + EncryptPicStream(thumb, Key));
            break;
        default:
            InsertPicture(conn, RowOf(image), sealed, sealedThumb);
        }
    }
    static const char* const names[] = {"decode", "encode 80", "thumbnail + encode 90", "DES of both",
                                        "insert"};
    state.SetLabel(names[step]);
}
BENCHMARK(BM_MinimumStep)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The PNG reference: libpng (through Qt's PNG reader) decode and libjpeg-turbo encode at 80.
void BM_MinimumPng(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(Files().png2Bytes[i++ % FilesPerKind]);
        QImageReader reader(&buffer, "png");
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(EncodeJpeg(image, 80).data);
    }
    state.SetLabel(KindName(2));
}
BENCHMARK(BM_MinimumPng)->Unit(benchmark::kMillisecond);

// From file to committed row, one file after another on one thread.
void BM_ImportOneCore(benchmark::State& state) {
    const int kind = int(state.range(0));
    DbConnection conn;
    Files().open(conn, Files().library(QStringLiteral("onecore%1.mdb").arg(kind), true), true);
    const ImportOptions options = Options();
    int i = 0;
    for (auto _ : state) {
        const PreparedFile file = PrepareFile(Kind(kind)[i++ % FilesPerKind], options);
        if (!file.ok()) state.SkipWithError(qPrintable(file.error));
        InsertPrepared(conn, file, 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(KindName(kind));
}
BENCHMARK(BM_ImportOneCore)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

QStringList Batch(int kind, int length) {
    QStringList files;
    for (int i = 0; i < length; ++i)
        files << Kind(kind)[i % FilesPerKind];
    return files;
}

int ImportBatch(DbConnection& conn, const QStringList& files, int threads) {
    ImportPipeline pipeline(files, Options(), threads);
    int stored = 0;
    while (std::optional<PreparedFile> file = pipeline.next()) {
        if (file->ok()) {
            InsertPrepared(conn, *file, 1);
            ++stored;
        }
    }
    return stored;
}

// A batch of 8 through the pipeline; rows are stored on this thread while the pool prepares.
void BM_ImportBatch(benchmark::State& state) {
    const int kind = int(state.range(0));
    const int threads = int(state.range(1));
    DbConnection conn;
    Files().open(conn, Files().library(QStringLiteral("batch%1_%2.mdb").arg(kind).arg(threads), true), true);
    const QStringList files = Batch(kind, 8);
    for (auto _ : state) {
        if (ImportBatch(conn, files, threads) != files.size()) state.SkipWithError("a file was not stored");
    }
    state.SetItemsProcessed(state.iterations() * files.size());
    state.SetLabel(KindName(kind));
}
BENCHMARK(BM_ImportBatch)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->ArgNames({"kind", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Max RSS of a child importing a batch of 12 MP JPEGs of the given length on both cores.
void BM_PeakRss(benchmark::State& state) {
    const int length = int(state.range(0));
    double kilobytes = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--rss-batch", QString::number(length), Files().dir.path()});
        child.waitForFinished(-1);
        kilobytes = child.readAllStandardOutput().trimmed().toDouble();
        if (child.exitCode() != 0 || kilobytes <= 0) state.SkipWithError("the child import failed");
    }
    state.counters["maxRSS_MB"] = kilobytes / 1024;
}
BENCHMARK(BM_PeakRss)->Arg(6)->Arg(48)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The child reads the parent's 12 MP files, so making them does not count in its peak.
int RssChild(int length, const QString& dir) {
    Global = new TGlobal(dir + QStringLiteral("/prefs-child.ini"));
    const QString library = dir + QStringLiteral("/rss%1.mdb").arg(length);
    QFile::remove(library);
    const QString connStr = QStringLiteral("Data Source=%1;Database Password=benchmark").arg(library);
    CreateLibraryWith(connStr);
    DbConnection conn;
    conn.open(connStr);
    QStringList files;
    for (int i = 0; i < length; ++i)
        files << dir + QStringLiteral("/big%1.jpg").arg(i % FilesPerKind);
    if (ImportBatch(conn, files, ImportPipeline::DefaultThreads()) != length) return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("%ld\n", usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--rss-batch")
        return RssChild(atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
