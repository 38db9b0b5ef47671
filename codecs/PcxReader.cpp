/*
 * Reads PCX files in three steps. ReadLayout turns the 128-byte header into a Layout, picks the
 * palette and checks the sizes against the file's length. Rows then undoes the run-length coding
 * one picture row at a time, across all planes, and PutRow turns each row into RGB32 pixels
 * written straight into the QImage. ReadLayout's result has three outcomes: false means another
 * reader should take the file, true with `why` set means the file is refused, and true with `why`
 * empty means the file is read.
 */
#include "codecs/PcxReader.h"

#include <QtEndian>

#include <array>
#include <vector>

namespace {

constexpr qint64 HeaderBytes = 128;
constexpr qint64 EndTableBytes = 1 + 256 * 3; // a 0x0C mark, then 256 colours

struct Layout {
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0; // per plane
    int planes = 0;
    qint64 planeBytes = 0; // of one row of one plane
    bool runs = true;
    std::array<QRgb, 256> palette{};
    qint64 pixelsEnd = 0; // where the pixel data stops: the file's end, or the colour table at the end
};

// With one plane, or with 1-bit planes, a pixel's value is an index into the palette. Only 8-bit
// pictures with three or four planes give their colour directly.
bool Indexed(const Layout& l) {
    return l.planes == 1 || l.bits == 1;
}

// False for what this reader leaves to another; `why` is set when the file is damaged.
bool ReadLayout(const QByteArray& bytes, Layout& l, QString& why) {
    const auto* h = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < HeaderBytes) {
        why = QStringLiteral("the header is cut short");
        // A short header is refused here rather than passed on to another reader.
        return true;
    }
    l.runs = h[2] == 1;
    l.bits = h[3];
    l.planes = h[65];
    l.planeBytes = qFromLittleEndian<quint16>(h + 66);
    const bool known = (l.bits == 1 && (l.planes == 1 || l.planes == 4)) ||
                       ((l.bits == 4 || l.bits == 8) && l.planes == 1) ||
                       (l.bits == 8 && (l.planes == 3 || l.planes == 4));
    if (!known) return false;
    // The header holds inclusive corner coordinates, so xmin 0 and xmax 639 give 640. The sum is
    // taken in qint64, so a max below its min gives zero or less instead of wrapping.
    l.width = qint64(qFromLittleEndian<quint16>(h + 8)) - qFromLittleEndian<quint16>(h + 4) + 1;
    l.height = qint64(qFromLittleEndian<quint16>(h + 10)) - qFromLittleEndian<quint16>(h + 6) + 1;
    l.pixelsEnd = bytes.size();
    if (l.width <= 0 || l.height <= 0) {
        why = QStringLiteral("empty picture");
    } else if (l.width > PictureMaxSide || l.height > PictureMaxSide ||
               l.width * l.height > PictureMaxPixels) {
        why = QStringLiteral("%1 x %2 is too large").arg(l.width).arg(l.height);
    } else if (l.planeBytes < (l.width * l.bits + 7) / 8) {
        why = QStringLiteral("rows of %1 bytes cannot hold %2 pixels").arg(l.planeBytes).arg(l.width);
    }
    if (!why.isEmpty()) return true;

    if (l.bits == 8 && l.planes == 1) {
        const qint64 tableAt = bytes.size() - EndTableBytes;
        // A 256-colour file must end with the 0x0C mark and its table. Without them, the file is
        // left to another reader.
        if (tableAt < HeaderBytes || h[tableAt] != 0x0C) return false;
        for (int i = 0; i < 256; ++i)
            l.palette[size_t(i)] =
                qRgb(h[tableAt + 1 + 3 * i], h[tableAt + 2 + 3 * i], h[tableAt + 3 + 3 * i]);
        l.pixelsEnd = tableAt;
    } else if (l.bits == 1 && l.planes == 1) {
        l.palette[0] = qRgb(0, 0, 0);
        l.palette[1] = qRgb(255, 255, 255);
    } else if (Indexed(l)) {
        // The 16-colour table sits in the header at offset 16, three bytes per colour.
        for (int i = 0; i < 16; ++i)
            l.palette[size_t(i)] = qRgb(h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]);
    }
    // A run-length pair gives at most 63 bytes.
    const qint64 rowBytes = l.planeBytes * l.planes;
    // Each two-byte pair yields at most 63 bytes. For example, 80-byte rows × 480 rows need at
    // least (38400+62)/63×2 = 1220 bytes. Passing this check does not prove the data is complete;
    // ReadPcx still catches a short stream.
    const qint64 least = l.runs ? (rowBytes * l.height + 62) / 63 * 2 : rowBytes * l.height;
    if (l.pixelsEnd - HeaderBytes < least) why = QStringLiteral("the pixels are cut short");
    return true;
}

