// Peak resident memory of morvane-cli importing one 9000 x 9000 picture, per source format, as the
// kernel counted it for the child (wait4), beside the size of the decoded picture (4 bytes a pixel)
// and the goal of twice that and 64 MB. Then the layouts that once made a reader hold several times
// the picture, at 10000 x 10000 (the HEIC at 8000 x 8000).
// The files are made when the program starts; the child reads them, so making them costs it nothing.

#include "bench/QtBenchmarkMain.h"
#include "bench/import/AwkwardLayouts.h"
#include "codecs/HeifCodec.h"
#include "codecs/Jp2Codec.h"
#include "codecs/JpegCodec.h"
#include "codecs/MagickCodec.h"
#include "codecs/WebpCodec.h"
#include "tests/codecs/HeifFixture.h"
#include "tests/import/CliChild.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int Side = 9000;

// Smooth ramps, so the files stay the size of a scan rather than of noise; the alpha ramp makes
// every pixel of the PNG partly transparent.
QImage Ramps(QImage::Format format, int side = Side) {
    QImage image(side, side, format);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgba(layouts::Ramp(0, x, y, side), layouts::Ramp(1, x, y, side), layouts::Ramp(2, x, y, side),
                            layouts::Ramp(3, x, y, side));
    }
    return image;
}

// 81 flat squares, few enough colours for a GIF to keep them all.
QImage Squares() {
    QImage image(Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Side; ++x)
            line[x] = qRgb(x / 1000 * 28, y / 1000 * 28, 128);
    }
    return image;
}

enum Kind {
    Png, Tiff, Jpeg, Bmp, Gif, Ppm, Webp, Tga, Pcx, Jp2, Heif, Wbmp,
    // the awkward layouts
    WebpAnimated, Jp2TwoTiles, JpegProgressive444, JpegProgressiveCmyk, TiffRgba16OneStrip, TiffFloatGrey, Heif8000,
    Heif10Bit8000,
    Kinds
};

constexpr int LayoutSide = 10000;

int SideOf(Kind kind) {
    if (kind == Heif8000 || kind == Heif10Bit8000) return 8000;
    return kind >= WebpAnimated ? LayoutSide : Side;
}

// Each file is made when its benchmark first runs, so a filtered run makes only what it measures.
class Sources {
public:
    // The child's peak counts from the caller's size when it forks, so what making the file left
    // behind in the heap goes back to the system first.
    QString file(Kind kind) {
        if (files_[kind].isEmpty()) {
            files_[kind] = make(kind);
            malloc_trim(0);
        }
        return files_[kind];
    }
    QString dir() const { return dir_.path(); }

private:
    QString make(Kind kind) {
        if (kind >= WebpAnimated) return makeLayout(kind);
        if (kind == Gif) return write("squares.gif", EncodeWithMagick(Squares(), "GIF").data);
        const QImage rgba = Ramps(QImage::Format_ARGB32);
        if (kind == Png) return qtWrite("rgba.png", rgba, "png");
        const QImage rgb = rgba.convertToFormat(QImage::Format_RGB32);
        switch (kind) {
        case Tiff:
            return write("rgb.tif", EncodeWithMagick(rgb, "TIFF").data);
        case Jpeg:
            return write("rgb.jpg", EncodeJpeg(rgb, 90).data);
        case Bmp:
            return qtWrite("rgb.bmp", rgb, "bmp");
        case Ppm:
            return qtWrite("rgb.ppm", rgb, "ppm");
        case Webp:
            return write("rgb.webp", EncodeWebp(rgb, 90).data);
        case Tga:
            return write("rgb.tga", EncodeWithMagick(rgb, "TGA").data);
        case Pcx:
            return write("rgb.pcx", EncodeWithMagick(rgb, "PCX").data);
        case Jp2:
            return write("rgb.jp2", EncodeJp2(rgb, Jp2Container::Jp2).data);
        case Heif:
            return write("rgb.heic", EncodeHeif(rgb, HeifCompression::Hevc, 80).data);
        case Wbmp:
            return write("bilevel.wbmp", EncodeWithMagick(rgb, "WBMP").data);
        default:
            qFatal("no source for kind %d", int(kind));
        }
    }
    QString makeLayout(Kind kind) {
        switch (kind) {
        case WebpAnimated:
            return write("canvas.webp", layouts::AnimatedWebpOnePixel(LayoutSide));
        case Jp2TwoTiles:
            return write("two-tiles.j2k", layouts::TwoTileJp2(LayoutSide));
        case JpegProgressive444:
            return write("progressive444.jpg", layouts::ProgressiveJpeg(LayoutSide, false));
        case JpegProgressiveCmyk:
            return write("progressive-cmyk.jpg", layouts::ProgressiveJpeg(LayoutSide, true));
        case TiffRgba16OneStrip:
        case TiffFloatGrey: {
            const QString path = dir_.filePath(kind == TiffFloatGrey ? "float.tif" : "rgba16.tif");
            if (!layouts::WriteTiff(path, LayoutSide, kind == TiffFloatGrey)) qFatal("TIFF not written");
            return path;
        }
        case Heif8000:
            return write("rgb8000.heic", EncodeHeif(Ramps(QImage::Format_RGB32, 8000), HeifCompression::Hevc, 80).data);
        case Heif10Bit8000:
            return write("ten-bit8000.heic", TenBitHeic(8000));
        default:
            qFatal("no layout for kind %d", int(kind));
        }
    }
    QString qtWrite(const QString& name, const QImage& image, const char* format) {
        const QString path = dir_.filePath(name);
        if (!QImageWriter(path, format).write(image)) qFatal("%s not written", qPrintable(name));
        return path;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_.filePath(name));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("%s not written", qPrintable(name));
        return file.fileName();
    }

    QTemporaryDir dir_;
    QString files_[Kinds];
};

