#include "transitions/TransitionCanvas.h"

#include <QPolygonF>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The first pixel whose centre lies at or after coordinate v.
int Px(double v) {
    return int(std::ceil(v - 0.5));
}

// Masks cut rows into many short spans; those are copied inline (in wide vectors where the row
// and layer writers are built for them), not through a call.
void Copy(QRgb* __restrict out, const QRgb* __restrict in, int n) {
    if (n >= 256) return (void)std::memcpy(out, in, size_t(n) * sizeof(QRgb));
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
}

// The loops that touch every pixel of a frame get a wider-vector build where the processor has it.
#define MORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

// One weight for the whole run: byte lanes that the compiler turns into vector code.
MORVANE_VECTOR_CLONES void BlendEvenly(QRgb* __restrict out, const QRgb* __restrict a,
                                       const QRgb* __restrict b, int n, int weight) {
    auto* o = reinterpret_cast<uchar*>(out);
    const auto* pa = reinterpret_cast<const uchar*>(a);
    const auto* pb = reinterpret_cast<const uchar*>(b);
    const int keep = 256 - weight;
    for (int i = 0; i < n * 4; ++i)
        o[i] = uchar((pa[i] * keep + pb[i] * weight) >> 8);
}

// Two channels at a time; weight in 0 ... 256.
inline QRgb Interpolate(QRgb a, QRgb b, uint weight) {
    const uint keep = 256 - weight;
    const uint rb = ((a & 0x00ff00ff) * keep + (b & 0x00ff00ff) * weight) >> 8;
    const uint ag = ((a >> 8) & 0x00ff00ff) * keep + ((b >> 8) & 0x00ff00ff) * weight;
    return (rb & 0x00ff00ff) | (ag & 0xff00ff00);
}

MORVANE_VECTOR_CLONES void BlendRamp(QRgb* __restrict out, const QRgb* __restrict a, const QRgb* __restrict b,
                                     int n, int level, int step) {
    for (int i = 0; i < n; ++i)
        out[i] = Interpolate(a[i], b[i], uint(std::clamp(level + i * step, 0, FullLevel)) >> 8);
}

MORVANE_VECTOR_CLONES void DitherRamp(QRgb* __restrict out, const QRgb* __restrict a,
                                      const QRgb* __restrict b, int x0, int n, int y, quint32 seed, int level,
                                      int step) {
    // Column part and level stepped by adding: vector multiplies are dear.
    const quint32 row = NoiseRow(quint32(y), seed);
    quint32 column = quint32(x0) * NoiseColumnStep;
    for (int i = 0; i < n; ++i) {
        const QRgb older = a[i], newer = b[i]; // both read: a select, not two masked loads
        out[i] = int(NoiseOf(column, row)) < level ? newer : older;
        column += NoiseColumnStep;
        level += step;
    }
}

// Ramps run in pieces short enough for 32-bit levels: a level far outside 0 ... 65536 is cut back to
// one that still lies outside over the whole piece.
template <class Piece> void InPieces(int n, qint64 level, int& step, Piece piece) {
    constexpr int Length = 1024;
    constexpr qint64 Far = qint64(1) << 29;
    step = std::clamp(step, -(1 << 18), 1 << 18);
    for (int done = 0; done < n; done += Length)
        piece(done, std::min(Length, n - done), int(std::clamp(level + qint64(step) * done, -Far, Far)));
}

void Blend(QRgb* out, const QRgb* a, const QRgb* b, int n, qint64 level, int step) {
    if (step == 0) {
        const int weight = int(std::clamp<qint64>(level, 0, FullLevel) >> 8);
        if (weight == 0) return Copy(out, a, n);
        if (weight == 256) return Copy(out, b, n);
        return BlendEvenly(out, a, b, n, weight);
    }
    InPieces(n, level, step, [&](int done, int count, int start) {
        BlendRamp(out + done, a + done, b + done, count, start, step);
    });
}

void Dither(QRgb* out, const QRgb* a, const QRgb* b, int x0, int n, int y, quint32 seed, qint64 level,
            int step) {
    InPieces(n, level, step, [&](int done, int count, int start) {
        DitherRamp(out + done, a + done, b + done, x0 + done, count, y, seed, start, step);
    });
}

void GatherEach(QRgb* __restrict out, const QRgb* __restrict in, const int* __restrict columns, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = in[columns[i]];
}

