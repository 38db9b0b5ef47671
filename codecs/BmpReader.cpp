/*
 * Decodes a BMP file held in memory into a 32-bit QImage without any intermediate buffer.
 * ReadLayout parses the file header and the info or core header into a Layout, settles the channel
 * masks and the palette, and checks that every byte the pixels need lies inside the file. ReadBmp
 * then allocates the picture and fills it through ReadRows for stored rows or ReadRuns for RLE4
 * and RLE8 data. Kinds ReadLayout declines give nullopt so another reader can try; every other
 * problem gives an unreadable picture with its reason.
 */
#include "codecs/BmpReader.h"

#include <QtEndian>

#include <array>
#include <bit>

namespace {

// Values as they appear in the header's compression field. Values 4 and 5 have no name here and
// fall to the `compression > BitFields` check in ReadLayout, which leaves them to another reader.
enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// One colour of a packed pixel, widened or narrowed to 8 bits.
struct Channel {
    // The bits of the pixel this channel occupies; zero when the file has no such channel.
    quint32 mask = 0;
    int shift = 0;
    quint32 top = 0; // the largest value the mask holds

    // shift counts the mask's trailing zeros and top is the mask moved down to bit 0, so 0x03E0
    // gives shift 5 and top 31.
    explicit Channel(quint32 m = 0) : mask(m), shift(m ? std::countr_zero(m) : 0), top(m >> shift) {}
    int level(quint32 pixel, int absent) const {
        // A channel with no mask gives `absent`: callers pass 0 for colours and 255 for alpha,
        // which makes pictures without an alpha mask opaque.
        if (!top) return absent;
        // Scales 0..top to 0..255 with rounding: 16 out of 31 gives (16 * 255 + 15) / 31 = 132.
        // The 64-bit product keeps a full 32-bit mask from overflowing when it is multiplied by
        // 255.
        return int((quint64((pixel & mask) >> shift) * 255 + top / 2) / top);
    }
};

struct Layout {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = Rgb;
    Channel red, green, blue, alpha;
    // Up to 256 entries, enough for any index of 8 bits or fewer.
    std::array<QRgb, 256> palette{}; // entries the file leaves out are black
    // Byte offset of the pixel data from the start of the file, read from the file header.
    qint64 pixelsAt = 0;
};

quint32 Le32(const uchar* at) {
    return qFromLittleEndian<quint32>(at);
}
quint16 Le16(const uchar* at) {
    return qFromLittleEndian<quint16>(at);
}

qint64 RowBytes(const Layout& l) {
    // Rows are padded to a whole number of 4-byte words: 3 pixels at 24 bits are 72 bits, and (72
    // + 31) / 32 * 4 gives 12 bytes.
    return (l.width * l.bits + 31) / 32 * 4;
}

// The fourth byte of a plain 32-bit pixel is unused by the format, yet many writers keep
// transparency there; a picture whose fourth bytes are all zero is opaque.
bool FourthBytesUsed(const uchar* pixels, const Layout& l) {
    // Treats the pixels as one unbroken array, which holds because a 32-bit row is already a whole
    // number of words. It is only called after the pixel data has been checked to lie inside the
    // file.
    const qint64 count = l.width * l.height;
    for (qint64 i = 0; i < count; ++i)
        if (pixels[i * 4 + 3]) return true;
    return false;
}

// Why the file cannot be read, empty when it can; `leaveToOthers` for the kinds this reader does not take.
QString ReadLayout(const QByteArray& bytes, Layout& l, bool& leaveToOthers) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    // 18 bytes are the 14-byte file header plus the 4-byte size field that opens the next header.
    if (size < 18) return QStringLiteral("the header is cut short");
    const quint32 headerSize = Le32(data + 14);
    // A 12-byte header is the OS/2 core header, whose width, height and bit count are 16-bit
    // fields at other offsets.
    const bool core = headerSize == 12;
    // Any header size that is not among the known ones is passed on rather than refused.
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124) {
        leaveToOthers = true;
        return {};
    }
    // The whole header must be present before any of its fields are read.
    if (size < 14 + qint64(headerSize)) return QStringLiteral("the header is cut short");
    const uchar* h = data + 14;
    l.pixelsAt = Le32(data + 10);
    if (core) {
        l.width = Le16(h + 4);
        l.height = Le16(h + 6);
        l.bits = Le16(h + 10);
    } else {
        // Read as signed 32-bit, so that a negative height can mark top-down rows.
        l.width = qint32(Le32(h + 4));
        l.height = qint32(Le32(h + 8));
        l.bits = Le16(h + 14);
        l.compression = Le32(h + 16);
    }
    l.topDown = l.height < 0;
    l.height = qAbs(l.height);
    // A 64-byte header is the OS/2 2.x one, in which compression 3 and 4 do not mean what they
    // mean in Windows headers.
    const bool os2Compression = headerSize == 64 && (l.compression == 3 || l.compression == 4);
    const bool knownBits =
        l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 16 || l.bits == 24 || l.bits == 32;
    if (os2Compression || !knownBits || (l.compression > BitFields && l.compression != AlphaBitFields)) {
        leaveToOthers = true;
        return {};
    }
    // Checked before any allocation. Both sides fit in 32 bits, so their product cannot overflow a
    // qint64.
    if (l.width <= 0 || l.height <= 0) return QStringLiteral("empty picture");
    if (l.width > PictureMaxSide || l.height > PictureMaxSide || l.width * l.height > PictureMaxPixels)
        return QStringLiteral("%1 x %2 is too large").arg(l.width).arg(l.height);
    const bool masked = l.compression == BitFields || l.compression == AlphaBitFields;
    // RLE8 needs 8 bits, RLE4 needs 4 bits, and masks need 16 or 32 bits a pixel.
    if ((l.compression == Rle8 && l.bits != 8) || (l.compression == Rle4 && l.bits != 4) ||
        (masked && l.bits != 16 && l.bits != 32))
        return QStringLiteral("compression %1 does not fit %2 bits a pixel").arg(l.compression).arg(l.bits);
    // Run-length data is only read bottom-up.
    if (l.topDown && (l.compression == Rle8 || l.compression == Rle4))
        return QStringLiteral("run-length rows cannot run top-down");

    // Masks follow a 40-byte header; longer headers hold them.
    qint64 afterHeader = 14 + qint64(headerSize);
    if (masked) {
        // Four masks when the compression names alpha or when the header is at least 56 bytes
        // long; otherwise only red, green and blue.
        const int count = l.compression == AlphaBitFields || headerSize >= 56 ? 4 : 3;
        // After a 40-byte header the masks follow it; longer headers carry them right after their
        // first 40 bytes, at file offset 54.
        const qint64 masksAt = headerSize == 40 ? afterHeader : 14 + 40;
        if (size < masksAt + 4 * count) return QStringLiteral("the colour masks are cut short");
        l.red = Channel(Le32(data + masksAt));
        l.green = Channel(Le32(data + masksAt + 4));
        l.blue = Channel(Le32(data + masksAt + 8));
        if (count == 4) l.alpha = Channel(Le32(data + masksAt + 12));
        // Only masks outside the header move the start of the palette and the expected start of
        // the pixels.
        if (headerSize == 40) afterHeader += 4 * count;
    } else if (l.bits == 16) {
        // 16-bit pixels without masks are 5-5-5 with the top bit unused.
        l.red = Channel(0x7C00);
        l.green = Channel(0x03E0);
        l.blue = Channel(0x001F);
    } else if (l.bits == 32) {
        // 32-bit pixels without masks carry no alpha unless FourthBytesUsed finds some.
        l.red = Channel(0xFF0000);
        l.green = Channel(0xFF00);
        l.blue = Channel(0xFF);
    }

    if (l.bits <= 8) {
        const int entrySize = core ? 3 : 4;
        // Colours-used field of the info header; 0 means the full 2^bits. Core headers have no
        // such field.
        const quint32 named = core ? 0 : Le32(h + 32);
        const qint64 room = l.pixelsAt >= afterHeader ? (l.pixelsAt - afterHeader) / entrySize : 0;
        // Entries are the smallest of the named count, 2^bits, and what fits before the pixels.
        // For example, an 8-bit file naming none with 64 bytes of room at 4 bytes an entry gets 16
        // colours; the rest stay black.
        const qint64 entries = qMin(qMin<qint64>(named ? named : 1 << l.bits, 1 << l.bits), room);
        if (size < afterHeader + entries * entrySize) return QStringLiteral("the palette is cut short");
        for (qint64 i = 0; i < entries; ++i) {
            const uchar* e = data + afterHeader + i * entrySize;
            l.palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
        }
    }
    // Checked after the palette because afterHeader now includes the masks.
    if (l.pixelsAt < afterHeader || l.pixelsAt > size)
        return QStringLiteral("the pixel offset is outside the file");
    // The last row may leave out its padding.
    const bool runs = l.compression == Rle8 || l.compression == Rle4;
    // The last row counts only up to its last used byte: width 3 at 24 bits and height 2 need 12 *
    // 1 + 9 = 21 bytes.
    if (!runs && size - l.pixelsAt < RowBytes(l) * (l.height - 1) + (l.width * l.bits + 7) / 8)
        return QStringLiteral("the pixels are cut short");
    // Skipped for masked files, whose alpha comes from the mask itself.
    if (l.bits == 32 && !masked && FourthBytesUsed(data + l.pixelsAt, l)) l.alpha = Channel(0xFF000000);
    return {};
}

