/*
 * Colour adjustments on an RGB32 copy of the picture. Most of them build one 256-entry lookup
 * curve per channel with MakeCurve and pass every pixel through it in ThroughCurves. The HSV and
 * HSL adjustments instead convert each pixel through QColor. Sharpen compares each pixel with its
 * 3 x 3 mean, working in row bands. Every result is combined with the source by MergeSelected
 * under the mask.
 */
#include "editing/ColorAdjust.h"

#include "editing/Rgb32.h"
#include "pixels/RowBands.h"
#include "editing/Selection.h"

#include <QColor>

#include <array>
#include <cmath>

namespace {
using Curve = std::array<uchar, 256>;

uchar Clip(double v) {
    // Rounds to the nearest whole number, then bounds the result to 0 ... 255.
    return uchar(qBound(0L, std::lround(v), 255L));
}

// One curve per channel, applied in the selection.
QImage ThroughCurves(const QImage& picture, const Curve& r, const Curve& g, const Curve& b, const QImage& mask) {
    const QImage src = Rgb32(picture);
    return MergeSelected(src, MapPixels(src, [&](QRgb p) { return qRgb(r[qRed(p)], g[qGreen(p)], b[qBlue(p)]); }),
                         mask);
}

template <class F> Curve MakeCurve(F f) {
    Curve c;
    for (int v = 0; v < 256; ++v)
        c[size_t(v)] = Clip(f(v));
    return c;
}

// Moves a 0 ... 1 amount by percent of the way to 0 (negative) or to 1 (positive).
double Towards(double v, int percent) {
    const double p = qBound(-100, percent, 100) / 100.0;
    // For v = 0.4, percent -50 gives 0.4 × 0.5 = 0.2, and percent 50 gives 0.4 + 0.6 × 0.5 = 0.7.
    return p < 0 ? v * (1 + p) : v + (1 - v) * p;
}

double TurnedHue(double h, int degrees) {
    // Qt reports a hue of -1 for grey, and it is passed on unchanged.
    if (h < 0) return h; // grey has no hue
    // The hue is a 0 ... 1 fraction of a full turn. The second fmod and the + 1 bring negative
    // results back into range: 0.1 turned by -90 degrees gives -0.15, then 0.85.
    return std::fmod(std::fmod(h + degrees / 360.0, 1.0) + 1.0, 1.0);
}
} // namespace

QImage AdjustContrastBrightness(const QImage& picture, int contrast, int brightness, const QImage& mask) {
    contrast = qBound(-100, contrast, 100);
    // Contrast -50 gives c = 0.5, and contrast 50 gives 100 / 50 = 2. At 100 the qMax keeps the
    // divisor at 1, so c is 100 instead of a division by zero.
    const double c = contrast <= 0 ? (100.0 + contrast) / 100.0 : 100.0 / qMax(100.0 - contrast, 1.0);
    // Scales brightness so that ±100 moves every level by ±255.
    const double b = qBound(-100, brightness, 100) * 2.55;
    // One curve serves all three channels. With c = 2 and b = 0, level 200 gives 72 × 2 + 128 =
    // 272, which is clipped to 255.
    const Curve curve = MakeCurve([&](int v) { return (v - 128) * c + 128 + b; });
    return ThroughCurves(picture, curve, curve, curve, mask);
}

QImage AdjustHsv(const QImage& picture, int hue, int saturation, int value, const QImage& mask) {
    const QImage src = Rgb32(picture);
    return MergeSelected(src, MapPixels(src, [&](QRgb p) {
                             float h, s, v;
                             QColor::fromRgb(p).getHsvF(&h, &s, &v);
                             return QColor::fromHsvF(float(TurnedHue(h, hue)), float(Towards(s, saturation)),
                                                     float(Towards(v, value)))
                                 .rgb();
                         }),
                         mask);
}

