/*
 * Spatial effects on an RGB32 copy of the picture. Each effect builds a whole new picture with
 * Generate, which calls a per-pixel function over row bands. That function reads the source
 * through At, which clamps to the edge, or through Sample, which is bilinear. Source, result and
 * mask are then passed to MergeSelected. The morphology operations chain whole-picture passes:
 * Extreme runs a horizontal line window and then a vertical one, and open and close run two
 * Extremes in opposite orders.
 */
#include "editing/Effects.h"

#include "editing/Rgb32.h"
#include "pixels/RowBands.h"
#include "editing/Selection.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
uchar Clip(double v) {
    return uchar(qBound(0L, std::lround(v), 255L));
}

// out(x, y) = f(x, y) for every pixel, in row bands.
template <class F> QImage Generate(QSize size, F f) {
    // f is called once per pixel from the band function, so it must not rely on the order in which
    // pixels are visited.
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    ForRowBands(size.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < size.width(); ++x)
                row[x] = f(x, y);
        }
    });
    return out;
}

// The pixel at (x, y), the nearest edge pixel when outside.
inline QRgb At(const QImage& src, int x, int y) {
    // Example: (-1, 5) reads (0, 5).
    x = qBound(0, x, src.width() - 1);
    y = qBound(0, y, src.height() - 1);
    return reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
}

// Bilinear sample with the edge repeated.
QRgb Sample(const QImage& src, double x, double y) {
    // floor rounds down for negative positions too: x = -0.3 gives x0 = -1 and fx = 0.7, and At
    // clamps x0 to the edge.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const QRgb p[4] = {At(src, x0, y0), At(src, x0 + 1, y0), At(src, x0, y0 + 1), At(src, x0 + 1, y0 + 1)};
    const auto mix = [&](int shift) {
        const auto c = [&](int i) { return double((p[i] >> shift) & 0xff); };
        // With fx = 0.25 and fy = 0, the result is 0.75 of the left pixel plus 0.25 of the right.
        return (c(0) * (1 - fx) + c(1) * fx) * (1 - fy) + (c(2) * (1 - fx) + c(3) * fx) * fy;
    };
    return qRgb(Clip(mix(16)), Clip(mix(8)), Clip(mix(0)));
}

// Minimum or maximum of each channel over a square window, as two passes of a line window.
QImage Extreme(const QImage& src, int radius, bool maximum) {
    const auto pick = [maximum](int a, int b) { return maximum ? qMax(a, b) : qMin(a, b); };
    // A square's minimum or maximum equals that of the per-row extremes taken over its column.
    // This costs 2(2r + 1) reads a pixel instead of (2r + 1)².
    const auto pass = [&](const QImage& in, bool across) {
        return Generate(in.size(), [&](int x, int y) {
            // Starts from the value that pick can never keep over a real sample.
            int r = maximum ? 0 : 255, g = r, b = r;
            for (int d = -radius; d <= radius; ++d) {
                const QRgb p = across ? At(in, x + d, y) : At(in, x, y + d);
                r = pick(r, qRed(p)), g = pick(g, qGreen(p)), b = pick(b, qBlue(p));
            }
            return qRgb(r, g, b);
        });
    };
    return pass(pass(src, true), false);
}

QImage Median(const QImage& src, int radius) {
    // Radius 1 gives a 9-pixel window, whose median is at index 4.
    const int n = (2 * radius + 1) * (2 * radius + 1);
    return Generate(src.size(), [&](int x, int y) {
        std::array<std::vector<uchar>, 3> values;
        for (auto& v : values)
            v.reserve(size_t(n));
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const QRgb p = At(src, x + dx, y + dy);
                values[0].push_back(uchar(qRed(p)));
                values[1].push_back(uchar(qGreen(p)));
                values[2].push_back(uchar(qBlue(p)));
            }
        int m[3];
        for (int c = 0; c < 3; ++c) {
            auto& v = values[size_t(c)];
            // nth_element puts the middle value at index n / 2 without sorting the rest; n is
            // always odd.
            std::nth_element(v.begin(), v.begin() + n / 2, v.end());
            m[c] = v[size_t(n / 2)];
        }
        return qRgb(m[0], m[1], m[2]);
    });
}
} // namespace