// Stretched columns run steadily in one direction, so eight neighbours of the frame mostly come from
// at most sixteen neighbours of the source: one or two loads and a shuffle instead of eight loads.
__attribute__((target("avx2"))) void GatherShuffled(QRgb* __restrict out, const QRgb* __restrict in,
                                                    const int* __restrict columns, int n, int width) {
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i seven = _mm256_set1_epi32(7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const int first = std::min(columns[i], columns[i + 7]);
        if (std::max(columns[i], columns[i + 7]) - first >= 16 || first + 16 > width) {
            GatherEach(out + i, in, columns + i, 8);
            continue;
        }
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                            _mm256_set1_epi32(first));
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + first));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + first + 8));
        const __m256i pixels = _mm256_blendv_epi8(
            _mm256_permutevar8x32_epi32(low, at),
            _mm256_permutevar8x32_epi32(high, _mm256_sub_epi32(at, eight)), _mm256_cmpgt_epi32(at, seven));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
    }
    GatherEach(out + i, in, columns + i, n - i);
}

// `columns` must run steadily one way; `width` is the source's row length.
void Gather(QRgb* out, const QRgb* in, const int* columns, int n, int width) {
    static const bool shuffles = __builtin_cpu_supports("avx2");
    if (shuffles) return GatherShuffled(out, in, columns, n, width);
    GatherEach(out, in, columns, n);
}

// A layer worked out for the frame: the pixels it covers and the source column of each.
struct Placement {
    const Layer* layer = nullptr;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int shift = 0;            // source column - frame column, when `columns` is empty
    std::vector<int> columns; // else the source column of each of x0 ... x1 - 1
};

Placement Place(const Canvas& c, const Layer& layer) {
    Placement placed;
    placed.layer = &layer;
    placed.x0 = std::clamp(Px(layer.clip.left()), 0, c.w);
    placed.x1 = std::clamp(Px(layer.clip.right()), placed.x0, c.w);
    placed.y0 = std::clamp(Px(layer.clip.top()), 0, c.h);
    placed.y1 = std::clamp(Px(layer.clip.bottom()), placed.y0, c.h);
    const double kx = layer.area.width() / layer.onto.width();
    auto column = [&](int x) { return std::floor(layer.area.left() + (x + 0.5 - layer.onto.left()) * kx); };
    const int n = placed.x1 - placed.x0;
    if (n == 0) return placed;
    const double first = column(placed.x0);
    if (kx == 1.0 && first >= 0 && first + n <= c.w) {
        placed.shift = int(first) - placed.x0;
        return placed;
    }
    placed.columns.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        placed.columns[size_t(i)] = int(std::clamp(column(placed.x0 + i), 0.0, c.w - 1.0));
    return placed;
}

// Row y of a layer, columns [x0, x1).
MORVANE_VECTOR_CLONES void Sample(const Canvas& c, const Placement& placed, int y, int x0, int x1) {
    const Layer& layer = *placed.layer;
    const double row =
        layer.area.top() + (y + 0.5 - layer.onto.top()) * layer.area.height() / layer.onto.height();
    const QRgb* in = layer.source.row(std::clamp(int(std::floor(row)), 0, c.h - 1));
    QRgb* out = c.row(y) + x0;
    if (placed.columns.empty()) return Copy(out, in + x0 + placed.shift, x1 - x0);
    Gather(out, in, placed.columns.data() + (x0 - placed.x0), x1 - x0, c.w);
}

// Columns [x0, x1) of row y from the layers from index i down; black under them all.
void FillRow(const Canvas& c, int y, const std::vector<const Placement*>& layers, size_t i, int x0, int x1) {
    for (; x0 < x1; ++i) {
        if (i == layers.size()) return Copy(c.row(y) + x0, c.black.row(0) + x0, x1 - x0);
        const Placement& placed = *layers[i];
        const int a = std::max(x0, placed.x0);
        const int b = std::min(x1, placed.x1);
        if (a >= b) continue;
        FillRow(c, y, layers, i + 1, x0, a);
        Sample(c, placed, y, a, b);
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
    std::vector<Placement> placements;
    placements.reserve(topFirst.size());
    for (const Layer& layer : topFirst)
        placements.push_back(Place(c, layer));
    ForShortRowBands(c.h, FrameBandRows, [&](int first, int end) {
        std::vector<const Placement*> onRow;
        for (int y = first; y < end; ++y) {
            onRow.clear();
            for (const Placement& placed : placements)
                if (placed.y0 <= y && y < placed.y1) onRow.push_back(&placed);
            FillRow(c, y, onRow, 0, 0, c.w);
        }
    });
}

int Level(double fraction) {
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * FullLevel));
}