// Unpacks the next row of every plane; runs may carry over from one row to the next.
class Rows {
public:
    // end_ stops at pixelsEnd, so a trailing colour table is never taken as pixels.
    Rows(const QByteArray& bytes, const Layout& l)
        : at_(reinterpret_cast<const uchar*>(bytes.constData()) + HeaderBytes),
          end_(reinterpret_cast<const uchar*>(bytes.constData()) + l.pixelsEnd), runs_(l.runs),
          row_(size_t(l.planeBytes * l.planes)) {}

    const uchar* next() {
        for (uchar& out : row_) {
            while (left_ == 0) // some writers leave empty runs
                if (!readCode()) return nullptr;
            out = value_;
            --left_;
        }
        return row_.data();
    }

private:
    bool readCode() {
        if (at_ >= end_) return false;
        const uchar c = *at_++;
        // In run-coded files, a byte with both top bits set is a count in its low six bits,
        // followed by the value. For example, 0xC3 0x7F gives three bytes of 0x7F.
        if (!runs_ || (c & 0xC0) != 0xC0) {
            left_ = 1;
            value_ = c;
            return true;
        }
        // A count byte with no value after it ends the data.
        if (at_ >= end_) return false;
        left_ = c & 0x3F;
        value_ = *at_++;
        return true;
    }

    const uchar* at_;
    const uchar* end_;
    bool runs_;
    int left_ = 0;
    uchar value_ = 0;
    std::vector<uchar> row_;
};

void PutRow(const Layout& l, const uchar* row, QRgb* out) {
    const uchar* plane[4] = {};
    for (int p = 0; p < l.planes; ++p)
        plane[p] = row + p * l.planeBytes;
    for (qint64 x = 0; x < l.width; ++x) {
        if (l.planes == 1) {
            // Pixels are packed from the high bits down. At 4 bits, x = 3 gives shift 0, the low
            // nibble of byte 1; at 1 bit, x = 0 gives shift 7.
            const int perByte = 8 / l.bits, shift = (perByte - 1 - int(x % perByte)) * l.bits;
            out[x] = l.palette[size_t(row[x / perByte] >> shift & ((1 << l.bits) - 1))];
        } else if (l.bits == 1) {
            int index = 0;
            // Plane p supplies bit p of the 16-colour index.
            for (int p = 0; p < 4; ++p)
                index |= (plane[p][x / 8] >> (7 - x % 8) & 1) << p;
            out[x] = l.palette[size_t(index)];
        } else {
            out[x] = qRgba(plane[0][x], plane[1][x], plane[2][x], l.planes == 4 ? plane[3][x] : 255);
        }
    }
}

} // namespace

std::optional<SourcePicture> ReadPcx(const QByteArray& bytes) {
    Layout l;
    QString why;
    if (!ReadLayout(bytes, l, why)) return std::nullopt;
    if (!why.isEmpty()) return UnreadablePicture("PCX", why);
    QImage image(int(l.width), int(l.height),
                 l.planes == 4 && l.bits == 8 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return UnreadablePicture("PCX",
                                 QStringLiteral("not enough memory for %1 x %2").arg(l.width).arg(l.height));
    Rows rows(bytes, l);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = rows.next();
        // A picture whose data runs out before its last row is refused whole.
        if (!row) return UnreadablePicture("PCX", QStringLiteral("the pixels are cut short"));
        PutRow(l, row, reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    SourcePicture result;
    result.image = std::move(image);
    return result;
}