QImage UserFilter(const QImage& picture, const QList<int>& kernel, int divisor, int bias, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // A kernel of 9 values gives side 3. A kernel of 4 values gives an even side, and one of 10
    // values gives side 3 with 9 ≠ 10; both return the copy unchanged.
    const int side = int(std::lround(std::sqrt(double(kernel.size()))));
    if (side % 2 == 0 || side * side != kernel.size()) return src;
    const int r = side / 2;
    // A divisor of 0 is treated as 1.
    const double d = divisor == 0 ? 1.0 : divisor;
    return MergeSelected(src, Generate(src.size(), [&](int x, int y) {
                             int sum[3] = {0, 0, 0};
                             for (int ky = 0; ky < side; ++ky)
                                 for (int kx = 0; kx < side; ++kx) {
                                     const int k = kernel[ky * side + kx];
                                     // Zero weights are skipped without reading the pixel.
                                     if (k == 0) continue;
                                     const QRgb p = At(src, x + kx - r, y + ky - r);
                                     sum[0] += k * qRed(p), sum[1] += k * qGreen(p), sum[2] += k * qBlue(p);
                                 }
                             return qRgb(Clip(sum[0] / d + bias), Clip(sum[1] / d + bias), Clip(sum[2] / d + bias));
                         }),
                         mask);
}

QImage BumpMap(const QImage& picture, int azimuth, int elevation, int depth, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // Bounding the elevation keeps lz = sin(el) above 0, so the division by lz below stays finite.
    const double az = qDegreesToRadians(double(azimuth)), el = qDegreesToRadians(double(qBound(1, elevation, 90)));
    // Light direction with y pointing down the picture.
    const double lx = std::cos(az) * std::cos(el), ly = -std::sin(az) * std::cos(el), lz = std::sin(el);
    const double scale = depth / 255.0;
    const auto height = [&](int x, int y) { return qGray(At(src, x, y)) * scale; };
    return MergeSelected(src, Generate(src.size(), [&](int x, int y) {
                             // The surface normal from the slope of the relief.
                             const double nx = height(x - 1, y) - height(x + 1, y);
                             const double ny = height(x, y - 1) - height(x, y + 1);
                             // Relative to a flat surface, which keeps its colour.
                             const double shade =
                                 qMax(0.0, (nx * lx + ny * ly + 2 * lz) / std::sqrt(nx * nx + ny * ny + 4)) / lz;
                             const QRgb p = At(src, x, y);
                             return qRgb(Clip(qRed(p) * shade), Clip(qGreen(p) * shade), Clip(qBlue(p) * shade));
                         }),
                         mask);
}

QImage Lens(const QImage& picture, QPointF centre, double radius, double refraction, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // The lower bounds keep the radius from being 0 and the refraction positive.
    radius = qMax(radius, 1.0);
    refraction = qMax(refraction, 0.01);
    return MergeSelected(src, Generate(src.size(), [&](int x, int y) {
                             // Distances are measured from pixel centres.
                             const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
                             const double d2 = dx * dx + dy * dy;
                             if (d2 >= radius * radius) return At(src, x, y);
                             // Deeper glass at the middle bends the view more towards it.
                             const double z = std::sqrt(radius * radius - d2) / radius;
                             // With refraction 2, the centre gets k = 0.5, so the view there is
                             // sampled at half the distance and magnified twice. At the rim k = 1,
                             // so the edge of the lens joins the picture without a step.
                             const double k = 1.0 / (1.0 + (refraction - 1.0) * z);
                             // Subtracting 0.5 turns centre-based positions back into Sample's
                             // pixel coordinates.
                             return Sample(src, centre.x() + dx * k - 0.5, centre.y() + dy * k - 0.5);
                         }),
                         mask);
}

QImage Wave(const QImage& picture, int amplitude, int wavelength, int phase, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // A wavelength of at least 1 keeps k finite.
    const double k = 2 * M_PI / qMax(wavelength, 1), ph = qDegreesToRadians(double(phase));
    return MergeSelected(src, Generate(src.size(), [&](int x, int y) {
                             // The horizontal shift follows the row and the vertical shift follows
                             // the column.
                             return Sample(src, x + amplitude * std::sin(k * y + ph),
                                           y + amplitude * std::sin(k * x + ph));
                         }),
                         mask);
}

QImage Morph(const QImage& picture, MorphOp op, int size, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // Size 5 or 4 gives radius 2, a 5 × 5 window. Size 1 or less gives radius 0, which copies the
    // picture.
    const int radius = qMax(size, 1) / 2;
    QImage out;
    switch (op) {
    case MorphOp::Erode:
        out = Extreme(src, radius, false);
        break;
    case MorphOp::Dilate:
        out = Extreme(src, radius, true);
        break;
    case MorphOp::Open:
        out = Extreme(Extreme(src, radius, false), radius, true);
        break;
    case MorphOp::Close:
        out = Extreme(Extreme(src, radius, true), radius, false);
        break;
    case MorphOp::Median:
        out = Median(src, radius);
        break;
    }
    return MergeSelected(src, std::move(out), mask);
}
