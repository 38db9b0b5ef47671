#pragma once
// HEIC files written through libheif itself: deep colour, and a photo with its EXIF block and
// colour profile.

#include <QByteArray>
#include <QColor>
#include <QSize>

#include <libheif/heif.h>

// A square HEIC of 10 bits a sample, as cameras that record more than 8 bits write it: YCbCr 4:2:0
// with a ramp in its brightness from left to right, grey.
namespace heif_fixture {
// The image encoded as the primary picture, with an EXIF block when one is given.
inline QByteArray Encoded(heif_image* image, const QByteArray& exif = {}) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 80);
    QByteArray bytes;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_image_handle* handle = nullptr;
    if (heif_context_encode_image(context, image, encoder, nullptr, &handle).code != heif_error_Ok ||
        (!exif.isEmpty() &&
         heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size())).code != heif_error_Ok) ||
        heif_context_write(context, &writer, &bytes).code != heif_error_Ok)
        bytes.clear();
    heif_image_handle_release(handle);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
}
} // namespace heif_fixture

// A photo of one colour with the given EXIF block (TIFF structure) and profile.
inline QByteArray PhotoHeic(QSize size, QColor colour, const QByteArray& exif, const QByteArray& icc) {
    heif_image* image = nullptr;
    heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            uint8_t* p = plane + qsizetype(y) * stride + x * 3;
            p[0] = uint8_t(colour.red());
            p[1] = uint8_t(colour.green());
            p[2] = uint8_t(colour.blue());
        }
    heif_image_set_raw_color_profile(image, "prof", icc.constData(), size_t(icc.size()));
    return heif_fixture::Encoded(image, exif);
}

inline QByteArray TenBitHeic(int side) {
    heif_image* image = nullptr;
    heif_image_create(side, side, heif_colorspace_YCbCr, heif_chroma_420, &image);
    const heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (const heif_channel channel : channels) {
        const int w = channel == heif_channel_Y ? side : (side + 1) / 2;
        heif_image_add_plane(image, channel, w, w, 10);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, channel, &stride);
        for (int y = 0; y < w; ++y) {
            auto* line = reinterpret_cast<uint16_t*>(plane + qsizetype(y) * stride);
            for (int x = 0; x < w; ++x)
                line[x] = uint16_t(channel == heif_channel_Y ? 64 + x * 876 / w : 512);
        }
    }
    return heif_fixture::Encoded(image);
}
