/*
 * Draws transition frames row by row into a canvas. DrawLayers stacks scaled layers, topmost
 * first, each clipped to its rectangle and sampled by nearest pixel, with black wherever no layer
 * covers. DrawMaskRects and WriteRow mix an old and a new picture along spans of each row: the new
 * picture copied, blended by a level, or dithered against hash noise. The Turned overloads map
 * rectangles given for travel from the left side onto the other sides, so each effect is described
 * once. Levels are fixed-point fractions with FullLevel as the whole.
 */
#include "imaging/TransitionCanvas.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The first pixel whose centre lies at or after coordinate v.
int Px(double v) {
    // For example, v 2.5 gives pixel 2, whose centre is at 2.5, and v 2.6 gives pixel 3.
    return int(std::ceil(v - 0.5));
}

void Copy(QRgb* out, const QRgb* in, int n) {
    if (n > 0) std::memcpy(out, in, size_t(n) * sizeof(QRgb));
}

// One weight for the whole run: byte lanes that the compiler turns into vector code.
void BlendEvenly(QRgb* __restrict out, const QRgb* __restrict a, const QRgb* __restrict b, int n,
                 int weight) {
    auto* o = reinterpret_cast<uchar*>(out);
    const auto* pa = reinterpret_cast<const uchar*>(a);
    const auto* pb = reinterpret_cast<const uchar*>(b);
    // Keep and weight sum to 256, so the shift keeps each byte within 0..255. For example, 200 and
    // 100 at weight 64 give (200*192+100*64)>>8 = 175.
    const int keep = 256 - weight;
    for (int i = 0; i < n * 4; ++i)
        o[i] = uchar((pa[i] * keep + pb[i] * weight) >> 8);
}

// Two channels at a time; weight in 0 ... 256.
inline QRgb Interpolate(QRgb a, QRgb b, uint weight) {
    const uint keep = 256 - weight;
    // Red and blue are 16 bits apart, so each product stays in its own lane. The ag products end
    // up shifted up 8 bits by the multiply, so masking with 0xff00ff00 puts alpha and green back
    // in place.
    const uint rb = ((a & 0x00ff00ff) * keep + (b & 0x00ff00ff) * weight) >> 8;
    const uint ag = ((a >> 8) & 0x00ff00ff) * keep + ((b >> 8) & 0x00ff00ff) * weight;
    return (rb & 0x00ff00ff) | (ag & 0xff00ff00);
}

void Blend(QRgb* out, const QRgb* a, const QRgb* b, int n, qint64 level, int step) {
    if (step == 0) {
        // With a constant level, shifting it down gives the 0..256 weight, and the two end weights
        // copy one side whole.
        const int weight = int(std::clamp<qint64>(level, 0, FullLevel) >> 8);
        if (weight == 0) return Copy(out, a, n);
        if (weight == 256) return Copy(out, b, n);
        return BlendEvenly(out, a, b, n, weight);
    }
    for (int i = 0; i < n; ++i, level += step)
        out[i] = Interpolate(a[i], b[i], uint(std::clamp<qint64>(level, 0, FullLevel) >> 8));
}

void Dither(QRgb* out, const QRgb* a, const QRgb* b, int x0, int n, int y, quint32 seed, qint64 level,
            int step) {
    for (int i = 0; i < n; ++i, level += step)
        out[i] = qint64(Noise16(quint32(x0 + i), quint32(y), seed)) < level ? b[i] : a[i];
}

