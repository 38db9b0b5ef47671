#include "codecs/PngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are ARGB32 words only on little-endian machines");

// libpng reports errors through a function that must not return; ours jumps back to the guard of
// the step that is running. Only libpng's C frames and the guarded lambda (which keeps no objects
// with destructors of its own) lie between the jump and its target.

namespace {

struct Reader {
    const QByteArray* bytes = nullptr;
    size_t at = 0;
    char message[200] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary CRC, an unknown chunk) do not spoil pixels that were read.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > size_t(reader->bytes->size()) - reader->at) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes->constData() + reader->at, length);
    reader->at += length;
}

template <class Step> bool Guarded(Reader& reader, Step&& step) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    step();
    return true;
}

struct Layout {
    int width = 0;
    int height = 0;
    bool alpha = false;
};

// Inside a guard: reads the header, refuses pictures past the limits and asks for BGRA or BGRX rows
// of 8-bit samples.
Layout Prepare(Reader& reader) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    png_set_read_fn(png, &reader, ReadBytes);
    png_set_user_limits(png, PictureMaxSide, PictureMaxSide);
    png_read_info(png, info);
    Layout layout;
    layout.width = int(png_get_image_width(png, info));
    layout.height = int(png_get_image_height(png, info));
    if (qint64(layout.width) * layout.height > PictureMaxPixels)
        png_error(png, "the picture has more pixels than can be read");
    const int colour = png_get_color_type(png, info);
    layout.alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!layout.alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(layout.width) * 4) png_error(png, "unexpected row layout");
    return layout;
}

// The colour profile the header gave (libpng has inflated it); empty when none.
QByteArray ProfileOf(const Reader& reader) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_valid(reader.png, reader.info, PNG_INFO_iCCP) ||
        !png_get_iCCP(reader.png, reader.info, &name, &compression, &profile, &length))
        return {};
    return QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
}

} // namespace

SourcePicture DecodePng(const QByteArray& bytes) {
    SourcePicture result;
    Reader reader;
    reader.bytes = &bytes;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.info) {
        result.error = QStringLiteral("not enough memory to read a PNG picture");
        return result;
    }
    Layout layout;
    QImage image;
    std::vector<png_bytep> rows;
    bool ok = Guarded(reader, [&] { layout = Prepare(reader); });
    if (ok) {
        image = QImage(layout.width, layout.height, layout.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull()) {
            result.error = QStringLiteral("not enough memory for a picture of %1 x %2").arg(layout.width).arg(layout.height);
            return result;
        }
        rows.resize(size_t(layout.height));
        for (int y = 0; y < layout.height; ++y)
            rows[size_t(y)] = image.scanLine(y);
        // The trailing chunks after the pixels are not read: the picture is whole without them.
        ok = Guarded(reader, [&] { png_read_image(reader.png, rows.data()); });
        result.metadata.icc = ProfileOf(reader);
    }
    if (!ok) {
        result.error = QStringLiteral("cannot read PNG picture: %1").arg(QString::fromLatin1(reader.message));
        return result;
    }
    result.image = std::move(image);
    return result;
}
