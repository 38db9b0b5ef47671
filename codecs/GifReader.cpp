/*
 * Decodes the first frame of a GIF with giflib, reading from a QByteArray through a callback.
 * SkipToPicture walks the records up to the first image descriptor and collects the transparent
 * index. ReadGif then builds a 256-colour table from the local or global map and reads the rows in
 * the order interlacing gives, writing each one straight into the picture.
 */
#include "codecs/GifReader.h"

#include <gif_lib.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Source {
    const QByteArray* bytes = nullptr;
    qsizetype at = 0;
};

// giflib's read callback: it copies at most what remains and returns how many bytes it gave, so a
// short count tells giflib the data has run out.
int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const int count = int(qMin<qsizetype>(length, source->bytes->size() - source->at));
    std::memcpy(out, source->bytes->constData() + source->at, size_t(count));
    source->at += count;
    return count;
}

struct GifCloser {
    // Closes the giflib handle when the owning pointer goes out of scope; the error code is not
    // wanted.
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

SourcePicture Failure(const QString& why) {
    return UnreadablePicture("GIF", why);
}

SourcePicture GifFailure(int code) {
    return Failure(QString::fromLatin1(GifErrorString(code)));
}

// Reads the extensions before the first picture; the last graphic control block names its
// transparent colour (-1 for none).
bool SkipToPicture(GifFileType* gif, int& transparent) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) != GIF_ERROR;
        if (type == TERMINATE_RECORD_TYPE) {
            gif->Error = D_GIF_ERR_NO_IMAG_DSCR;
            return false;
        }
        // Records other than extensions, the descriptor or the terminator are ignored.
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
        // The remaining sub-blocks must be read to reach the next record.
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    }
}

// Interlaced pictures store every eighth row from 0, every eighth from 4, every fourth from 2, then
// every second from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

} // namespace

SourcePicture ReadGif(const QByteArray& bytes) {
    Source source{&bytes};
    int error = D_GIF_SUCCEEDED;
    // The handle is closed on every return through GifCloser; if opening fails, error holds
    // giflib's code.
    const GifFile gif(DGifOpen(&source, ReadBytes, &error));
    if (!gif) return GifFailure(error);
    int transparent = -1;
    if (!SkipToPicture(gif.get(), transparent)) return GifFailure(gif->Error);

    const GifImageDesc& frame = gif->Image;
    const qint64 width = frame.Width, height = frame.Height;
    if (width <= 0 || height <= 0) return Failure(QStringLiteral("empty picture"));
    if (width > PictureMaxSide || height > PictureMaxSide || width * height > PictureMaxPixels)
        return Failure(QStringLiteral("%1 x %2 is too large").arg(width).arg(height));
    // A local colour map takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map) return Failure(QStringLiteral("the picture has no colour table"));
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0)); // indices past the table are black
    // At most 256 entries, matching the range of a pixel index.
    for (int i = 0; i < qMin(map->ColorCount, 256); ++i)
        colours[size_t(i)] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    // The transparent colour becomes fully transparent, and it also selects ARGB32 for the picture
    // below.
    if (transparent >= 0 && transparent < 256) colours[size_t(transparent)] = qRgba(0, 0, 0, 0);

    QImage image(int(width), int(height), transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return Failure(QStringLiteral("not enough memory for %1 x %2").arg(width).arg(height));
    std::vector<GifPixelType> indices(static_cast<size_t>(width));
    // Each line giflib returns is written to the row RowOrder gives for it.
    for (const int y : RowOrder(int(height), frame.Interlace)) {
        if (DGifGetLine(gif.get(), indices.data(), int(width)) == GIF_ERROR) return GifFailure(gif->Error);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (qint64 x = 0; x < width; ++x)
            line[x] = colours[indices[size_t(x)]];
    }
    SourcePicture result;
    result.image = std::move(image);
    return result;
}
