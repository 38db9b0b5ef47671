/*
 * Decodes a Targa picture held in memory. ReadLayout checks the 18-byte header, builds the colour
 * table for colour-mapped pictures, finds where the pixels start and makes sure enough bytes
 * remain. Pixels then hands out one colour per call in file order, carrying run-length state from
 * one call to the next, and ReadTga puts each colour where the origin bits say. Pixels keeps a
 * reference to the Layout, which must outlive it. Any failure returns an error and drops the
 * partial picture.
 */
#include "codecs/TgaReader.h"

#include <QtEndian>

#include <vector>

namespace {

enum Type { ColourMapped = 1, TrueColour = 2, Grey = 3 }; // 8 more when run-length coded

constexpr int HeaderBytes = 18;

struct Layout {
    int type = TrueColour;
    bool runs = false;
    qint64 width = 0;
    qint64 height = 0;
    int pixelBytes = 0;
    bool alpha = false;
    bool rightToLeft = false;
    bool topDown = false;
    std::vector<QRgb> colourMap; // from index 0; entries before the map's first one are black
    // This is the offset of the first pixel byte, after the header, the identification field and
    // any colour map.
    qint64 pixelsAt = 0;
};

// Spreads a 5-bit level over 0 to 255 with rounding. For example, 31 gives 255 and 16 gives (4080
// + 15) / 31 = 132.
int Level5(int value) {
    return (value * 255 + 15) / 31;
}

// A true-colour value of 2, 3 or 4 bytes, or a grey one of 1.
QRgb Colour(const uchar* p, int bytes, bool alpha) {
    switch (bytes) {
    case 1:
        return qRgb(p[0], p[0], p[0]);
    // Two little-endian bytes hold red, green and blue in five bits each, from bit 14 down to bit
    // 0. Bit 15 is ignored.
    case 2: {
        const int v = p[0] | p[1] << 8;
        return qRgb(Level5(v >> 10 & 31), Level5(v >> 5 & 31), Level5(v & 31));
    }
    case 3:
        // Bytes are stored in blue, green, red order. Four-byte values add alpha, which is used
        // only when the caller passes alpha.
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
    }
}

int BytesOf(int bits) {
    // 15-bit values take two bytes, like 16-bit ones.
    return bits == 15 ? 2 : bits / 8;
}

QString ReadLayout(const QByteArray& bytes, Layout& l) {
    const auto* h = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < HeaderBytes) return QStringLiteral("the header is cut short");
    const int idLength = h[0], mapType = h[1], type = h[2];
    const int mapFirst = qFromLittleEndian<quint16>(h + 3), mapLength = qFromLittleEndian<quint16>(h + 5);
    const int mapBits = h[7], bits = h[16], descriptor = h[17];
    l.type = type & 7;
    // Bit 8 of the type marks run-length coding, and masking it out must leave 1 to 3. So type 9
    // is a run-length colour-mapped picture, and type 4 is refused.
    l.runs = type & 8;
    if ((type & ~8) < ColourMapped || (type & ~8) > Grey)
        return QStringLiteral("picture type %1 is not supported").arg(type);
    l.width = qFromLittleEndian<quint16>(h + 12);
    l.height = qFromLittleEndian<quint16>(h + 14);
    if (l.width == 0 || l.height == 0) return QStringLiteral("empty picture");
    if (l.width > PictureMaxSide || l.height > PictureMaxSide || l.width * l.height > PictureMaxPixels)
        return QStringLiteral("%1 x %2 is too large").arg(l.width).arg(l.height);
    // Colour-mapped pixels are 1- or 2-byte indices into a map that must be present.
    const bool fits = l.type == ColourMapped ? mapType == 1 && (bits == 8 || bits == 16)
                      : l.type == Grey       ? bits == 8
                                             : bits == 15 || bits == 16 || bits == 24 || bits == 32;
    if (!fits) return QStringLiteral("%1 bits a pixel do not fit picture type %2").arg(bits).arg(type);
    l.pixelBytes = BytesOf(bits);
    l.rightToLeft = descriptor & 0x10;
    l.topDown = descriptor & 0x20;
    // The descriptor's low four bits count alpha bits, and only 32-bit pixels can carry them.
    l.alpha = bits == 32 && (descriptor & 15) != 0;

