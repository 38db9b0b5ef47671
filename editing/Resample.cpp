/*
 * Resizes a picture in two separable passes: ResampleRows changes the width into an intermediate
 * picture, and ResampleColumns changes that picture's height. For each pass, MakeTaps precomputes,
 * per output position, the first source index, the number of taps and fixed-point weights summing
 * to exactly WeightOne. The kernels come from FilterKernel and FilterSupport. Filter names are
 * kept in enum order so that a name's index converts straight to the enum.
 */
#include "editing/Resample.h"

#include "editing/Rgb32.h"
#include "pixels/RowBands.h"

#include <QtMath>

#include <vector>

namespace {
// Weights in 2.14 fixed point: sums of products stay well inside 32 bits.
constexpr int WeightBits = 14;
// 16384 stands for a weight of 1.0.
constexpr int WeightOne = 1 << WeightBits;

double Sinc(double x) {
    // The limit of sin(πx) / (πx) at 0, returned directly to avoid 0 / 0.
    if (x == 0.0) return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

// The cubic family with parameters B and C: B = 1, C = 0 gives the B-spline, whose value at 0 is
// (6 - 2) / 6 = 2/3, and B = C = 1/3 gives Mitchell.
double Cubic(double x, double B, double C) {
    x = std::abs(x);
    if (x < 1.0)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) /
               6.0;
    return 0.0;
}

// For each output position, the first source index and its weights (stride `size`).
struct Taps {
    // The most taps any position can have; also the stride between positions in `weight`.
    int size = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> weight;
};

Taps MakeTaps(int srcLen, int dstLen, ResampleFilter filter) {
    Taps taps;
    taps.first.resize(size_t(dstLen));
    taps.count.resize(size_t(dstLen));
    const double scale = double(dstLen) / srcLen;
    if (filter == ResampleFilter::None) {
        taps.size = 1;
        taps.weight.assign(size_t(dstLen), WeightOne);
        for (int i = 0; i < dstLen; ++i) {
            // Nearest pixel to the output centre: 4 pixels down to 2 picks source pixels 1 and 3.
            taps.first[size_t(i)] = qMin(int((i + 0.5) / scale), srcLen - 1);
            taps.count[size_t(i)] = 1;
        }
        return taps;
    }
    // When shrinking, the kernel widens by 1 / scale: halving with Triangle gives radius 2 and a
    // tap count of 5.
    const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = FilterSupport(filter) * stretch;
    // A window of width 2r covers at most ceil(2r) + 1 whole pixel positions.
    taps.size = int(std::ceil(radius * 2)) + 1;
    taps.weight.assign(size_t(dstLen) * size_t(taps.size), 0);
    std::vector<double> w(size_t(taps.size));
    for (int i = 0; i < dstLen; ++i) {
        // The output centre in source coordinates, with pixel centres at whole numbers: halving
        // 100 to 50 puts i = 0 at 0.5.
        const double centre = (i + 0.5) / scale - 0.5;
        const int lo = qMax(0, int(std::ceil(centre - radius)));
        // Clipping lo and hi to the picture drops the taps outside it; normalising by `sum` below
        // weighs up the rest to one.
        const int hi = qMin(srcLen - 1, int(std::floor(centre + radius)));
        int n = qMin(hi - lo + 1, taps.size);
        double sum = 0;
        for (int k = 0; k < n; ++k)
            sum += w[size_t(k)] = FilterKernel(filter, (lo + k - centre) / stretch);
        int* out = &taps.weight[size_t(i) * size_t(taps.size)];
        if (n <= 0 || sum == 0.0) {
            // Nothing of the kernel lands on a pixel (a sliver at the very edge): take the nearest.
            taps.first[size_t(i)] = qBound(0, qRound(centre), srcLen - 1);
            taps.count[size_t(i)] = 1;
            out[0] = WeightOne;
            continue;
        }
        int total = 0, biggest = 0;
        for (int k = 0; k < n; ++k) {
            // Three equal weights give 5461 each, a total of 16383; the largest then takes the
            // missing 1.
            out[k] = int(std::lround(w[size_t(k)] / sum * WeightOne));
            total += out[k];
            // Chosen by magnitude, because Lanczos weights can be negative.
            if (std::abs(out[k]) > std::abs(out[biggest])) biggest = k;
        }
        // Rounding may leave the sum a little off one: a flat picture must stay exactly flat.
        out[biggest] += WeightOne - total;
        taps.first[size_t(i)] = lo;
        taps.count[size_t(i)] = n;
    }
    return taps;
}

inline uchar Clamp(int acc) {
    // Adds a half before shifting, to round; negative lobes can push the sum outside 0 ... 255, so
    // it is clamped.
    return uchar(qBound(0, (acc + WeightOne / 2) >> WeightBits, 255));
}

// Rows of `src` resampled across into `dst` (same height).
void ResampleRows(const QImage& src, QImage& dst, const Taps& taps) {
    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    const int dstW = dst.width();
    ForRowBands(src.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar* in = src.constScanLine(y);
            uchar* out = dstBits + y * dstStride;
            for (int x = 0; x < dstW; ++x) {
                const int* w = &taps.weight[size_t(x) * size_t(taps.size)];
                // Four bytes per pixel; only bytes 0 to 2 are weighted here, and byte 3 is written
                // as 0xff.
                const uchar* p = in + 4 * taps.first[size_t(x)];
                int b = 0, g = 0, r = 0;
                for (int k = 0, n = taps.count[size_t(x)]; k < n; ++k, p += 4) {
                    b += w[k] * p[0];
                    g += w[k] * p[1];
                    r += w[k] * p[2];
                }
                out[4 * x] = Clamp(b);
                out[4 * x + 1] = Clamp(g);
                out[4 * x + 2] = Clamp(r);
                out[4 * x + 3] = 0xff;
            }
        }
    });
}

