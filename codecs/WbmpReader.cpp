/*
 * Reads a type-0 wireless bitmap. The header is a run of variable-length numbers: the type, then
 * one fixed zero byte, then the width and the height. It is checked against the size limits and
 * against the bytes present before any picture is made. Each packed row of bits is then spread
 * into white or black 32-bit pixels. Every refusal comes back through Failure with its reason.
 */
#include "codecs/WbmpReader.h"

namespace {

// Seven bits a byte, most significant first, the top bit set on all bytes but the last.
bool ReadNumber(const QByteArray& bytes, qsizetype& at, qint64& value) {
    // At most five bytes are taken, 35 bits, so the value cannot overflow qint64. Example: 0x81
    // 0x00 gives 1, then 1 << 7 | 0 = 128.
    value = 0;
    for (int count = 0; count < 5 && at < bytes.size(); ++count) {
        const quint8 b = quint8(bytes[at++]);
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

SourcePicture Failure(const QString& why) {
    return UnreadablePicture("WBMP", why);
}

} // namespace

SourcePicture ReadWbmp(const QByteArray& bytes) {
    qsizetype at = 0;
    qint64 type = 0, width = 0, height = 0;
    // The size check makes sure the fixed header byte read next exists.
    if (!ReadNumber(bytes, at, type) || at >= bytes.size())
        return Failure(QStringLiteral("the header is cut short or damaged"));
    if (type != 0) return Failure(QStringLiteral("type %1 is not supported").arg(type));
    if (bytes[at++] != 0) return Failure(QStringLiteral("extension headers are not supported"));
    if (!ReadNumber(bytes, at, width) || !ReadNumber(bytes, at, height))
        return Failure(QStringLiteral("the header is cut short or damaged"));
    if (width == 0 || height == 0) return Failure(QStringLiteral("empty picture"));
    // The product is reached only once both sides are within PictureMaxSide.
    if (width > PictureMaxSide || height > PictureMaxSide || width * height > PictureMaxPixels)
        return Failure(QStringLiteral("%1 x %2 is too large").arg(width).arg(height));
    // Each row starts on a byte boundary: width 10 takes (10 + 7) / 8 = 2 bytes, with 6 bits left
    // over.
    const qint64 rowBytes = (width + 7) / 8;
    if (bytes.size() - at < rowBytes * height) return Failure(QStringLiteral("the pixels are cut short"));

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return Failure(QStringLiteral("not enough memory for %1 x %2").arg(width).arg(height));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    for (int y = 0; y < image.height(); ++y, data += rowBytes) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = data[x / 8] >> (7 - x % 8) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    SourcePicture result;
    result.image = std::move(image);
    result.samplesPerPixel = 1;
    result.bitsPerSample = 1;
    return result;
}
