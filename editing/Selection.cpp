/*
 * Applies a soft selection mask. MergeSelected keeps `after` where the mask is 255, restores
 * `before` where it is 0, and blends the two between, working on row bands in place in `after`.
 * SelectionBounds scans the mask's rows for their first and last selected pixels.
 */
#include "editing/Selection.h"

#include "pixels/RowBands.h"

namespace {
// Two 8-bit channels packed as 0x00XX00YY, each divided by 255 with rounding.
inline uint DivideBy255(uint packed) {
    // Two-lane rounding division by 255: 255 × 255 = 65025, plus 128 is 65153, whose high byte is
    // 254; 65153 + 254 = 65407, and 65407 >> 8 = 255.
    packed += 0x800080;
    return ((packed + ((packed >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
}

// (a * (255 - m) + b * m) / 255, two channels at a time.
inline QRgb Blend(QRgb a, QRgb b, uint m) {
    const uint n = 255 - m;
    // Each product is at most 255 × 255, which fits a 16-bit lane, so two channels share one
    // 32-bit sum.
    const uint rb = DivideBy255((a & 0xff00ff) * n + (b & 0xff00ff) * m);
    const uint ag = DivideBy255(((a >> 8) & 0xff00ff) * n + ((b >> 8) & 0xff00ff) * m);
    return rb | (ag << 8);
}
} // namespace

QImage MergeSelected(const QImage& before, QImage after, const QImage& mask) {
    if (mask.isNull()) return after;
    QImage out = std::move(after);
    const int width = out.width();
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    ForRowBands(out.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* old = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const uchar* m = mask.constScanLine(y);
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < width; ++x) {
                // 255 keeps `after` as it is; 0 takes the old pixel without blending.
                if (m[x] == 255) continue;
                row[x] = m[x] == 0 ? old[x] : Blend(old[x], row[x], m[x]);
            }
        }
    });
    return out;
}

QRect SelectionBounds(const QImage& mask) {
    int left = mask.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        int first = 0;
        while (first < mask.width() && m[first] == 0)
            ++first;
        if (first == mask.width()) continue;
        int last = mask.width() - 1;
        // This loop stops by `first` at the latest, since that pixel is nonzero.
        while (m[last] == 0)
            --last;
        left = qMin(left, first);
        right = qMax(right, last);
        if (top < 0) top = y;
        bottom = y;
    }
    // The corner-point constructor makes right and bottom inclusive.
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
