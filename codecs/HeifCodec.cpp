/*
 * Reads and writes HEIF pictures through libheif. DecodeHeif checks the size and bit depth of the
 * primary image before decoding it to interleaved 8-bit RGBA, reorders those pixels in place into
 * Qt's 32-bit layout, and gives the QImage ownership of libheif's buffer; the colour profile and
 * EXIF block come with it. EncodeHeif copies a QImage into an interleaved libheif image, encodes
 * it as HEVC or AV1, and collects the file through a writer callback into EncodedFile.
 */
#include "codecs/HeifCodec.h"

#include <QtEndian>

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// libheif decodes samples of more than 8 bits through wide intermediate pictures of its own, about
// 13 bytes a pixel at its peak (10-bit 8000 x 8000: 821 MB), which no option bounds: pictures of
// deep colour are read up to this size, at which the peak stays under twice the picture and 64 MB.
constexpr qint64 DeepColourMaxPixels = 5'000'000;

using ContextPtr = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using HandlePtr = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using ImagePtr = std::unique_ptr<heif_image, decltype(&heif_image_release)>;
using EncoderPtr = std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)>;

SourcePicture Failure(const QString& why) {
    SourcePicture result;
    result.error = QStringLiteral("cannot read HEIF picture: %1").arg(why);
    return result;
}

// Some of libheif's messages end in a line break.
QString Message(const heif_error& error) {
    return QString::fromUtf8(error.message).trimmed();
}

SourcePicture Failure(const heif_error& error) {
    return Failure(Message(error));
}

// heif_writer callback: appends each chunk to the QByteArray passed as its user data and always
// reports success.
heif_error AppendTo(heif_context*, const void* data, size_t size, void* out) {
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The picture as one interleaved RGB or RGBA plane of libheif's own.
ImagePtr HeifPicture(const QImage& image, bool alpha) {
    // Converting to byte-ordered RGBA8888 or RGB888 lets each line be copied unchanged into
    // libheif's interleaved plane.
    const QImage rgb = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image* created = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created)
            .code != heif_error_Ok)
        return ImagePtr(nullptr, heif_image_release);
    ImagePtr picture(created, heif_image_release);
    int stride = 0;
    if (heif_image_add_plane(picture.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8).code !=
        heif_error_Ok)
        return ImagePtr(nullptr, heif_image_release);
    uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    // Only the pixel bytes of a line are copied; libheif's stride may be longer.
    const qsizetype lineBytes = qsizetype(rgb.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(lineBytes));
    return picture;
}

// The colour profile and the EXIF block of the picture, each no larger than the file that holds it.
// A HEIF EXIF block begins with the offset of its TIFF structure.
PhotoMetadata MetadataOf(const heif_image_handle* handle, qsizetype fileSize) {
    PhotoMetadata metadata;
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle);
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        // A profile that is empty or not smaller than the whole file is skipped.
        if (size > 0 && qsizetype(size) < fileSize &&
            heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            metadata.icc = icc;
    }
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) == 1) {
        const size_t size = heif_image_handle_get_metadata_size(handle, id);
        // The block must hold more than its 4-byte offset and be smaller than the file.
        if (size <= 4 || qsizetype(size) >= fileSize) return metadata;
        QByteArray block(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return metadata;
        // For example, an offset of 6 makes the TIFF structure start at byte 10 of the block.
        const quint32 offset = qFromBigEndian<quint32>(block.constData());
        if (offset < size - 4) metadata.exif = ExifFromTiff(block.mid(4 + qsizetype(offset)));
    }
    return metadata;
}

} // namespace

