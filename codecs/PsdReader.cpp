/*
 * Decodes the merged picture of a Photoshop document from bytes in memory. One Cursor walks the
 * file from front to back and is shared by every step, so the order is fixed: ReadHeader,
 * SkipToPixels, the compression field, the PackBits row lengths when present, and then each
 * channel's rows in turn. Each channel is written into one byte of an RGBA8888 picture that starts
 * filled with white. CMYK is turned into RGB as soon as its black channel is in, and the result is
 * converted to the 32-bit formats that SourcePicture expects.
 */
#include "codecs/PsdReader.h"

#include <QtEndian>

#include <cstring>

namespace {

// The numbers are the header's colour mode values. ReadHeader accepts only these four, so a Header
// never holds any other mode.
enum class Mode : quint16 { Grey = 1, Rgb = 3, Cmyk = 4, Duotone = 8 };

// Reads big-endian fields in order; past the end it reads zeros and remembers that it ran out.
class Cursor {
public:
    explicit Cursor(const QByteArray& bytes) : bytes_(bytes) {}
    // The count >= 0 test makes a negative count fail instead of moving the position backwards.
    bool has(qint64 count) const { return count >= 0 && at_ + count <= bytes_.size(); }
    quint64 number(int size) {
        quint64 value = 0;
        // A failed read leaves the position where it was, so short_ is the only trace of it.
        // Callers check ranShort after a batch of reads.
        if (!has(size)) {
            short_ = true;
            return 0;
        }
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(bytes_[at_ + i]);
        at_ += size;
        return value;
    }
    const uchar* take(qint64 count) {
        if (!has(count)) {
            short_ = true;
            return nullptr;
        }
        const auto* start = reinterpret_cast<const uchar*>(bytes_.constData()) + at_;
        at_ += count;
        return start;
    }
    // The count is capped at one past the file size before it becomes signed. A huge length
    // therefore still fails has() and sets the short flag, instead of wrapping to a negative
    // count.
    void skip(quint64 count) { take(qint64(qMin<quint64>(count, quint64(bytes_.size()) + 1))); }
    qsizetype position() const { return at_; }
    bool ranShort() const { return short_; }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool short_ = false;
};

struct Header {
    bool large = false; // the large document layout: wider length fields
    int channels = 0;
    qint64 height = 0;
    qint64 width = 0;
    int depth = 0;
    Mode mode = Mode::Grey;
};

int ColourChannels(Mode mode) {
    switch (mode) {
    case Mode::Rgb:
        return 3;
    case Mode::Cmyk:
        return 4;
    default:
        return 1;
    }
}

QString ReadHeader(Cursor& in, Header& h) {
    const uchar* signature = in.take(4);
    if (!signature || std::memcmp(signature, "8BPS", 4) != 0) return QStringLiteral("not a Photoshop document");
    const quint64 version = in.number(2);
    if (version != 1 && version != 2) return QStringLiteral("unknown Photoshop version %1").arg(version);
    h.large = version == 2;
    // This reader does not use the six bytes between the version and the channel count.
    in.skip(6);
    h.channels = int(in.number(2));
    h.height = qint64(in.number(4));
    h.width = qint64(in.number(4));
    h.depth = int(in.number(2));
    const quint64 mode = in.number(2);
    // This is checked before the values are judged, so a truncated header is reported as cut short
    // and not as an empty picture or an unknown mode.
    if (in.ranShort()) return QStringLiteral("the header is cut short");
    if (mode != 1 && mode != 3 && mode != 4 && mode != 8)
        return QStringLiteral("colour mode %1 is not supported").arg(mode);
    h.mode = Mode(mode);
    if (h.depth != 8 && h.depth != 16) return QStringLiteral("%1 bits per channel are not supported").arg(h.depth);
    // Extra channels beyond the colour ones are allowed, up to 56 in all. For example, an RGB file
    // needs at least 3.
    if (h.channels < ColourChannels(h.mode) || h.channels > 56)
        return QStringLiteral("%1 channels do not fit the colour mode").arg(h.channels);
    if (h.width <= 0 || h.height <= 0) return QStringLiteral("empty picture");
    // Both sides come from 32-bit fields into qint64, so their product cannot overflow.
    if (h.width > PictureMaxSide || h.height > PictureMaxSide || h.width * h.height > PictureMaxPixels)
        return QStringLiteral("%1 x %2 is too large").arg(h.width).arg(h.height);
    return {};
}

// Skips the colour table, the resources and the layers. The merged picture has a transparency
// channel after its colours only when the layer count is negative.
bool SkipToPixels(Cursor& in, const Header& h) {
    in.skip(in.number(4)); // colour mode data
    in.skip(in.number(4)); // image resources
    const int lengthSize = h.large ? 8 : 4;
    const quint64 layersAndMasks = in.number(lengthSize);
    // Capping the length at 2^40 keeps the addition within qsizetype. A larger claim just runs the
    // cursor short when it is skipped.
    const qsizetype end = in.position() + qsizetype(qMin<quint64>(layersAndMasks, 1ull << 40));
    bool mergedAlpha = false;
    // The layer information needs its own length field and then a 16-bit layer count. With 4-byte
    // lengths the section must hold at least 6 bytes, and a layer information length below 2
    // leaves the count unread.
    if (layersAndMasks >= quint64(lengthSize) + 2 && in.number(lengthSize) >= 2)
        mergedAlpha = qint16(in.number(2)) < 0;
    // This moves to the end of the section however much was read inside it.
    in.skip(quint64(qMax<qsizetype>(end - in.position(), 0)));
    return mergedAlpha;
}

// PackBits: a count byte n gives n + 1 literal bytes (n >= 0) or the next byte 1 - n times.
bool UnpackBits(const uchar* in, qint64 inLength, uchar* out, qint64 outLength) {
    qint64 i = 0, o = 0;
    while (o < outLength && i < inLength) {
        const int n = qint8(in[i++]);
        // For example, count byte 2 copies the next 3 bytes. Count byte 0xFE, read as -2, repeats
        // the following byte 3 times. A count of -128 copies nothing and is passed over.
        if (n >= 0) {
            if (i + n + 1 > inLength || o + n + 1 > outLength) return false;
            std::memcpy(out + o, in + i, size_t(n + 1));
            i += n + 1;
            o += n + 1;
        } else if (n != -128) {
            if (i >= inLength || o + 1 - n > outLength) return false;
            std::memset(out + o, in[i++], size_t(1 - n));
            o += 1 - n;
        }
    }
    // A row is good only when it comes out exactly outLength bytes long. Input left over after
    // that is ignored.
    return o == outLength;
}

// RGBA8888 keeps its bytes in R, G, B, A order on every machine; CMYK is gathered in the same four
// bytes and turned into RGB once its black channel is in, before any transparency arrives.
constexpr int AlphaByte = 3;

// byte picks red, green, blue or alpha within each 4-byte pixel. A 16-bit sample steps two bytes
// and is stored big-endian, so the bytes 0x12 0x34 become 0x12.
void PutChannel(QImage& image, int byte, const uchar* row, int y, int bytesPerSample) {
    uchar* line = image.scanLine(y);
    for (qint64 x = 0; x < image.width(); ++x)
        line[x * 4 + byte] = row[x * bytesPerSample]; // the high byte of a 16-bit sample
}

// Grey and duotone write their one sample to red, green and blue. Alpha keeps the 255 from the
// white fill unless a transparency channel follows.
void PutGrey(QImage& image, const uchar* row, int y, int bytesPerSample) {
    for (int byte = 0; byte < 3; ++byte)
        PutChannel(image, byte, row, y, bytesPerSample);
}

// Photoshop keeps ink inverted: 255 is no ink.
void InkToRgb(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            // Each colour byte is scaled by the black byte and rounded to nearest. For example,
            // cyan 255 with black 128 gives (255*128+127)/255 = 128.
            const int k = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = uchar((p[c] * k + 127) / 255);
            // Alpha goes from black back to opaque, so a transparency channel read afterwards
            // writes over a byte that no longer holds black.
            p[3] = 255;
        }
    }
}