QImage AdjustHsl(const QImage& picture, int hue, int saturation, int lightness, const QImage& mask) {
    const QImage src = Rgb32(picture);
    return MergeSelected(src, MapPixels(src, [&](QRgb p) {
                             float h, s, l;
                             QColor::fromRgb(p).getHslF(&h, &s, &l);
                             return QColor::fromHslF(float(TurnedHue(h, hue)), float(Towards(s, saturation)),
                                                     float(Towards(l, lightness)))
                                 .rgb();
                         }),
                         mask);
}

QImage AdjustRgb(const QImage& picture, int red, int green, int blue, const QImage& mask) {
    // Each channel gets its own shifted curve, with the shift bounded to ±255.
    const auto shift = [](int by) { return MakeCurve([=](int v) { return v + qBound(-255, by, 255); }); };
    return ThroughCurves(picture, shift(red), shift(green), shift(blue), mask);
}

QImage Equalize(const QImage& picture, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // Counts are taken only over selected pixels, meaning those whose mask byte is at least 128.
    std::array<std::array<quint64, 256>, 3> histogram{};
    quint64 count = 0;
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const uchar* m = mask.isNull() ? nullptr : mask.constScanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            if (m && m[x] < 128) continue;
            ++histogram[0][qRed(row[x])];
            ++histogram[1][qGreen(row[x])];
            ++histogram[2][qBlue(row[x])];
            ++count;
        }
    }
    // With nothing selected, the RGB32 copy comes back unchanged.
    if (count == 0) return src;
    std::array<Curve, 3> curves;
    for (int c = 0; c < 3; ++c) {
        // The cumulative share below each level, stretched so the darkest present level stays 0.
        quint64 below = 0, darkest = 0;
        // Finds how many pixels share the darkest level present.
        for (int v = 0; v < 256 && darkest == 0; ++v)
            darkest = histogram[size_t(c)][size_t(v)];
        for (int v = 0; v < 256; ++v) {
            below += histogram[size_t(c)][size_t(v)];
            // Example: 10 pixels with 2 at the darkest level. At that level the share is (2 - 2) /
            // 8 = 0, and at the brightest level it is 8 / 8 = 1, which maps to 255. When every
            // pixel shares one level, count equals darkest and the whole curve is 0.
            const double share = count == darkest ? 0.0 : double(below - darkest) / double(count - darkest);
            curves[size_t(c)][size_t(v)] = Clip(qMax(share, 0.0) * 255.0);
        }
    }
    return ThroughCurves(src, curves[0], curves[1], curves[2], mask);
}

QImage GammaCorrect(const QImage& picture, double gamma, const QImage& mask) {
    // The lower bound keeps 1 / gamma finite.
    gamma = qBound(0.01, gamma, 100.0);
    // With gamma 2, level 64 gives 255 × √0.251 ≈ 127.7, which rounds to 128.
    const Curve curve = MakeCurve([&](int v) { return 255.0 * std::pow(v / 255.0, 1.0 / gamma); });
    return ThroughCurves(picture, curve, curve, curve, mask);
}

QImage Sharpen(const QImage& picture, int amount, const QImage& mask) {
    const QImage src = Rgb32(picture);
    QImage out(src.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    const int w = src.width(), h = src.height();
    const double k = amount / 100.0;
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    // Each band writes only its own rows of out and only reads src.
    ForRowBands(h, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < w; ++x) {
                int sum[3] = {0, 0, 0}, n = 0;
                // The window is cut at the edges and n counts only the pixels inside it, so a
                // corner pixel averages 4 pixels.
                for (int yy = qMax(y - 1, 0); yy <= qMin(y + 1, h - 1); ++yy) {
                    const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
                    for (int xx = qMax(x - 1, 0); xx <= qMin(x + 1, w - 1); ++xx, ++n) {
                        sum[0] += qRed(in[xx]);
                        sum[1] += qGreen(in[xx]);
                        sum[2] += qBlue(in[xx]);
                    }
                }
                const QRgb p = src.pixel(x, y);
                const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
                uchar o[3];
                for (int c = 0; c < 3; ++c)
                    o[c] = Clip(v[c] + k * (v[c] - double(sum[c]) / n));
                row[x] = qRgb(o[0], o[1], o[2]);
            }
        }
    });
    return MergeSelected(src, std::move(out), mask);
}
