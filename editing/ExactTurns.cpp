#include "editing/ExactTurns.h"

#include "pixels/LargePicture.h"
#include "pixels/RowBands.h"

#include <QTransform>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Result rows and columns of a block: its source and result lines stay in the first-level cache
// while the block is turned.
constexpr int Block = 32;

QImage Target(const QImage& picture, QSize size, QImage spare) {
    QImage out =
        CanWriteInto(spare, size, picture.format()) ? std::move(spare) : NewPicture(size, picture.format());
    if (out.isNull()) return out;
    const bool turned = size != picture.size();
    out.setDotsPerMeterX(turned ? picture.dotsPerMeterY() : picture.dotsPerMeterX());
    out.setDotsPerMeterY(turned ? picture.dotsPerMeterX() : picture.dotsPerMeterY());
    return out;
}

// A quarter turn of 32-bit pixels. Result pixel (x, y) comes from source pixel
// (w-1-y, x) counter-clockwise and (y, h-1-x) clockwise, w and h being the source's sides.
class QuarterTurn {
public:
    QuarterTurn(const QImage& src, QImage& out, bool counterClockwise)
        : src_(reinterpret_cast<const quint32*>(src.constBits())), srcStride_(src.bytesPerLine() / 4),
          out_(reinterpret_cast<quint32*>(out.bits())), outStride_(out.bytesPerLine() / 4),
          width_(out.width()) {
        // Result column x walks down the source counter-clockwise, up it clockwise; result row y
        // walks the source's columns the other way round.
        if (counterClockwise) {
            origin_ = src_ + (src.width() - 1);
            alongX_ = srcStride_;
            alongY_ = -1;
        } else {
            origin_ = src_ + qsizetype(src.height() - 1) * srcStride_;
            alongX_ = -srcStride_;
            alongY_ = 1;
        }
    }

    void Rows(int first, int end) const {
        for (int y0 = first; y0 < end; y0 += Block)
            for (int x0 = 0; x0 < width_; x0 += Block)
                TurnBlock(y0, std::min(y0 + Block, end), x0, std::min(x0 + Block, width_));
#ifdef __SSE2__
        _mm_sfence(); // the streamed stores are seen by the thread that waits for this band
#endif
    }

private:
    const quint32* From(int x, int y) const {
        return origin_ + x * alongX_ + y * alongY_;
    }
    quint32* To(int x, int y) const {
        return out_ + y * outStride_ + x;
    }

    void TurnPixels(int y0, int y1, int x0, int x1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                *To(x, y) = *From(x, y);
    }

#ifdef __SSE2__
    // Four by four pixels through the vector registers; the result is written past the caches, as
    // the next block does not read it.
    void Turn4x4(int x, int y) const {
        const quint32* s = From(x, y);
        const auto load = [&](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * alongX_));
        };
        // Register j holds result column x + j; transposed, register i holds result row y +- i.
        const __m128i a = load(0), b = load(1), c = load(2), d = load(3);
        const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
        const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
        const __m128i rows[4] = {_mm_unpacklo_epi64(ab0, cd0), _mm_unpackhi_epi64(ab0, cd0),
                                 _mm_unpacklo_epi64(ab1, cd1), _mm_unpackhi_epi64(ab1, cd1)};
        for (int i = 0; i < 4; ++i) {
            auto* to = reinterpret_cast<__m128i*>(To(x, y + i * alongY_));
            if (aligned_)
                _mm_stream_si128(to, rows[i]);
            else
                _mm_storeu_si128(to, rows[i]);
        }
    }
#endif

    void TurnBlock(int y0, int y1, int x0, int x1) const {
#ifdef __SSE2__
        const int y4 = y0 + (y1 - y0) / 4 * 4;
        const int x4 = x0 + (x1 - x0) / 4 * 4;
        // Counter-clockwise the four source columns a register holds run up the result rows.
        const int rowOfLane0 = alongY_ > 0 ? 0 : 3;
        for (int y = y0; y < y4; y += 4)
            for (int x = x0; x < x4; x += 4)
                Turn4x4(x, y + rowOfLane0);
        TurnPixels(y0, y4, x4, x1);
        TurnPixels(y4, y1, x0, x1);
#else
        TurnPixels(y0, y1, x0, x1);
#endif
    }

    const quint32* src_;
    qsizetype srcStride_;
    quint32* out_;
    qsizetype outStride_;
    int width_;
    const quint32* origin_ = nullptr;
    qsizetype alongX_ = 0, alongY_ = 0;
#ifdef __SSE2__
    bool aligned_ = (quintptr(out_) | quintptr(outStride_ * 4)) % 16 == 0;
#endif
};

// Result row y is source row y, or h-1-y when the rows are reversed; mirrored when `mirror`.
void CopyRows(const QImage& src, QImage& out, bool mirror, bool reverseRows) {
    const int width = src.width();
    const int height = src.height();
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    ForRowBands(height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* in =
                reinterpret_cast<const quint32*>(src.constScanLine(reverseRows ? height - 1 - y : y));
            auto* row = reinterpret_cast<quint32*>(outBits + y * outStride);
            if (mirror)
                std::reverse_copy(in, in + width, row);
            else
                std::memcpy(row, in, size_t(width) * 4);
        }
    });
}
} // namespace

bool CanWriteInto(const QImage& spare, QSize size, QImage::Format format) {
    return spare.isDetached() && spare.size() == size && spare.format() == format;
}

QImage TurnQuarters(const QImage& picture, int quarters, QImage spare) {
    const int q = (quarters % 4 + 4) % 4;
    if (q == 0 || picture.isNull()) return picture;
    // Other depths (1-bit pictures) are rare and small enough for Qt's own turn.
    if (picture.depth() != 32) return picture.transformed(QTransform().rotate(-90.0 * q));
    if (q == 2) {
        QImage out = Target(picture, picture.size(), std::move(spare));
        if (!out.isNull()) CopyRows(picture, out, true, true);
        return out;
    }
    QImage out = Target(picture, picture.size().transposed(), std::move(spare));
    if (out.isNull()) return out;
    const QuarterTurn turn(picture, out, q == 1);
    ForRowBands(out.height(), [&](int first, int end) { turn.Rows(first, end); });
    return out;
}

QImage Flip(const QImage& picture, Qt::Orientation orientation, QImage spare) {
    if (picture.isNull()) return picture;
    const bool mirror = orientation == Qt::Horizontal;
    if (picture.depth() != 32) return picture.mirrored(mirror, !mirror);
    QImage out = Target(picture, picture.size(), std::move(spare));
    if (!out.isNull()) CopyRows(picture, out, mirror, !mirror);
    return out;
}