// Row y of a layer, columns [x0, x1).
void Sample(const Canvas& c, const Layer& layer, int y, int x0, int x1) {
    const QRectF& area = layer.area;
    const QRectF& onto = layer.onto;
    // The source row comes from mapping this row's centre from onto into area, clamped to the
    // canvas height.
    const int sy = std::clamp(
        int(std::floor(area.top() + (y + 0.5 - onto.top()) * area.height() / onto.height())), 0, c.h - 1);
    const QRgb* in = layer.source.row(sy);
    QRgb* out = c.row(y) + x0;
    const int n = x1 - x0;
    const double kx = area.width() / onto.width();
    const double first = area.left() + (x0 + 0.5 - onto.left()) * kx;
    if (kx == 1.0) {
        const int sx = int(std::floor(first));
        if (sx >= 0 && sx + n <= c.w) return Copy(out, in + sx, n);
    }
    // Positions are 16.16 fixed point. For example, kx 0.5 gives step 32768, so each source pixel
    // fills two output pixels. A reversed onto gives a negative step, which mirrors the picture.
    qint64 pos = qint64(std::floor(first * 65536.0));
    const qint64 step = std::llround(kx * 65536.0);
    const qint64 last = (pos + step * (n - 1)) >> 16;
    // pos moves one way only, so checking both ends suffices, and only runs that reach past an
    // edge pay for a clamp per pixel.
    if (std::min(pos >> 16, last) >= 0 && std::max(pos >> 16, last) < c.w) {
        for (int i = 0; i < n; ++i, pos += step)
            out[i] = in[pos >> 16];
    } else {
        for (int i = 0; i < n; ++i, pos += step)
            out[i] = in[std::clamp<qint64>(pos >> 16, 0, c.w - 1)];
    }
}

// Columns [x0, x1) of row y from the layers from index i down; black under them all.
void FillRow(const Canvas& c, int y, const std::vector<const Layer*>& layers, size_t i, int x0, int x1) {
    // Layer i fills its clipped part [a, b). The part to its left is filled by recursion with the
    // layers below, and the loop carries on right of b with the next layer. Example: one layer
    // clipped to x 10..20 on a canvas 30 wide gives black for 0..10, the layer for 10..20, then
    // black for 20..30.
    for (; x0 < x1; ++i) {
        if (i == layers.size()) return Copy(c.row(y) + x0, c.black.row(0) + x0, x1 - x0);
        const Layer& layer = *layers[i];
        const int a = std::max(x0, Px(layer.clip.left()));
        const int b = std::min(x1, Px(layer.clip.right()));
        if (a >= b) continue;
        FillRow(c, y, layers, i + 1, x0, a);
        Sample(c, layer, y, a, b);
        x0 = b;
    }
}

} // namespace

QRectF Canvas::turned(const QRectF& r, Side side) const {
    const double u0 = r.left(), u1 = r.right(), v0 = r.top(), v1 = r.bottom();
    switch (side) {
    case Side::Left:
        return r;
    case Side::Right:
        return QRectF(QPointF(w - u0, v0), QPointF(w - u1, v1));
    case Side::Top:
        return QRectF(QPointF(v0, u0), QPointF(v1, u1));
    case Side::Bottom:
        return QRectF(QPointF(v0, h - u0), QPointF(v1, h - u1));
    }
    return r;
}

Layer Placed(Source source, const QRectF& area, const QRectF& onto) {
    // clip is normalized so the range tests work, while onto keeps its direction so that sampling
    // can run backwards.
    return Layer{source, area, onto, onto.normalized()};
}

Layer Placed(const Canvas& c, Source source, const QRectF& onto) {
    return Placed(source, QRectF(0, 0, c.w, c.h), onto);
}

Layer Turned(const Canvas& c, Layer layer, Side side) {
    layer.area = c.turned(layer.area, side);
    layer.onto = c.turned(layer.onto, side);
    layer.clip = c.turned(layer.clip, side).normalized();
    return layer;
}

void DrawLayers(const Canvas& c, std::span<const Layer> topFirst) {
    std::vector<const Layer*> onRow;
    for (int y = 0; y < c.h; ++y) {
        onRow.clear();
        for (const Layer& layer : topFirst)
            if (layer.clip.top() <= y + 0.5 && y + 0.5 < layer.clip.bottom()) onRow.push_back(&layer);
        FillRow(c, y, onRow, 0, 0, c.w);
    }
}

int Level(double fraction) {
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * FullLevel));
}

void Merge(RowSpans& spans) {
    // Sorts by x0, drops empty spans, and joins New spans that overlap or touch, so New [0,10) and
    // New [5,20) become [0,20). Other spans stay as they are, and WriteRow starts each later one
    // where the earlier one ended.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    RowSpans::iterator last = spans.end();
    RowSpans::iterator kept = spans.begin();
    for (const Span& s : spans) {
        if (s.x1 <= s.x0) continue;
        if (last != spans.end() && last->mix == Mix::New && s.mix == Mix::New && s.x0 <= last->x1) {
            last->x1 = std::max(last->x1, s.x1);
        } else {
            *kept = s;
            // Compacts in place: kept trails the loop, and last points at the span most recently
            // written.
            last = kept++;
        }
    }
    spans.erase(kept, spans.end());
}

