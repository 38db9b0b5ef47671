#include "codecs/Jp2Header.h"

#include <QtEndian>

namespace {

constexpr qsizetype SizFields = 38; // Lsiz up to and including Csiz

quint32 Be32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// Where the codestream of a JP2 file begins: the contents of its top-level "jp2c" box; -1 if none.
qsizetype CodestreamStart(const QByteArray& bytes) {
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        qint64 length = Be32(bytes, at);
        qsizetype header = 8;
        if (length == 1) {
            if (at + 16 > bytes.size()) return -1;
            length = qint64(qFromBigEndian<quint64>(bytes.constData() + at + 8) & 0x7FFFFFFFFFFFFFFF);
            header = 16;
        }
        if (bytes.mid(at + 4, 4) == "jp2c") return at + header;
        if (length == 0) return -1; // the last box, and not the codestream
        if (length < header) return -1;
        at += qsizetype(qMin<qint64>(length, bytes.size()));
    }
    return -1;
}

qint64 CeilDiv(qint64 a, qint64 b) {
    return (a + b - 1) / b;
}

} // namespace

QString RefuseJp2Header(const QByteArray& bytes, Jp2Container container) {
    const qsizetype start = container == Jp2Container::Jp2 ? CodestreamStart(bytes) : 0;
    // SOC, then SIZ, which the codestream must begin with.
    if (start < 0 || start + 4 + SizFields > bytes.size() ||
        bytes.mid(start, 4) != QByteArrayLiteral("\xFF\x4F\xFF\x51"))
        return QStringLiteral("no JPEG 2000 picture header");
    const qsizetype siz = start + 4;
    auto field = [&](int at) { return qint64(Be32(bytes, siz + at)); };
    const qint64 right = field(4), bottom = field(8), left = field(12), top = field(16);
    const qint64 tileW = field(20), tileH = field(24), tileX = field(28), tileY = field(32);
    const qint64 components = qFromBigEndian<quint16>(bytes.constData() + siz + 36);
    const qint64 width = right - left, height = bottom - top;
    // The first tile must hold the picture's first pixel, which also bounds the tile count.
    if (width <= 0 || height <= 0 || components == 0 || tileW == 0 || tileH == 0 || tileX > left ||
        tileY > top || tileX + tileW <= left || tileY + tileH <= top)
        return QStringLiteral("damaged JPEG 2000 picture header");
    if (width > PictureMaxSide || height > PictureMaxSide || width * height > PictureMaxPixels)
        return QStringLiteral("%1 x %2 is too large").arg(width).arg(height);
    const qint64 tiles = CeilDiv(right - tileX, tileW) * CeilDiv(bottom - tileY, tileH);
    if (tiles * (8 + components) > Jp2MaxTilingKilobytes)
        return QStringLiteral("%1 tiles of %2 components are too many").arg(tiles).arg(components);
    return {};
}
