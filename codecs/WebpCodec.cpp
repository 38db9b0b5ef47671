#include "codecs/WebpCodec.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <cstring>
#include <memory>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA bytes are ARGB32 words only on little-endian machines");

namespace {

SourcePicture Failure(const QString& why) {
    SourcePicture result;
    result.error = QStringLiteral("cannot read WebP picture: %1").arg(why);
    return result;
}

// The animation's canvas after its first frame. The canvas starts clear, so the frame, blended or
// not, is its own pixels where it lies: it is decoded straight into that part of the picture.
// libwebp's animation decoder would hold two canvases of its own beside the picture.
bool FirstFrame(const WebPDemuxer* demux, QImage& image) {
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux, 1, &frame)) return false;
    const std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(&frame,
                                                                                     WebPDemuxReleaseIterator);
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width <= 0 || frame.height <= 0 ||
        frame.x_offset + frame.width > image.width() || frame.y_offset + frame.height > image.height())
        return false;
    image.fill(Qt::transparent);
    uchar* corner = image.scanLine(frame.y_offset) + qsizetype(frame.x_offset) * 4;
    const size_t room = size_t(image.sizeInBytes() - (corner - image.bits()));
    return WebPDecodeBGRAInto(frame.fragment.bytes, frame.fragment.size, corner, room, int(image.bytesPerLine()));
}

// The profile and EXIF block of an extended file. The EXIF chunk holds the TIFF structure, though
// some writers put the APP1 head in front.
PhotoMetadata MetadataOf(const WebPDemuxer* demux) {
    const auto chunk = [demux](const char* fourcc) {
        WebPChunkIterator it;
        QByteArray bytes;
        if (WebPDemuxGetChunk(demux, fourcc, 1, &it)) {
            bytes = QByteArray(reinterpret_cast<const char*>(it.chunk.bytes), qsizetype(it.chunk.size));
            WebPDemuxReleaseChunkIterator(&it);
        }
        return bytes;
    };
    PhotoMetadata metadata;
    const uint32_t flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
    if (flags & ICCP_FLAG) metadata.icc = chunk("ICCP");
    if (flags & EXIF_FLAG) metadata.exif = ExifFromTiff(chunk("EXIF"));
    return metadata;
}

} // namespace

SourcePicture DecodeWebp(const QByteArray& bytes) {
    const WebPData whole{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(whole.bytes, whole.size, &features) != VP8_STATUS_OK)
        return Failure(QStringLiteral("damaged header"));
    // An animation is drawn on a canvas that its header names, checked before the picture is made.
    int width = features.width, height = features.height;
    // The container's headers alone: the pixels are decoded apart.
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&whole), WebPDemuxDelete);
    if (features.has_animation) {
        if (!demux) return Failure(QStringLiteral("damaged animation"));
        width = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
        height = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    }
    if (width <= 0 || height <= 0 || qint64(width) * height > PictureMaxPixels)
        return Failure(QStringLiteral("%1 x %2 cannot be read").arg(width).arg(height));
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) return Failure(QStringLiteral("not enough memory"));
    const bool read = features.has_animation
                          ? FirstFrame(demux.get(), image)
                          : WebPDecodeBGRAInto(whole.bytes, whole.size, image.bits(), size_t(image.sizeInBytes()),
                                               int(image.bytesPerLine())) != nullptr;
    if (!read) return Failure(QStringLiteral("damaged data"));
    if (!features.has_alpha) image.reinterpretAsFormat(QImage::Format_RGB32);

    SourcePicture result;
    result.image = std::move(image);
    result.samplesPerPixel = features.has_alpha ? 4 : 3;
    result.bitsPerSample = 8;
    if (demux) result.metadata = MetadataOf(demux.get());
    return result;
}

EncodedFile EncodeWebp(const QImage& image, int quality) {
    EncodedFile result;
    if (image.isNull()) {
        result.error = QStringLiteral("no picture to write");
        return result;
    }
    if (image.width() > WEBP_MAX_DIMENSION || image.height() > WEBP_MAX_DIMENSION) {
        result.error = QStringLiteral("a WebP picture is at most %1 pixels wide and high").arg(WEBP_MAX_DIMENSION);
        return result;
    }
    const QImage argb = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    uint8_t* out = nullptr;
    const size_t length = WebPEncodeBGRA(argb.constBits(), argb.width(), argb.height(), int(argb.bytesPerLine()),
                                         float(qBound(0, quality, 100)), &out);
    if (length == 0) {
        result.error = QStringLiteral("cannot write WebP picture");
    } else {
        result.data = QByteArray(reinterpret_cast<const char*>(out), qsizetype(length));
    }
    WebPFree(out);
    return result;
}
