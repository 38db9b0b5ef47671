#include "codecs/PngChunks.h"

#include <QtEndian>

namespace {

constexpr qsizetype SignatureBytes = 8;
constexpr qsizetype ChunkFrame = 12; // length, type, CRC
constexpr quint32 MaxChunkLength = 0x7FFFFFFF;
// A palette's alpha has one byte per entry; other colour types need at most six bytes.
constexpr quint32 MaxTransparencyLength = 256;
// Profiles run to a few hundred kilobytes at most, compressed.
constexpr quint32 MaxProfileLength = 4 << 20;

// Critical chunks have an upper-case first letter; they and the transparency are all the pixels
// need, and the profile says what colours they are.
bool ForDecoder(QByteArrayView type, quint32 length) {
    if (type == "tRNS") return length <= MaxTransparencyLength;
    if (type == "iCCP") return length <= MaxProfileLength;
    return (type[0] & 0x20) == 0;
}

} // namespace

PngForDecoder PixelChunksOnly(const QByteArray& png) {
    PngForDecoder out;
    QByteArray kept; // filled only from the first chunk left behind on, so a clean file is not copied
    bool dropped = false;
    qsizetype at = SignatureBytes;
    while (at + ChunkFrame <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArrayView type(png.constData() + at + 4, 4);
        const qsizetype left = png.size() - at - ChunkFrame;
        if (length > MaxChunkLength || qsizetype(length) > left) {
            out.error = QStringLiteral("damaged PNG: chunk \"%1\" claims %2 bytes, more than the %3 left in the file")
                            .arg(QString::fromLatin1(type.toByteArray().toPercentEncoding()))
                            .arg(length)
                            .arg(qMax<qsizetype>(left, 0));
            return out;
        }
        const qsizetype chunk = ChunkFrame + qsizetype(length);
        if (type == "eXIf" && out.exif.isEmpty()) out.exif = png.mid(at + 8, qsizetype(length));
        if (!ForDecoder(type, length)) {
            if (!dropped) kept = png.left(at);
            dropped = true;
        } else if (dropped) {
            kept.append(png.constData() + at, chunk);
        }
        at += chunk;
        if (type == "IEND") break;
    }
    out.bytes = dropped ? kept : png;
    return out;
}
