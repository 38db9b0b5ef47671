/*
 * Implements the tool-bar operations as functions that build a new picture. Most of them first
 * widen the input to RGB32. The selection-aware ones compute the whole result and then let
 * MergeSelected keep the old pixels outside the mask. Each size function returns the size its
 * operation would produce, without building any pixels. Rotation chooses an exact quarter turn or
 * a free rotation through WholeQuarters.
 */
#include "editing/PictureOps.h"

#include "editing/ExactTurns.h"
#include "editing/FreeRotate.h"
#include "editing/Rgb32.h"
#include "pixels/RowBands.h"
#include "editing/Selection.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <optional>

namespace {
// The weights sum to 100, so white stays 255; pure red 255 gives 21 × 255 / 100 = 53.
inline uint GreyOf(QRgb p) {
    return (21u * qRed(p) + 71u * qGreen(p) + 8u * qBlue(p)) / 100u;
}

struct ChannelMeans {
    int r = 0, g = 0, b = 0;
};

// Whole-number means of the three channels over the whole picture.
ChannelMeans MeansOf(const QImage& rgb) {
    // Sums are 64-bit, because 255 times a picture of about 17 million pixels already passes 32
    // bits.
    quint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            r += qRed(row[x]);
            g += qGreen(row[x]);
            b += qBlue(row[x]);
        }
    }
    // Clamped to 1 so that an empty picture gives means of 0 rather than a division by zero.
    const quint64 n = qMax<quint64>(quint64(rgb.width()) * quint64(rgb.height()), 1);
    return {int(r / n), int(g / n), int(b / n)};
}

bool IsOneBit(const QImage& picture) {
    return picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
}
} // namespace

namespace {
// A turn by whole quarters turns exactly; any other angle turns freely. Quarters when whole.
std::optional<int> WholeQuarters(double turn) {
    const double quarters = turn / 90.0;
    // Exact test: 180 gives 2 and -90 gives -1, but 45 gives 0.5 and turns freely.
    if (quarters != std::round(quarters)) return std::nullopt;
    return int(std::round(quarters));
}
} // namespace

QImage RotatePicture(const QImage& picture, double degrees, QColor fill) {
    // fmod keeps the sign: 450 becomes 90, -450 becomes -90, and 360 becomes 0, which TurnQuarters
    // answers with the picture.
    const double turn = std::fmod(degrees, 360.0);
    if (const std::optional<int> quarters = WholeQuarters(turn)) return TurnQuarters(picture, *quarters);
    return FreeRotate(picture, turn, fill.rgb());
}

QSize RotatedSize(QSize picture, double degrees) {
    const double turn = std::fmod(degrees, 360.0);
    if (const std::optional<int> quarters = WholeQuarters(turn))
        return *quarters % 2 ? picture.transposed() : picture;
    return FreeRotatedSize(picture, turn);
}

QImage FlipHorizontal(const QImage& picture) {
    return Flip(picture, Qt::Horizontal);
}

QImage FlipVertical(const QImage& picture) {
    return Flip(picture, Qt::Vertical);
}

QImage ToGrey(const QImage& picture, const QImage& mask) {
    // A 1-bit picture already has only grey values.
    if (IsOneBit(picture)) return picture;
    const QImage src = Rgb32(picture);
    return MergeSelected(src, MapPixels(src, [](QRgb p) {
                             const uint g = GreyOf(p);
                             return qRgb(g, g, g);
                         }),
                         mask);
}

int BlackWhiteThreshold(const QImage& picture) {
    const ChannelMeans m = MeansOf(Rgb32(picture));
    // The same weights as GreyOf, applied to the whole-number means with integer division.
    return (21 * m.r + 71 * m.g + 8 * m.b) / 100;
}

QImage ToBlackWhite(const QImage& picture, int threshold) {
    const QImage src = Rgb32(picture);
    // Any negative threshold, not just -1, picks the automatic one.
    const uint t = uint(threshold < 0 ? BlackWhiteThreshold(src) : threshold);
    QImage out(src.size(), QImage::Format_Mono);
    if (out.isNull()) return out;
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const int width = src.width();
    uchar* outBits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    ForRowBands(src.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            uchar* bits = outBits + y * stride;
            // Bits are only ORed in below, so each row is cleared first, its padding included.
            std::fill(bits, bits + stride, 0);
            // Format_Mono puts the first pixel in the high bit: x = 10 lands in byte 1 under mask
            // 0x20.
            for (int x = 0; x < width; ++x)
                if (GreyOf(row[x]) >= t) bits[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    });
    return out;
}

QImage Contrast(const QImage& picture, int amount, const QImage& mask) {
    const QImage src = Rgb32(picture);
    const ChannelMeans m = MeansOf(src);
    // amount 5 gives f = 1.5, so with mean 100 the value 180 becomes 220; amount -10 gives f = 0
    // and flattens each channel to its mean.
    const double f = 1.0 + amount / 10.0;
    // One 256-entry table per channel, built once, so each pixel costs three lookups.
    std::array<std::array<uchar, 256>, 3> lut;
    const int means[3] = {m.r, m.g, m.b};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            lut[c][v] = uchar(qBound(0L, std::lround(means[c] + (v - means[c]) * f), 255L));
    return MergeSelected(
        src, MapPixels(src, [&](QRgb p) { return qRgb(lut[0][qRed(p)], lut[1][qGreen(p)], lut[2][qBlue(p)]); }),
        mask);
}

QSize BorderedSize(QSize picture, int width) {
    // A negative width counts as no border.
    width = qMax(width, 0);
    return QSize(picture.width() + 2 * width, picture.height() + 2 * width);
}

QImage AddBorder(const QImage& picture, int width, QColor colour) {
    width = qMax(width, 0);
    QImage out(BorderedSize(picture.size(), width), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(colour.rgb());
    QPainter painter(&out);
    // Source mode copies the picture's pixels as they are, instead of blending them over the
    // filled margin.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(width, width, Rgb32(picture));
    return out;
}

QImage CropPicture(const QImage& picture, const QRect& rect) {
    const QRect kept = rect.intersected(picture.rect());
    // A rectangle wholly outside the picture leaves nothing, and the result is then null.
    return kept.isEmpty() ? QImage() : picture.copy(kept);
}

QImage PasteInto(const QImage& picture, const QImage& pasted, const QImage& mask, const QRect& bounds) {
    if (mask.isNull()) return Rgb32(pasted);
    const QImage src = Rgb32(picture);
    // The pasted picture is drawn into a copy, so that src stays untouched as the "before" picture
    // for the merge.
    QImage laid = src.copy();
    if (laid.isNull()) return laid;
    {
        QPainter painter(&laid);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bounds, pasted);
    }
    return MergeSelected(src, std::move(laid), mask);
}

QSize PastedSize(QSize picture, QSize pasted, const QImage& mask) {
    return mask.isNull() ? pasted : picture;
}

QImage MergeLayer(const QImage& picture, const QImage& layer, const QRect& where) {
    // The layer is painted over with normal blending, so its transparent pixels leave the picture
    // showing.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    if (out.isNull()) return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(where, layer);
    return out;
}
