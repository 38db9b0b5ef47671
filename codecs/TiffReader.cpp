#include "codecs/TiffReader.h"

#include "codecs/ExifOrientation.h"
#include "codecs/PictureFormat.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A backstop for what one tag or strip may claim; the picture itself is bounded by the pixel limit.
constexpr tmsize_t MaxSingleAllocation = tmsize_t(1) << 30;

struct Source {
    const QByteArray* bytes = nullptr;
    toff_t at = 0;
    QString error; // the first error libtiff reported
};

int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* source = static_cast<Source*>(user);
    if (source->error.isEmpty()) {
        char text[300];
        std::vsnprintf(text, sizeof text, format, args);
        source->error = QString::fromLatin1(text);
    }
    return 1; // handled: the process-wide handler (GraphicsMagick's) is not called
}

// Unknown tags and the like do not spoil pixels that were read.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

Source& SourceOf(thandle_t handle) {
    return *static_cast<Source*>(handle);
}

tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t size) {
    Source& s = SourceOf(handle);
    const toff_t total = toff_t(s.bytes->size());
    const tmsize_t n = s.at >= total ? 0 : tmsize_t(qMin<toff_t>(toff_t(size), total - s.at));
    if (n > 0) std::memcpy(out, s.bytes->constData() + s.at, size_t(n));
    s.at += toff_t(n);
    return n;
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    Source& s = SourceOf(handle);
    const toff_t base = whence == SEEK_CUR ? s.at : whence == SEEK_END ? toff_t(s.bytes->size()) : 0;
    s.at = base + offset;
    return s.at;
}

int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    return toff_t(SourceOf(handle).bytes->size());
}

// The bytes are already in memory: libtiff reads strips from them in place instead of copying.
int MapProc(thandle_t handle, void** base, toff_t* size) {
    *base = const_cast<char*>(SourceOf(handle).bytes->constData());
    *size = toff_t(SourceOf(handle).bytes->size());
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct RgbaEnder {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

std::unique_ptr<TIFF, TiffCloser> Open(Source& source) {
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                   TIFFOpenOptionsFree);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), MaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &source);
    return std::unique_ptr<TIFF, TiffCloser>(TIFFClientOpenExt("picture", "r", &source, ReadProc, WriteProc,
                                                               SeekProc, CloseProc, SizeProc, MapProc,
                                                               UnmapProc, options.get()));
}

SampleDepth DeclaredTiffDepth(TIFF* tiff) {
    uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    if (photometric == PHOTOMETRIC_PALETTE) return {1, bits};
    return {samples, bits};
}

// libtiff hands out R, G, B, A bytes with the colours multiplied by alpha, which is how the picture
// keeps them too (straightening them would round each colour once more): only the order changes.
void ToArgbOrder(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = line[x];
            line[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
        }
    }
}

SourcePicture Failed(const QString& why) {
    return UnreadablePicture("TIFF", why);
}

// Whether the picture can be read a row at a time and handed to the interface's own conversion: a
// strip may hold the whole picture, which TIFFRGBAImageGet would decode in one piece beside it.
// Subsampled YCbCr rows come in blocks of several rows, and separate planes in separate strips.
bool ReadsByRow(TIFF* tiff, const TIFFRGBAImage& rgba) {
    if (TIFFIsTiled(tiff) || !rgba.isContig || !rgba.put.contig) return false;
    uint16_t across = 1, down = 1;
    if (rgba.photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
    return across == 1 && down == 1;
}

bool ReadRows(TIFF* tiff, TIFFRGBAImage& rgba, QImage& image) {
    std::vector<unsigned char> row(size_t(TIFFScanlineSize(tiff)));
    if (row.empty()) return false;
    for (uint32_t y = 0; y < rgba.height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) return false;
        rgba.put.contig(&rgba, reinterpret_cast<uint32_t*>(image.scanLine(int(y))), 0, y, rgba.width, 1, 0, 0,
                        row.data());
    }
    return true;
}

} // namespace

std::optional<SourcePicture> DecodeTiff(const QByteArray& bytes) {
    Source source;
    source.bytes = &bytes;
    const std::unique_ptr<TIFF, TiffCloser> tiff = Open(source);
    if (!tiff) return Failed(source.error.isEmpty() ? QStringLiteral("not a TIFF file") : source.error);
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), why)) return std::nullopt;

    TIFFRGBAImage rgba{};
    // The check passes some kinds whose start then fails (16-bit ink, for one): another reader may take them.
    if (!TIFFRGBAImageBegin(&rgba, tiff.get(), 1, why)) return std::nullopt;
    const std::unique_ptr<TIFFRGBAImage, RgbaEnder> ender(&rgba);
    const qint64 width = rgba.width, height = rgba.height;
    if (width > PictureMaxSide || height > PictureMaxSide || width * height > PictureMaxPixels)
        return Failed(QStringLiteral("%1 x %2 is too large").arg(width).arg(height));
    const bool alpha = rgba.alpha != 0;
    QImage image(int(width), int(height), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return Failed(QStringLiteral("not enough memory for %1 x %2").arg(width).arg(height));
    // Rows come as the file stores them; the orientation is applied afterwards like a photo's.
    const int orientation = rgba.orientation;
    rgba.orientation = ORIENTATION_TOPLEFT;
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    static_assert(sizeof(uint32_t) == 4);
    const bool read = ReadsByRow(tiff.get(), rgba)
                          ? ReadRows(tiff.get(), rgba, image)
                          : TIFFRGBAImageGet(&rgba, reinterpret_cast<uint32_t*>(image.bits()), rgba.width, rgba.height);
    if (!read || !source.error.isEmpty())
        return Failed(source.error.isEmpty() ? QStringLiteral("the pixels cannot be read") : source.error);
    ToArgbOrder(image);

    SourcePicture result;
    const SampleDepth depth = DeclaredTiffDepth(tiff.get());
    result.samplesPerPixel = depth.samples;
    result.bitsPerSample = depth.bits;
    result.image = orientation >= 1 && orientation <= 8 ? TurnUpright(image, orientation) : image;
    return result;
}
