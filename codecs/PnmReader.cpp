/*
 * Reads the six PNM kinds, plain and raw bitmaps, greymaps and pixmaps, into an RGB32 picture.
 * ReadHeader parses the magic, size and maximum value through Source, a cursor that stops at the
 * end of the bytes. ReadPnm then checks that enough bytes remain for the smallest encoding of the
 * pixels before allocating. It reads one row at a time into a sample buffer, which a level table
 * maps to 8 bits. Samples and bits are reported from the kind and maximum, and a pixmap whose
 * pixels are all grey counts as one sample.
 */
#include "codecs/PnmReader.h"

#include <vector>

namespace {

struct Header {
    char kind = 0; // '1' to '6'
    quint32 width = 0;
    quint32 height = 0;
    // Stays 1 for bitmaps, whose headers give no maximum, so their level table has two entries.
    quint32 maxValue = 1;
    bool bitmap() const { return kind == '1' || kind == '4'; }
    bool pixmap() const { return kind == '3' || kind == '6'; }
    // Kinds 1 to 3 write samples as decimal text, 4 to 6 as binary.
    bool plain() const { return kind <= '3'; }
    int channels() const { return pixmap() ? 3 : 1; }
};

// Reads the header's fields and the samples of every row, never past the end of the bytes.
class Source {
public:
    // Keeps a reference, so the bytes must outlive the Source.
    explicit Source(const QByteArray& bytes) : bytes_(bytes) {}

    qsizetype left() const { return bytes_.size() - at_; }
    bool atEnd() const { return at_ >= bytes_.size(); }

    // White space and comments, which may stand between any two fields.
    void skipSpace() {
        while (!atEnd()) {
            const char c = bytes_[at_];
            if (c == '#') {
                // A comment runs to the end of its line; the line break is then taken as white
                // space.
                while (!atEnd() && bytes_[at_] != '\n' && bytes_[at_] != '\r')
                    ++at_;
            } else if (IsSpace(c)) {
                ++at_;
            } else {
                return;
            }
        }
    }

    // A decimal number of at most `limit`; false when there is none or it is larger.
    bool number(quint32 limit, quint32& value) {
        skipSpace();
        const qsizetype start = at_;
        quint64 read = 0;
        for (; !atEnd() && bytes_[at_] >= '0' && bytes_[at_] <= '9'; ++at_) {
            read = read * 10 + quint64(bytes_[at_] - '0');
            // Checked after each digit, so `read` stays under limit × 10 + 10 and cannot overflow:
            // with limit 65535, "65536" fails on its last digit.
            if (read > limit) return false;
        }
        value = quint32(read);
        // With no digit at all the result is false, though `value` is set to 0.
        return at_ > start;
    }

    // Plain bitmaps need no space between their digits.
    bool bit(quint32& value) {
        skipSpace();
        // One character only, so "0110" yields four bits.
        if (atEnd() || (bytes_[at_] != '0' && bytes_[at_] != '1')) return false;
        value = quint32(bytes_[at_++] - '0');
        return true;
    }

    // The one white-space character that ends the header of a raw file.
    bool endOfHeader() { return !atEnd() && IsSpace(bytes_[at_++]); }