    // The identification field after the header is skipped unread.
    qint64 at = HeaderBytes + idLength;
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return QStringLiteral("colour map entries of %1 bits are not supported").arg(mapBits);
        const int entryBytes = BytesOf(mapBits);
        if (bytes.size() < at + qint64(mapLength) * entryBytes)
            return QStringLiteral("the colour map is cut short");
        // A map in a true-colour or grey file is checked and stepped over but not kept.
        if (l.type == ColourMapped) {
            // For mapped pictures, transparency depends on the map entry size and not on the index
            // size.
            l.alpha = mapBits == 32 && (descriptor & 15) != 0;
            // Indices below mapFirst stay black. For example, first 10 and length 5 give a
            // 15-entry table whose last five entries come from the file.
            l.colourMap.assign(size_t(mapFirst) + size_t(mapLength), qRgb(0, 0, 0));
            for (int i = 0; i < mapLength; ++i)
                l.colourMap[size_t(mapFirst + i)] =
                    Colour(h + at + qint64(i) * entryBytes, entryBytes, l.alpha);
        }
        at += qint64(mapLength) * entryBytes;
    }
    l.pixelsAt = at;
    // A run-length packet holds at most 128 pixels, so even the best-packed file has this much.
    const qint64 pixels = l.width * l.height;
    // For example, 300 run-length pixels of 3 bytes need at least 3 packets of 1 + 3 bytes, which
    // is 12 bytes. Stored plain, they need exactly 900 bytes.
    const qint64 least = l.runs ? (pixels + 127) / 128 * (1 + l.pixelBytes) : pixels * l.pixelBytes;
    // This refuses plainly short files before the picture is allocated. Pixels still checks every
    // read.
    if (bytes.size() - at < least) return QStringLiteral("the pixels are cut short");
    return {};
}

// Hands out the pixels in file order, through runs that may cross rows.
class Pixels {
public:
    Pixels(const QByteArray& bytes, const Layout& l)
        : l_(l), at_(reinterpret_cast<const uchar*>(bytes.constData()) + l.pixelsAt),
          end_(reinterpret_cast<const uchar*>(bytes.constData()) + bytes.size()) {}

    // False when the file ends first or an index lies past the colour map; `why` says which.
    bool next(QRgb& out, QString& why) {
        if (!l_.runs) return read(out, why);
        if (left_ == 0) {
            if (at_ >= end_) {
                why = QStringLiteral("the pixels are cut short");
                return false;
            }
            // The low 7 bits plus one give the packet length, 1 to 128. With the high bit set, one
            // value is read here and repeated. Otherwise that many values follow, one per call.
            const int packet = *at_++;
            left_ = (packet & 0x7F) + 1;
            repeat_ = packet & 0x80;
            if (repeat_ && !read(repeated_, why)) return false;
        }
        // left_ persists between calls, so a packet may carry on into the next row.
        --left_;
        if (repeat_) {
            out = repeated_;
            return true;
        }
        return read(out, why);
    }

private:
    bool read(QRgb& out, QString& why) {
        if (end_ - at_ < l_.pixelBytes) {
            why = QStringLiteral("the pixels are cut short");
            return false;
        }
        if (l_.type == ColourMapped) {
            // 16-bit indices are little-endian.
            const size_t index = l_.pixelBytes == 1 ? at_[0] : qFromLittleEndian<quint16>(at_);
            if (index >= l_.colourMap.size()) {
                why = QStringLiteral("colour %1 is past the colour map").arg(index);
                return false;
            }
            out = l_.colourMap[index];
        } else {
            out = Colour(at_, l_.pixelBytes, l_.alpha);
        }
        at_ += l_.pixelBytes;
        return true;
    }

    const Layout& l_;
    const uchar* at_;
    const uchar* end_;
    int left_ = 0;
    bool repeat_ = false;
    QRgb repeated_ = 0;
};

SourcePicture Failure(const QString& why) {
    return UnreadablePicture("TGA", why);
}

} // namespace

SourcePicture ReadTga(const QByteArray& bytes) {
    Layout l;
    if (const QString why = ReadLayout(bytes, l); !why.isEmpty()) return Failure(why);
    QImage image(int(l.width), int(l.height), l.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return Failure(QStringLiteral("not enough memory for %1 x %2").arg(l.width).arg(l.height));
    Pixels pixels(bytes, l);
    QString why;
    for (qint64 r = 0; r < l.height; ++r) {
        // Without the top-down bit, the first row in the file is the bottom row of the picture.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(l.topDown ? r : l.height - 1 - r)));
        for (qint64 x = 0; x < l.width; ++x)
            if (!pixels.next(line[l.rightToLeft ? l.width - 1 - x : x], why)) return Failure(why);
    }
    // Samples and bits stay 0 here.
    SourcePicture result;
    result.image = std::move(image);
    return result;
}
