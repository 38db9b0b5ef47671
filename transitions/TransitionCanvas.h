#pragma once
// What every transition draws with: the frame being drawn, the pictures it takes pixels from, and two
// ways of filling it row by row, so that each pixel of the frame is written once.
//  - Layers: pictures placed on the frame, each stretched onto a rectangle and seen through a clip,
//    the first in the list on top (slides, pushes, expands, squeezes, ...).
//  - Masks: per row, the spans where the new picture shows over the old one, fully, blended or
//    dithered (wipes, shapes, shreds, blinds, speckles, ...).

#include "pixels/RowBands.h"

#include <QImage>
#include <QRectF>

#include <span>
#include <vector>

// A picture to take pixels from: the rows of an image, or one row of black repeated.
struct Source {
    const uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    const QRgb* row(int y) const { return reinterpret_cast<const QRgb*>(bits + y * bytesPerLine); }
};

// The side an effect starts from; other effects are drawn for Left and turned to the others.
enum class Side { Left, Right, Top, Bottom };
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
inline bool OnRight(Corner k) {
    return k == Corner::TopRight || k == Corner::BottomRight;
}
inline bool OnBottom(Corner k) {
    return k == Corner::BottomLeft || k == Corner::BottomRight;
}

struct Canvas {
    Source from, to, black;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int w = 0, h = 0;
    double p = 0; // progress, strictly between 0 and 1
    quint32 seed = 0;

    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits + y * bytesPerLine); }
    // Length along and across the travel of an effect starting from `side`.
    int along(Side side) const { return side == Side::Left || side == Side::Right ? w : h; }
    int across(Side side) const { return side == Side::Left || side == Side::Right ? h : w; }
    // A rectangle given as (along, across) for an effect from Left, placed for `side`. Widths may be
    // negative: the edges map one by one, so a mirrored picture stays mirrored.
    QRectF turned(const QRectF& r, Side side) const;
    QPointF corner(Corner k) const { return QPointF(OnRight(k) ? w : 0, OnBottom(k) ? h : 0); }
    // A rectangle of the given size in corner `k`.
    QRectF atCorner(Corner k, double width, double height) const {
        return QRectF(OnRight(k) ? w - width : 0, OnBottom(k) ? h - height : 0, width, height);
    }
    // A rectangle of the given size in the middle.
    QRectF centred(double width, double height) const {
        return QRectF((w - width) / 2, (h - height) / 2, width, height);
    }
};

// ---- Layers

struct Layer {
    Source source;
    QRectF area; // in the source's pixels
    QRectF onto; // where `area` lands on the frame
    QRectF clip; // the part of the frame it covers (normalised, inside `onto`)
};

// Part of `source` stretched onto `onto`.
Layer Placed(Source source, const QRectF& area, const QRectF& onto);
// The whole of `source` stretched onto `onto`.
Layer Placed(const Canvas& c, Source source, const QRectF& onto);
// The same layer for an effect from `side`, given in Left terms.
Layer Turned(const Canvas& c, Layer layer, Side side);

// Draws the layers (first on top); what none covers is black.
void DrawLayers(const Canvas& c, std::span<const Layer> topFirst);

// ---- Masks

enum class Mix : quint8 { New, Blend, Dither };

// Columns [x0, x1) of a row: the new picture (Mix::New), or old and new mixed by a level of the new
// one in 0 ... 65536 that starts at `level` at x0 and changes by `step` per column (blended, or
// dithered by a noise seeded per run).
struct Span {
    int x0 = 0, x1 = 0;
    Mix mix = Mix::New;
    int level = 65536, step = 0;
};
using RowSpans = std::vector<Span>;

constexpr int FullLevel = 65536;
int Level(double fraction);

// Appends the new picture over [x0, x1), joined to the last span when they touch.
inline void AddSpan(RowSpans& spans, int x0, int x1) {
    if (!spans.empty() && spans.back().mix == Mix::New && spans.back().x1 == x0)
        spans.back().x1 = x1;
    else
        spans.push_back({x0, x1});
}
// Sorts New spans and merges those that overlap (for shapes made of several parts).
void Merge(RowSpans& spans);
// Writes row y: `neu` inside the spans (sorted, disjoint), `old` elsewhere.
void WriteRow(const Canvas& c, int y, Source old, Source neu, const RowSpans& spans);

// Frames are drawn in bands of about this many rows, shared out among the processing threads.
constexpr int FrameBandRows = 64;

// Fills the frame row by row from the spans `rowSpans(y, spans)` gives, in bands of rows on the
// processing threads. Each band calls its own copy of `rowSpans`, in row order, so a row function
// may keep what it worked out for the rows above.
template <class RowFn> void DrawMask(const Canvas& c, Source old, Source neu, const RowFn& rowSpans) {
    ForShortRowBands(c.h, FrameBandRows, [&](int first, int end) {
        RowFn band = rowSpans;
        RowSpans spans;
        spans.reserve(256);
        for (int y = first; y < end; ++y) {
            spans.clear();
            band(y, spans);
            WriteRow(c, y, old, neu, spans);
        }
    });
}
template <class RowFn> void DrawMask(const Canvas& c, const RowFn& rowSpans) {
    DrawMask(c, c.from, c.to, rowSpans);
}

// A rectangle of the mask: New, or mixed by a level that goes linearly from `level0` at its left
// (top) edge to `level1` at its right (bottom) edge.
struct MaskRect {
    QRectF r;
    Mix mix = Mix::New;
    double level0 = 1, level1 = 1;
    bool alongX = true;
};
// The same mask rectangle for an effect from `side`, given in Left terms.
MaskRect Turned(const Canvas& c, MaskRect m, Side side);
// The new picture inside the rectangles (New ones may overlap; mixed ones must not).
void DrawMaskRects(const Canvas& c, Source old, Source neu, std::span<const MaskRect> rects);
inline void DrawMaskRects(const Canvas& c, std::span<const MaskRect> rects) {
    DrawMaskRects(c, c.from, c.to, rects);
}

// A polygon's edges, worked out once per frame; those that cross none of the `h` rows are left out.
class PolygonEdges {
public:
    PolygonEdges(const QPolygonF& polygon, int h);
    // The spans of row y inside the polygon (even-odd), appended to `spans`.
    void spans(int y, int w, RowSpans& spans) const;

private:
    struct Edge {
        double x, y, yEnd, dx, dy; // from (x, y) by (dx, dy), ending at yEnd
    };
    std::vector<Edge> edges;
};

// A repeatable pseudo-random value in 0 ... 65535 for a cell of a run, in three steps so that loops
// along a row can step the column's part by adding NoiseColumnStep.
constexpr quint32 NoiseColumnStep = 0x9E3779B1u;
inline quint32 NoiseRow(quint32 y, quint32 seed) {
    return (y + seed * 0x85EBCA77u) * 0xC2B2AE3Du;
}
inline quint32 NoiseOf(quint32 column, quint32 row) {
    quint32 h = column ^ row;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h >> 16;
}
inline quint32 Noise16(quint32 x, quint32 y, quint32 seed) {
    return NoiseOf(x * NoiseColumnStep, NoiseRow(y, seed));
}