    const uchar* take(qsizetype count) {
        // A short read takes nothing and leaves the position where it was.
        if (left() < count) return nullptr;
        const auto* start = reinterpret_cast<const uchar*>(bytes_.constData() + at_);
        at_ += count;
        return start;
    }

private:
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    const QByteArray& bytes_;
    qsizetype at_ = 0;
};

QString ReadHeader(Source& in, Header& h) {
    const uchar* magic = in.take(2);
    if (!magic || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
        return QStringLiteral("not a PNM file");
    h.kind = char(magic[1]);
    // Sizes are first bounded by 2^30 so the parse stops early; the real limits follow.
    constexpr quint32 AnySide = 1u << 30;
    if (!in.number(AnySide, h.width) || !in.number(AnySide, h.height))
        return QStringLiteral("the header has no valid size");
    if (h.width == 0 || h.height == 0) return QStringLiteral("empty picture");
    if (h.width > quint32(PictureMaxSide) || h.height > quint32(PictureMaxSide) ||
        qint64(h.width) * h.height > PictureMaxPixels)
        return QStringLiteral("%1 x %2 is too large").arg(h.width).arg(h.height);
    if (!h.bitmap() && (!in.number(65535, h.maxValue) || h.maxValue == 0))
        return QStringLiteral("the maximum value is not a number from 1 to 65535");
    // Exactly one white-space character ends a raw header, so binary samples that look like spaces
    // are not skipped.
    if (!h.plain() && !in.endOfHeader()) return QStringLiteral("the header does not end with a space");
    return {};
}

// The fewest bytes the pixels can take, known before the picture is allocated.
qint64 LeastPixelBytes(const Header& h) {
    // Computed in 64 bits; width and height are at most PictureMaxSide by now.
    const qint64 samples = qint64(h.width) * h.height * h.channels();
    if (h.kind == '1') return samples;
    // A 3 × 2 plain greymap has 6 samples, so at least 11 bytes.
    if (h.plain()) return samples * 2 - 1; // digits with a space between them
    // Raw bitmap rows are padded to whole bytes: width 10 takes 2 bytes a row.
    if (h.kind == '4') return (qint64(h.width) + 7) / 8 * h.height;
    return samples * (h.maxValue > 255 ? 2 : 1);
}

QString ReadPlainRow(Source& in, const Header& h, std::vector<quint32>& row) {
    for (quint32& sample : row) {
        // number() enforces the maximum, so each plain sample is a valid index into the level
        // table.
        if (h.kind == '1' ? in.bit(sample) : in.number(h.maxValue, sample)) continue;
        // After a failed field, skipping space tells a file that ends early from a bad sample.
        in.skipSpace();
        if (in.atEnd()) return QStringLiteral("the file ends before the pixels do");
        return QStringLiteral("a sample is not a number from 0 to %1").arg(h.maxValue);
    }
    return {};
}

QString ReadRawRow(Source& in, const Header& h, std::vector<quint32>& row) {
    const qsizetype width = qsizetype(row.size());
    const int sampleBytes = h.maxValue > 255 ? 2 : 1;
    const qsizetype rowBytes = h.kind == '4' ? (width + 7) / 8 : width * sampleBytes;
    const uchar* data = in.take(rowBytes);
    if (!data) return QStringLiteral("the file ends before the pixels do");
    for (qsizetype i = 0; i < width; ++i) {
        if (h.kind == '4') {
            // Bits run from the most significant, 8 pixels a byte.
            row[size_t(i)] = data[i / 8] >> (7 - i % 8) & 1;
            continue;
        }
        // Two-byte samples are big-endian.
        const quint32 sample = sampleBytes == 2 ? quint32(data[2 * i] << 8 | data[2 * i + 1]) : data[i];
        // Keeps every raw sample a valid index into the level table.
        if (sample > h.maxValue)
            return QStringLiteral("sample %1 is more than the maximum %2").arg(sample).arg(h.maxValue);
        row[size_t(i)] = sample;
    }
    return {};
}

// Bitmaps store ink: 1 is black.
std::vector<uchar> EightBitLevels(const Header& h) {
    std::vector<uchar> levels(size_t(h.maxValue) + 1);
    for (quint32 v = 0; v <= h.maxValue; ++v)
        levels[v] = uchar((v * 255 + h.maxValue / 2) / h.maxValue);
    // So 0 becomes white (255) and 1 black (0).
    if (h.bitmap()) std::swap(levels[0], levels[1]);
    return levels;
}

SourcePicture Failure(const QString& why) {
    return UnreadablePicture("PNM", why);
}

} // namespace

SourcePicture ReadPnm(const QByteArray& bytes) {
    Source in(bytes);
    Header h;
    if (const QString why = ReadHeader(in, h); !why.isEmpty()) return Failure(why);
    // Tested before the picture is allocated, so a short file declaring a large size fails without
    // that allocation.
    if (in.left() < LeastPixelBytes(h)) return Failure(QStringLiteral("the file ends before the pixels do"));

    QImage image(int(h.width), int(h.height), QImage::Format_RGB32);
    if (image.isNull())
        return Failure(QStringLiteral("not enough memory for %1 x %2").arg(h.width).arg(h.height));
    const std::vector<uchar> levels = EightBitLevels(h);
    // One row's samples, reused for every row.
    std::vector<quint32> row(size_t(h.width) * size_t(h.channels()));
    bool grey = true;
    for (int y = 0; y < image.height(); ++y) {
        const QString why = h.plain() ? ReadPlainRow(in, h, row) : ReadRawRow(in, h, row);
        if (!why.isEmpty()) return Failure(why);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32* s = row.data() + size_t(x) * size_t(h.channels());
            if (h.pixmap()) {
                // Stays true only while every pixmap pixel has three equal samples.
                grey = grey && s[0] == s[1] && s[1] == s[2];
                line[x] = qRgb(levels[s[0]], levels[s[1]], levels[s[2]]);
            } else {
                line[x] = qRgb(levels[s[0]], levels[s[0]], levels[s[0]]);
            }
        }
    }

    SourcePicture result;
    result.image = std::move(image);
    result.samplesPerPixel = h.pixmap() && !grey ? 3 : 1;
    // A maximum of 15 gives 8 bits, 1000 gives 16, and 1 gives 1 like a bitmap.
    result.bitsPerSample = h.bitmap() || h.maxValue == 1 ? 1 : h.maxValue > 255 ? 16 : 8;
    return result;
}