SourcePicture DecodeHeif(const QByteArray& bytes) {
    const ContextPtr context(heif_context_alloc(), heif_context_free);
    if (!context) return Failure(QStringLiteral("not enough memory"));
    // Lets libheif refuse pictures wider or taller than PictureMaxSide while it reads the file.
    heif_context_set_maximum_image_size_limit(context.get(), PictureMaxSide);
    if (const heif_error e = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                        size_t(bytes.size()), nullptr);
        e.code != heif_error_Ok)
        return Failure(e);
    heif_image_handle* primary = nullptr;
    if (const heif_error e = heif_context_get_primary_image_handle(context.get(), &primary);
        e.code != heif_error_Ok)
        return Failure(e);
    const HandlePtr handle(primary, heif_image_handle_release);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    // The total pixel count is checked here, before any pixels are decoded.
    if (width <= 0 || height <= 0 || width * height > PictureMaxPixels)
        return Failure(QStringLiteral("%1 x %2 cannot be read").arg(width).arg(height));

    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    // Deep colour is judged by the larger of the luma and chroma depths, and only the luma depth
    // is reported.
    if (std::max(bits, heif_image_handle_get_chroma_bits_per_pixel(handle.get())) > 8 &&
        width * height > DeepColourMaxPixels)
        return Failure(QStringLiteral("%1 x %2 at %3 bits a sample is more than can be read (deep colour is "
                                      "read up to %4 million pixels)")
                           .arg(width)
                           .arg(height)
                           .arg(bits)
                           .arg(DeepColourMaxPixels / 1'000'000));
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* decoded = nullptr;
    // The decode asks for interleaved RGBA at 8 bits a sample whatever the file holds.
    if (const heif_error e = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, nullptr);
        e.code != heif_error_Ok)
        return Failure(e);
    ImagePtr image(decoded, heif_image_release);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    // A stride that is a multiple of 4 and at least 4 * w is required for the plane to be used
    // directly as a 32-bit picture.
    if (!plane || w <= 0 || h <= 0 || stride < w * 4 || stride % 4)
        return Failure(QStringLiteral("no pixels"));
    // The picture keeps libheif's own pixels, their red and blue swapped in place: no copy of the size
    // of the picture is made.
    for (int y = 0; y < h; ++y) {
        uint8_t* p = plane + qsizetype(y) * stride;
        for (int x = 0; x < w; ++x, p += 4) {
            // RGBA bytes become B, G, R, A, which is how Qt's 32-bit formats sit in memory on a
            // little-endian machine.
            std::swap(p[0], p[2]);
            // RGB32 still expects the fourth byte to be 0xFF.
            if (!alpha) p[3] = 0xFF;
        }
    }
    SourcePicture result;
    // image.release() hands the heif_image to the QImage, whose cleanup function frees it when the
    // last copy of the picture goes.
    result.image = QImage(
        plane, w, h, stride, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
        [](void* held) { heif_image_release(static_cast<heif_image*>(held)); }, image.release());
    result.samplesPerPixel = alpha ? 4 : 3;
    // Reported as at least 8, even though the pixels themselves are always 8-bit.
    result.bitsPerSample = qMax(bits, 8);
    // The size of the file bounds the size of the metadata read.
    result.metadata = MetadataOf(handle.get(), bytes.size());
    return result;
}

EncodedFile EncodeHeif(const QImage& image, HeifCompression compression, int quality) {
    EncodedFile result;
    auto fail = [&](const QString& why) {
        result.error = QStringLiteral("cannot write %1 picture: %2")
                           .arg(compression == HeifCompression::Hevc ? "HEIC" : "AVIF", why);
        return result;
    };
    if (image.isNull()) return fail(QStringLiteral("no picture"));
    const ContextPtr context(heif_context_alloc(), heif_context_free);
    // Alpha is written only when the source picture has an alpha channel.
    const ImagePtr picture = HeifPicture(image, image.hasAlphaChannel());
    if (!context || !picture) return fail(QStringLiteral("not enough memory"));
    heif_encoder* found = nullptr;
    const heif_error e = heif_context_get_encoder_for_format(
        context.get(), compression == HeifCompression::Hevc ? heif_compression_HEVC : heif_compression_AV1,
        &found);
    if (e.code != heif_error_Ok) return fail(Message(e));
    const EncoderPtr encoder(found, heif_encoder_release);
    // Quality is clamped to libheif's range of 0 to 100.
    heif_encoder_set_lossy_quality(encoder.get(), qBound(0, quality, 100));
    if (const heif_error encoded =
            heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, nullptr);
        encoded.code != heif_error_Ok)
        return fail(Message(encoded));
    // result.data is handed to AppendTo as its user data, so the encoded file collects there.
    heif_writer writer{1, AppendTo};
    if (const heif_error written = heif_context_write(context.get(), &writer, &result.data);
        written.code != heif_error_Ok)
        return fail(Message(written));
    return result;
}