void WriteRow(const Canvas& c, int y, Source old, Source neu, const RowSpans& spans) {
    QRgb* out = c.row(y);
    const QRgb* a = old.row(y);
    const QRgb* b = neu.row(y);
    int x = 0;
    for (const Span& s : spans) {
        const int x0 = std::clamp(s.x0, x, c.w);
        const int x1 = std::clamp(s.x1, x0, c.w);
        if (x1 == x0) continue;
        Copy(out + x, a + x, x0 - x);
        // When a span is clipped forward, its level advances one step per skipped pixel, so the
        // gradient stays where it was placed.
        const qint64 level = s.level + qint64(s.step) * (x0 - s.x0);
        const int n = x1 - x0;
        switch (s.mix) {
        case Mix::New:
            Copy(out + x0, b + x0, n);
            break;
        case Mix::Blend:
            Blend(out + x0, a + x0, b + x0, n, level, s.step);
            break;
        case Mix::Dither:
            Dither(out + x0, a + x0, b + x0, x0, n, y, c.seed, level, s.step);
            break;
        }
        x = x1;
    }
    Copy(out + x, a + x, c.w - x);
}

MaskRect Turned(const Canvas& c, MaskRect m, Side side) {
    const bool alongTravel = m.alongX;
    const QRectF turned = c.turned(m.r, side);
    m.r = turned.normalized();
    // A gradient along the travel stays along x for Left and Right and turns to y for Top and
    // Bottom; a gradient across the travel does the opposite.
    m.alongX = (side == Side::Left || side == Side::Right) == alongTravel;
    // A mirrored side runs the level from the other edge.
    const bool mirrored = alongTravel && (side == Side::Right || side == Side::Bottom);
    if (mirrored) std::swap(m.level0, m.level1);
    return m;
}

void DrawMaskRects(const Canvas& c, Source old, Source neu, std::span<const MaskRect> rects) {
    DrawMask(c, old, neu, [&](int y, RowSpans& spans) {
        const double yc = y + 0.5;
        for (const MaskRect& m : rects) {
            if (!(m.r.top() <= yc && yc < m.r.bottom())) continue;
            Span s{Px(m.r.left()), Px(m.r.right()), m.mix, 0, 0};
            const double slope =
                m.alongX ? (m.level1 - m.level0) / m.r.width() : (m.level1 - m.level0) / m.r.height();
            if (m.mix == Mix::New) {
            } else if (m.alongX) {
                // This is the level at the first pixel centre, plus a per-pixel step, both scaled
                // by FullLevel.
                s.level = int(std::lround((m.level0 + slope * (s.x0 + 0.5 - m.r.left())) * FullLevel));
                s.step = int(std::lround(slope * FullLevel));
            } else {
                // A gradient across the travel gives the whole row one level, taken at the row's
                // centre.
                s.level = Level(m.level0 + slope * (yc - m.r.top()));
            }
            spans.push_back(s);
        }
        Merge(spans);
    });
}

void PolygonSpans(const QPolygonF& polygon, int y, int w, RowSpans& spans) {
    const double yc = y + 0.5;
    std::vector<double> xs;
    for (qsizetype i = 0, count = polygon.size(); i < count; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % count];
        // An edge counts when its ends lie on opposite sides of the row centre. The half-open test
        // counts a vertex on the line once, and the sorted crossings pair up into inside spans.
        if ((a.y() <= yc) != (b.y() <= yc))
            xs.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
        spans.push_back({std::clamp(Px(xs[i]), 0, w), std::clamp(Px(xs[i + 1]), 0, w)});
}

quint32 Noise16(quint32 x, quint32 y, quint32 seed) {
    // Mixes x, y and seed, then keeps the top 16 bits, so equal inputs always give the same value
    // in 0..65535.
    quint32 h = x * 0x9E3779B1u ^ (y + seed * 0x85EBCA77u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h >> 16;
}
