#include "editing/FreeRotate.h"

#include "editing/Rgb32.h"
#include "pixels/RowBands.h"

#include <QtMath>

#include <climits>
#include <cmath>

namespace {
// (a * (256 - t) + b * t) / 256 per channel, t in 0 ... 256.
inline QRgb Mix(QRgb a, QRgb b, uint t) {
    const uint s = 256 - t;
    const uint rb = (((a & 0xff00ff) * s + (b & 0xff00ff) * t) >> 8) & 0xff00ff;
    const uint ag = ((((a >> 8) & 0xff00ff) * s + ((b >> 8) & 0xff00ff) * t)) & 0xff00ff00;
    return rb | ag;
}

// Source positions in 16.16 fixed point: the pixel grid stays exact for pictures up to 32767 wide.
constexpr int One = 1 << 16;

struct Source {
    const uchar* bits;
    qsizetype stride;
    int width, height;
    QRgb fill;

    QRgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return fill;
        return reinterpret_cast<const QRgb*>(bits + y * stride)[x];
    }
    QRgb sample(int sx, int sy) const {
        const int x = sx >> 16, y = sy >> 16;
        const uint fx = uint(sx & 0xffff) >> 8, fy = uint(sy & 0xffff) >> 8;
        QRgb p00, p10, p01, p11;
        if (x >= 0 && y >= 0 && x + 1 < width && y + 1 < height) {
            const QRgb* row = reinterpret_cast<const QRgb*>(bits + y * stride) + x;
            const QRgb* next = reinterpret_cast<const QRgb*>(reinterpret_cast<const uchar*>(row) + stride);
            p00 = row[0], p10 = row[1], p01 = next[0], p11 = next[1];
        } else {
            if (x < -1 || y < -1 || x >= width || y >= height) return fill;
            p00 = at(x, y), p10 = at(x + 1, y), p01 = at(x, y + 1), p11 = at(x + 1, y + 1);
        }
        return Mix(Mix(p00, p10, fx), Mix(p01, p11, fx), fy);
    }
};
} // namespace

QSize FreeRotatedSize(QSize picture, double degrees) {
    const double a = qDegreesToRadians(degrees), c = std::cos(a), s = std::sin(a);
    const double w = picture.width(), h = picture.height();
    // A hair under whole numbers so that 300 x 200 turned by 90.0000001 stays 200 x 300. Sides past
    // what an int holds are held at its largest, which no picture reaches.
    const auto side = [](double exact) { return int(qBound(1.0, std::ceil(exact - 1e-6), double(INT_MAX))); };
    return QSize(side(std::abs(w * c) + std::abs(h * s)), side(std::abs(w * s) + std::abs(h * c)));
}

QImage FreeRotate(const QImage& picture, double degrees, QRgb fill) {
    const QImage src = Rgb32(picture);
    const double a = qDegreesToRadians(degrees), c = std::cos(a), s = std::sin(a);
    const int w = src.width(), h = src.height();
    const QSize outSize = FreeRotatedSize(src.size(), degrees);
    const int outW = outSize.width(), outH = outSize.height();
    QImage out(outW, outH, QImage::Format_RGB32);
    if (out.isNull()) return out;
    const Source source{src.constBits(), src.bytesPerLine(), w, h, fill | 0xff000000};
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    // With y pointing down, a counter-clockwise turn maps an output offset (dx, dy) from the centre
    // back to the source offset (dx c - dy s, dx s + dy c).
    ForRowBands(outH, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const double dy = y + 0.5 - outH / 2.0;
            const double dx = 0.5 - outW / 2.0;
            int sx = qRound((dx * c - dy * s + w / 2.0 - 0.5) * One);
            int sy = qRound((dx * s + dy * c + h / 2.0 - 0.5) * One);
            const int stepX = qRound(c * One), stepY = qRound(s * One);
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < outW; ++x, sx += stepX, sy += stepY)
                row[x] = source.sample(sx, sy);
        }
    });
    return out;
}