Sources& Files() {
    static Sources sources;
    return sources;
}

double CallerResidentMb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

void BM_ImportPeak(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QString source = Files().file(Kind(kind));
    const QString config = Files().dir();
    const QString library = config + QStringLiteral("/library%1").arg(kind);
    const QString err = config + "/stderr.txt";
    QDir().mkpath(library);
    if (RunCliChild({"--library", library, "init"}, err, config).code != 0)
        state.SkipWithError("init failed");
    CliRun run;
    const double callerMb = CallerResidentMb();
    for (auto _ : state) {
        run = RunCliChild({"--library", library, "import", "--threads", "1", source}, err, config);
        if (run.code != 0) state.SkipWithError(run.err.constData());
    }
    const double side = SideOf(Kind(kind));
    const double pictureMb = side * side * 4 / (1 << 20);
    state.counters["file_MB"] = double(QFileInfo(source).size()) / (1 << 20);
    state.counters["picture_MB"] = pictureMb;
    state.counters["maxRSS_MB"] = double(run.peakKb) / 1024;
    state.counters["ratio"] = double(run.peakKb) / 1024 / pictureMb;
    state.counters["goal_MB"] = 2 * pictureMb + 64;
    state.counters["caller_MB"] = callerMb; // the floor under maxRSS_MB
    static const char* const names[] = {"PNG RGBA 8-bit", "TIFF RGB 8-bit (as our export writes it)",
                                        "JPEG YCbCr",     "BMP 24-bit",
                                        "GIF 81 colours", "PPM 8-bit",
                                        "WebP lossy",     "TGA 24-bit",
                                        "PCX 24-bit",     "JPEG 2000 RGB (openjpeg)",
                                        "HEIC (libheif)", "WBMP",
                                        "animated WebP, one 1 x 1 frame on the canvas",
                                        "JPEG 2000 in two tiles (all rows but one, and one)",
                                        "progressive JPEG 4:4:4",
                                        "progressive JPEG CMYK",
                                        "TIFF RGBA 16-bit in one deflate strip",
                                        "TIFF 32-bit float grey",
                                        "HEIC 8000 x 8000 (libheif)",
                                        "HEIC 8000 x 8000, 10 bits (libheif)"};
    state.SetLabel(names[kind]);
}
BENCHMARK(BM_ImportPeak)->DenseRange(0, Kinds - 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

MORVANE_QT_BENCHMARK_MAIN()