// Columns of `src` resampled down into `dst` (same width), a whole row of sums at a time.
void ResampleColumns(const QImage& src, QImage& dst, const Taps& taps) {
    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    // All four bytes of each pixel are summed; since each weight row sums to WeightOne, the 0xff
    // bytes come back as 255.
    const int samples = dst.width() * 4;
    ForRowBands(dst.height(), [&](int first, int end) {
        // One accumulator row per band, reused for every row in the band.
        std::vector<int> acc(static_cast<size_t>(samples));
        for (int y = first; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0);
            const int* w = &taps.weight[size_t(y) * size_t(taps.size)];
            for (int k = 0, n = taps.count[size_t(y)]; k < n; ++k) {
                // Tap k of output row y reads source row first + k.
                const uchar* in = src.constScanLine(taps.first[size_t(y)] + k);
                const int wk = w[k];
                for (int i = 0; i < samples; ++i)
                    acc[size_t(i)] += wk * in[i];
            }
            uchar* out = dstBits + y * dstStride;
            for (int i = 0; i < samples; ++i)
                out[i] = Clamp(acc[size_t(i)]);
        }
    });
}
} // namespace

QStringList ResampleFilterNames() {
    // ResampleFilterByName turns an index in this list straight into the enum, so the order has to
    // match it.
    return {"None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell"};
}

std::optional<ResampleFilter> ResampleFilterByName(const QString& name) {
    const QStringList names = ResampleFilterNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return ResampleFilter(i);
    return std::nullopt;
}

double FilterSupport(ResampleFilter filter) {
    switch (filter) {
    case ResampleFilter::None:
        return 0.5;
    case ResampleFilter::Triangle:
    case ResampleFilter::Hermite:
        return 1.0;
    case ResampleFilter::Bell:
        return 1.5;
    case ResampleFilter::BSpline:
    case ResampleFilter::Mitchell:
        return 2.0;
    case ResampleFilter::Lanczos3:
        return 3.0;
    }
    // Reached only for a value that is none of the enumerators.
    return 1.0;
}

double FilterKernel(ResampleFilter filter, double x) {
    x = std::abs(x);
    switch (filter) {
    case ResampleFilter::None:
        return x < 0.5 ? 1.0 : 0.0;
    case ResampleFilter::Triangle:
        return x < 1.0 ? 1.0 - x : 0.0;
    case ResampleFilter::Hermite:
        // 2x³ - 3x² + 1 falls from 1 at 0 to 0 at 1, with zero slope at both ends.
        return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
    case ResampleFilter::Bell:
        if (x < 0.5) return 0.75 - x * x;
        // The two pieces meet at 0.5 with value 0.5.
        if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
        return 0.0;
    case ResampleFilter::BSpline:
        return Cubic(x, 1.0, 0.0);
    case ResampleFilter::Lanczos3:
        return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case ResampleFilter::Mitchell:
        return Cubic(x, 1.0 / 3.0, 1.0 / 3.0);
    }
    return 0.0;
}

QImage Resample(const QImage& picture, QSize size, ResampleFilter filter) {
    if (size.isEmpty() || picture.isNull()) return QImage();
    const QImage src = Rgb32(picture);
    // Other filters still run at the same size and may smooth the picture.
    if (size == src.size() && filter == ResampleFilter::None) return src;
    // The intermediate picture has the new width but keeps the source height, for the column pass.
    QImage across(size.width(), src.height(), QImage::Format_RGB32);
    QImage out(size, QImage::Format_RGB32);
    if (across.isNull() || out.isNull()) return QImage();
    ResampleRows(src, across, MakeTaps(src.width(), size.width(), filter));
    ResampleColumns(across, out, MakeTaps(src.height(), size.height(), filter));
    return out;
}
