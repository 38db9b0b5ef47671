#include "codecs/MagickCodec.h"

#include "codecs/PictureFormat.h"

#include <Magick++.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <mutex>
#include <shared_mutex>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are ARGB32 words only on little-endian machines");

namespace {

constexpr qint64 MagickMemoryBytes = qint64(1) << 30;

// A colour table of n entries needs this many bits per index.
int IndexBits(size_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 16) return 4;
    if (colours <= 256) return 8;
    return 16;
}

SampleDepth DescribeDepth(const Magick::Image& image) {
    const int depth = int(image.depth());
    const MagickLib::Image* raw = image.constImage();
    const int alpha = image.matte() ? 1 : 0;
    if (image.colorSpace() == Magick::CMYKColorspace) return {4 + alpha, depth};
    if (image.classType() == Magick::PseudoClass) return {1 + alpha, IndexBits(raw->colors)};
    if (raw->is_monochrome) return {1, 1};
    if (raw->is_grayscale) return {1 + alpha, depth};
    return {3 + alpha, depth};
}

QString MagickError(const std::exception& e) {
    return QStringLiteral("cannot read picture: %1").arg(QString::fromLocal8Bit(e.what()));
}

// The library holds 16 bits a sample, twice the picture: a copy beside that would take half as much
// again. So its pixels are narrowed to 8-bit BGRA in place, front to back (a pixel's bytes land where
// pixels already read were), the half of its memory no longer used goes back to the system, and
// only then is the picture copied out. The limits above keep the pixels in memory, in one block;
// null if not.
QImage Narrowed(Magick::Image& image) {
    static_assert(sizeof(Magick::PixelPacket) >= 4);
    const int w = int(image.columns()), h = int(image.rows());
    Magick::PixelPacket* pixels = image.getPixels(0, 0, w, h);
    if (!pixels || (h > 1 && image.getPixels(0, 1, w, 1) != pixels + w)) return QImage();
    pixels = image.getPixels(0, 0, w, h);
    const bool matte = image.matte();
    auto* out = reinterpret_cast<uchar*>(pixels);
    const qsizetype count = qsizetype(w) * h;
    for (qsizetype i = 0; i < count; ++i) {
        const Magick::PixelPacket p = pixels[i];
        out[4 * i] = ScaleQuantumToChar(p.blue);
        out[4 * i + 1] = ScaleQuantumToChar(p.green);
        out[4 * i + 2] = ScaleQuantumToChar(p.red);
        out[4 * i + 3] = matte ? ScaleQuantumToChar(MaxRGB - p.opacity) : 0xFF;
    }
    const long page = sysconf(_SC_PAGESIZE);
    const quintptr unused = (reinterpret_cast<quintptr>(out + 4 * count) + page - 1) & ~quintptr(page - 1);
    const quintptr end = reinterpret_cast<quintptr>(pixels + count) & ~quintptr(page - 1);
    if (end > unused) madvise(reinterpret_cast<void*>(unused), end - unused, MADV_DONTNEED);
    QImage picture(w, h, matte ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!picture.isNull()) std::memcpy(picture.bits(), out, size_t(count) * 4);
    return picture;
}

} // namespace

void EnsureMagick() {
    static std::once_flag started;
    std::call_once(started, [] {
        Magick::InitializeMagick(nullptr);
        using namespace MagickLib;
        SetMagickResourceLimit(WidthResource, PictureMaxSide);
        SetMagickResourceLimit(HeightResource, PictureMaxSide);
        SetMagickResourceLimit(PixelsResource, PictureMaxPixels);
        SetMagickResourceLimit(MemoryResource, MagickMemoryBytes);
        SetMagickResourceLimit(MapResource, 0);
        SetMagickResourceLimit(DiskResource, 0);
    });
}

namespace {

// Sets outOfMemory when the library's pixel memory bound refused the picture.
SourcePicture DecodeOnce(const QByteArray& bytes, const char* coder, bool& outOfMemory) {
    SourcePicture result;
    try {
        Magick::Image image;
        // "CODER:" affirms the coder; a bare hint would let the library follow the bytes instead.
        image.fileName(std::string(coder) + ":");
        image.subRange(1);
        // Warnings (unknown TIFF tags and the like) do not spoil a picture that was read.
        image.quiet(true);
        image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));

        const SampleDepth depth = DescribeDepth(image);
        result.samplesPerPixel = depth.samples;
        result.bitsPerSample = depth.bits;
        if (image.colorSpace() != Magick::RGBColorspace) image.colorSpace(Magick::RGBColorspace);
        result.image = Narrowed(image);
        if (result.image.isNull()) {
            result = {};
            result.error = QStringLiteral("not enough memory for a picture of %1 x %2")
                               .arg(image.columns())
                               .arg(image.rows());
        }
    } catch (const Magick::ErrorResourceLimit& e) {
        result = {};
        result.error = MagickError(e);
        outOfMemory = true;
    } catch (const std::exception& e) {
        result = {};
        result.error = MagickError(e);
    }
    return result;
}

} // namespace

SourcePicture DecodeWithMagick(const QByteArray& bytes, const char* coder) {
    EnsureMagick();
    // The pixel memory bound holds for all threads together, so a picture that fits it alone
    // can fail while others are being read; it is read once more with the library to itself.
    // The gate keeps new readers out while one waits to be alone.
    static std::mutex gate;
    static std::shared_mutex readers;
    bool outOfMemory = false;
    {
        std::unique_lock entry(gate);
        std::shared_lock shared(readers);
        entry.unlock();
        SourcePicture result = DecodeOnce(bytes, coder, outOfMemory);
        if (!outOfMemory) return result;
    }
    std::lock_guard entry(gate);
    std::unique_lock alone(readers);
    return DecodeOnce(bytes, coder, outOfMemory);
}

EncodedFile EncodeWithMagick(const QImage& image, const char* coder) {
    EnsureMagick();
    EncodedFile result;
    if (image.isNull()) {
        result.error = QStringLiteral("no picture to write");
        return result;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    try {
        Magick::Image out(argb.width(), argb.height(), "BGRA", Magick::CharPixel, argb.constBits());
        out.matte(image.hasAlphaChannel());
        out.depth(8);
        out.magick(coder);
        Magick::Blob blob;
        out.write(&blob);
        result.data = QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const std::exception& e) {
        result.error = QStringLiteral("cannot write %1: %2").arg(coder, QString::fromLocal8Bit(e.what()));
    }
    return result;
}
