/*
 * Builds the magic wand mask with a scanline flood fill over an RGB32 copy of the picture. Each
 * channel of a pixel is compared with the seed pixel's colour.
 */
#include "pictureview/MagicWand.h"

#include <cstdlib>
#include <vector>

namespace {
// Alpha is ignored, and a tolerance of 0 means an exact RGB match.
bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
} // namespace

QImage MagicWandMask(const QImage& picture, QPoint seed, int tolerance) {
    if (!picture.rect().contains(seed)) return QImage();
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage mask(rgb.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    const QRgb target = rgb.pixel(seed);
    const int w = rgb.width();
    // A pixel already set in the mask counts as outside, which stops the fill from visiting it
    // again.
    auto inside = [&](int x, int y) {
        return mask.constScanLine(y)[x] == 0 &&
               Near(reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x], target, tolerance);
    };
    // Scanline fill: each popped seed fills its whole run, then seeds the rows above and below.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        // A point may be pushed twice before it is filled. The later pop finds it already set and
        // skips it.
        if (!inside(p.x(), p.y())) continue;
        int left = p.x(), right = p.x();
        while (left > 0 && inside(left - 1, p.y()))
            --left;
        while (right + 1 < w && inside(right + 1, p.y()))
            ++right;
        memset(mask.scanLine(p.y()) + left, 255, size_t(right - left + 1));
        for (int dy : {-1, 1}) {
            const int y = p.y() + dy;
            if (y < 0 || y >= rgb.height()) continue;
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool in = inside(x, y);
                // Only the first pixel of each matching run in the neighbouring row is pushed. If
                // x 3 to 5 and x 8 match under a run from 2 to 9, then 3 and 8 are pushed.
                if (in && !inRun) stack.push_back({x, y});
                inRun = in;
            }
        }
    }
    return mask;
}