int RowOf(const Layout& l, qint64 stored) {
    // Bottom-up files store the picture's last row first.
    return int(l.topDown ? stored : l.height - 1 - stored);
}

void PutRow(const Layout& l, const uchar* in, QRgb* out) {
    switch (l.bits) {
    case 1:
    case 4:
    case 8: {
        // The leftmost pixel of a byte sits in its high bits: at 4 bits, x = 0 uses shift 4 and x
        // = 1 uses shift 0.
        const int perByte = 8 / l.bits, mask = (1 << l.bits) - 1;
        for (qint64 x = 0; x < l.width; ++x) {
            const int shift = (perByte - 1 - int(x % perByte)) * l.bits;
            out[x] = l.palette[size_t(in[x / perByte] >> shift & mask)];
        }
        return;
    }
    case 24:
        for (qint64 x = 0; x < l.width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
        return;
    default:
        // Only 16 and 32 bits reach this branch; bytes per pixel are bits / 8.
        for (qint64 x = 0; x < l.width; ++x, in += l.bits / 8) {
            const quint32 p = l.bits == 16 ? Le16(in) : Le32(in);
            out[x] = qRgba(l.red.level(p, 0), l.green.level(p, 0), l.blue.level(p, 0), l.alpha.level(p, 255));
        }
    }
}

// The layout has checked that every row is in the file.
void ReadRows(const QByteArray& bytes, const Layout& l, QImage& image) {
    // Padded stride between stored rows; RowOf maps each stored row to its row in the picture.
    const qint64 stride = RowBytes(l);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + l.pixelsAt;
    for (qint64 r = 0; r < l.height; ++r)
        PutRow(l, data + r * stride, reinterpret_cast<QRgb*>(image.scanLine(RowOf(l, r))));
}

// Runs of one index, literal stretches, and escapes that end a row, the picture, or move ahead.
// Pixels a run places past the right edge are dropped; what the runs skip keeps the first colour.
QString ReadRuns(const QByteArray& bytes, const Layout& l, QImage& image) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 end = bytes.size();
    // at is the read position in the file, while x and row are the position in stored (bottom-up)
    // order.
    qint64 at = l.pixelsAt, x = 0, row = 0;
    const bool four = l.compression == Rle4;
    // Writes one index at the cursor and always advances it, so a run that goes past the edge is
    // simply clipped.
    auto put = [&](int index) {
        if (x < l.width && row < l.height)
            reinterpret_cast<QRgb*>(image.scanLine(RowOf(l, row)))[x] = l.palette[size_t(index)];
        ++x;
    };
    // Fills first so that rows ended early, skipped by a delta, or left by an early end of the
    // picture show palette entry 0.
    image.fill(l.palette[0]);
    while (row < l.height) {
        if (end - at < 2) return QStringLiteral("the runs end before the picture does");
        // A nonzero count is an encoded run of value. In RLE4, value holds two indices that
        // alternate, starting with its high four bits.
        const int count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            // End of line: the rest of the row keeps the fill.
            x = 0;
            ++row;
        } else if (value == 1) {
            // End of picture: the loop stops even if rows remain, and those rows keep the fill.
            break;
        } else if (value == 2) {
            // Delta: the next two bytes move the cursor right and down.
            if (end - at < 2) return QStringLiteral("the runs end before the picture does");
            x += data[at];
            row += data[at + 1];
            at += 2;
        } else {
            // Absolute mode: value indices follow, in value bytes for RLE8 or (value + 1) / 2
            // bytes for RLE4.
            const qint64 stored = four ? (value + 1) / 2 : value;
            if (end - at < stored) return QStringLiteral("the runs end before the picture does");
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? data[at + i / 2] & 15 : data[at + i / 2] >> 4) : data[at + i]);
            // For example, 3 stored bytes advance at by 4.
            at += stored + (stored & 1); // literal stretches keep to whole words
        }
    }
    return {};
}

SourcePicture Failure(const QString& why) {
    return UnreadablePicture("BMP", why);
}

} // namespace

std::optional<SourcePicture> ReadBmp(const QByteArray& bytes) {
    Layout l;
    bool leaveToOthers = false;
    // leaveToOthers comes with an empty reason, so it must be tested before the reason is.
    const QString why = ReadLayout(bytes, l, leaveToOthers);
    if (leaveToOthers) return std::nullopt;
    if (!why.isEmpty()) return Failure(why);
    const bool alpha = l.alpha.mask != 0;
    // ARGB32 only when an alpha mask was given or found; every other picture is RGB32.
    QImage image(int(l.width), int(l.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage is null when its pixels could not be allocated.
    if (image.isNull())
        return Failure(QStringLiteral("not enough memory for %1 x %2").arg(l.width).arg(l.height));
    if (l.compression == Rle8 || l.compression == Rle4) {
        if (const QString runsWhy = ReadRuns(bytes, l, image); !runsWhy.isEmpty()) return Failure(runsWhy);
    } else {
        ReadRows(bytes, l, image);
    }
    SourcePicture result;
    result.image = std::move(image);
    return result;
}