void Merge(RowSpans& spans) {
    // Parts arrive nearly in order, so sorting by insertion costs little.
    for (size_t i = 1; i < spans.size(); ++i) {
        const Span s = spans[i];
        size_t j = i;
        for (; j > 0 && spans[j - 1].x0 > s.x0; --j)
            spans[j] = spans[j - 1];
        spans[j] = s;
    }
    RowSpans::iterator last = spans.end();
    RowSpans::iterator kept = spans.begin();
    for (const Span& s : spans) {
        if (s.x1 <= s.x0) continue;
        if (last != spans.end() && last->mix == Mix::New && s.mix == Mix::New && s.x0 <= last->x1) {
            last->x1 = std::max(last->x1, s.x1);
        } else {
            *kept = s;
            last = kept++;
        }
    }
    spans.erase(kept, spans.end());
}

MORVANE_VECTOR_CLONES void WriteRow(const Canvas& c, int y, Source old, Source neu, const RowSpans& spans) {
    QRgb* out = c.row(y);
    const QRgb* a = old.row(y);
    const QRgb* b = neu.row(y);
    int x = 0;
    for (const Span& s : spans) {
        const int x0 = std::clamp(s.x0, x, c.w);
        const int x1 = std::clamp(s.x1, x0, c.w);
        if (x1 == x0) continue;
        Copy(out + x, a + x, x0 - x);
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
    m.alongX = (side == Side::Left || side == Side::Right) == alongTravel;
    // A mirrored side runs the level from the other edge.
    const bool mirrored = alongTravel && (side == Side::Right || side == Side::Bottom);
    if (mirrored) std::swap(m.level0, m.level1);
    return m;
}

void DrawMaskRects(const Canvas& c, Source old, Source neu, std::span<const MaskRect> rects) {
    // Worked out once: the pixels each covers, and its level where that does not change by row.
    struct Placed {
        const MaskRect* rect;
        int y0, y1;
        Span span;
    };
    std::vector<Placed> placed;
    for (const MaskRect& m : rects) {
        Placed p{&m, std::clamp(Px(m.r.top()), 0, c.h), std::clamp(Px(m.r.bottom()), 0, c.h),
                 Span{Px(m.r.left()), Px(m.r.right()), m.mix}};
        if (p.y1 <= p.y0 || p.span.x1 <= p.span.x0) continue;
        if (m.mix != Mix::New && m.alongX) {
            const double slope = (m.level1 - m.level0) / m.r.width();
            p.span.level = int(std::lround((m.level0 + slope * (p.span.x0 + 0.5 - m.r.left())) * FullLevel));
            p.span.step = int(std::lround(slope * FullLevel));
        }
        placed.push_back(p);
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.y0 != b.y0 ? a.y0 < b.y0 : a.span.x0 < b.span.x0;
    });
    DrawMask(
        c, old, neu,
        [&placed, active = std::vector<const Placed*>(), next = size_t(0)](int y, RowSpans& spans) mutable {
            // Added before the ended ones leave: a band's first row meets rectangles that ended above it.
            for (; next < placed.size() && placed[next].y0 <= y; ++next)
                active.push_back(&placed[next]);
            std::erase_if(active, [y](const Placed* p) { return p->y1 <= y; });
            for (const Placed* p : active) {
                Span s = p->span;
                const MaskRect& m = *p->rect;
                if (m.mix != Mix::New && !m.alongX)
                    s.level = Level(m.level0 + (m.level1 - m.level0) * (y + 0.5 - m.r.top()) / m.r.height());
                spans.push_back(s);
            }
            Merge(spans);
        });
}

PolygonEdges::PolygonEdges(const QPolygonF& polygon, int h) {
    const double top = 0.5, bottom = h - 0.5; // the first and last row's centre
    for (qsizetype i = 0, count = polygon.size(); i < count; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[i + 1 < count ? i + 1 : 0];
        const bool above = a.y() <= top && b.y() <= top, below = a.y() > bottom && b.y() > bottom;
        if (!above && !below) edges.push_back({a.x(), a.y(), b.y(), b.x() - a.x(), b.y() - a.y()});
    }
}

void PolygonEdges::spans(int y, int w, RowSpans& spans) const {
    const double yc = y + 0.5;
    thread_local std::vector<double> xs; // kept from row to row: no allocation per row
    xs.clear();
    for (const Edge& e : edges)
        if ((e.y <= yc) != (e.yEnd <= yc)) xs.push_back(e.x + (yc - e.y) * e.dx / e.dy);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
        spans.push_back({std::clamp(Px(xs[i]), 0, w), std::clamp(Px(xs[i + 1]), 0, w)});
}