SourcePicture Failure(const QString& why) {
    return UnreadablePicture("Photoshop", why);
}

} // namespace

SourcePicture ReadPsd(const QByteArray& bytes) {
    Cursor in(bytes);
    Header h;
    if (const QString why = ReadHeader(in, h); !why.isEmpty()) return Failure(why);
    // Transparency is used only when the layer count was negative and a channel beyond the colours
    // exists to hold it. Channels after that one are never read.
    const bool alpha = SkipToPixels(in, h) && h.channels > ColourChannels(h.mode);
    const quint64 compression = in.number(2);
    if (in.ranShort()) return Failure(QStringLiteral("the file ends before the picture"));
    // 0 means raw rows and 1 means PackBits.
    if (compression > 1) return Failure(QStringLiteral("compression %1 is not supported").arg(compression));

    const int bytesPerSample = h.depth / 8;
    const qint64 rowBytes = h.width * bytesPerSample;
    const int colours = ColourChannels(h.mode);
    const int used = colours + (alpha ? 1 : 0);
    // PackBits keeps the length of every row of every channel in front of the data.
    const int countSize = h.large ? 4 : 2;
    // The table has entries for every channel in the file, not just the ones used.
    const uchar* counts = compression == 1 ? in.take(qint64(h.channels) * h.height * countSize) : nullptr;
    if (compression == 1 && !counts) return Failure(QStringLiteral("the row lengths are cut short"));

    QImage image(int(h.width), int(h.height), QImage::Format_RGBA8888);
    if (image.isNull()) return Failure(QStringLiteral("not enough memory"));
    // The white fill gives every alpha byte 255 before any channel is read. Both the grey path and
    // the opaque result rely on this.
    image.fill(Qt::white);
    // One buffer is reused for every packed row. PutChannel copies out of it before the next row
    // overwrites it.
    QByteArray unpacked(rowBytes, Qt::Uninitialized);
    for (int channel = 0; channel < used; ++channel) {
        for (int y = 0; y < h.height; ++y) {
            const uchar* row = nullptr;
            if (compression == 0) {
                row = in.take(rowBytes);
            } else {
                // Entries run channel by channel and row by row, and the packed rows follow in the
                // same order. Reading them from the cursor in sequence therefore finds each row.
                const uchar* count = counts + (qint64(channel) * h.height + y) * countSize;
                const qint64 packed = countSize == 2 ? qFromBigEndian<quint16>(count) : qFromBigEndian<quint32>(count);
                const uchar* data = in.take(packed);
                auto* out = reinterpret_cast<uchar*>(unpacked.data());
                // A row that is cut off or malformed leaves row null.
                if (data && UnpackBits(data, packed, out, rowBytes)) row = out;
            }
            if (!row) return Failure(QStringLiteral("channel %1 is damaged or cut short").arg(channel));
            if (colours == 1 && channel == 0)
                PutGrey(image, row, y, bytesPerSample);
            else
                PutChannel(image, channel < colours ? channel : AlphaByte, row, y, bytesPerSample);
        }
        // Converting right after the black channel keeps a later transparency channel from being
        // mixed into the black byte.
        if (h.mode == Mode::Cmyk && channel == 3) InkToRgb(image);
    }
    image.convertTo(QImage::Format_ARGB32);
    // Without transparency every alpha byte is still 255, so the bytes only need relabelling as
    // RGB32.
    if (!alpha) image.reinterpretAsFormat(QImage::Format_RGB32);

    SourcePicture result;
    result.image = std::move(image);
    // This is the header's full channel count, extra channels included.
    result.samplesPerPixel = h.channels;
    result.bitsPerSample = h.depth;
    return result;
}
