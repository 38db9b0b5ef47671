#include "transitions/TransitionFamilies.h"

#include <algorithm>
#include <cmath>

namespace {

double Random(quint32 i, quint32 j, quint32 seed) {
    return Noise16(i, j, seed) / 65536.0;
}

// Progress of a part that starts at `start` (0 ... lead) of the run and takes the rest of it.
double Delayed(double p, double start, double lead) {
    return std::clamp((p - start) / (1 - lead), 0.0, 1.0);
}

// Cells about a sixteenth of the frame's shorter side.
double CellSize(const Canvas& c) {
    return std::max(2.0, std::round(std::min(c.w, c.h) / 16.0));
}

void DrawRects(const Canvas& c, const std::vector<MaskRect>& rects) {
    DrawMaskRects(c, rects);
}

// ---- Shreds: strips, each with its own ragged edge.

struct ShredPlan {
    Shred shred;
    double l, m, thickness;
    std::vector<double> edges; // per strip, how far along it the new picture has come
};

ShredPlan Plan(const Canvas& c, Shred shred, quint32 salt) {
    ShredPlan plan{shred,
                   double(c.along(shred.side)),
                   double(c.across(shred.side)),
                   std::max(2.0, std::round(std::min(c.w, c.h) / 60.0)),
                   {}};
    const double jag = plan.l / 4;
    const int strips = int(std::ceil(plan.m / plan.thickness));
    for (int i = 0; i < strips; ++i)
        plan.edges.push_back(c.p * (plan.l + jag) - jag * Random(i, salt, c.seed));
    return plan;
}

// The strips (columns) that an edge has reached at u along the travel; the shape is chosen once per
// row, not once per strip.
void ReachedStrips(const ShredPlan& plan, double u, RowSpans& spans) {
    auto each = [&](auto reached) {
        for (size_t j = 0; j < plan.edges.size(); ++j)
            if (reached(plan.edges[j])) AddSpan(spans, int(j * plan.thickness), int((j + 1) * plan.thickness));
    };
    switch (plan.shred.shape) {
    case ShredShape::FromEdge:
        return each([u](double e) { return u < e; });
    case ShredShape::OutFromMiddle:
        return each([u, middle = plan.l / 2](double e) { return std::abs(u - middle) < e / 2; });
    case ShredShape::InFromBothEnds:
        return each([u, l = plan.l](double e) { return u < e / 2 || u > l - e / 2; });
    }
}

void ShredSpans(const Canvas& c, const ShredPlan& plan, int y, RowSpans& spans) {
    const Side side = plan.shred.side;
    if (side == Side::Top || side == Side::Bottom) {
        // Strips are columns: each is in or out on this row.
        return ReachedStrips(plan, side == Side::Top ? y + 0.5 : c.h - y - 0.5, spans);
    }
    const double e = plan.edges[size_t((y + 0.5) / plan.thickness)];
    // Spans along u, mirrored for the right side.
    auto add = [&](double u0, double u1) {
        if (u1 <= u0) return;
        spans.push_back(side == Side::Left ? Span{int(std::lround(u0)), int(std::lround(u1))}
                                           : Span{int(std::lround(c.w - u1)), int(std::lround(c.w - u0))});
    };
    switch (plan.shred.shape) {
    case ShredShape::FromEdge:
        return add(0, e);
    case ShredShape::OutFromMiddle:
        return add((plan.l - e) / 2, (plan.l + e) / 2);
    case ShredShape::InFromBothEnds:
        return add(0, e / 2), add(plan.l - e / 2, plan.l);
    }
}

double Bounce(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5 / d, n * t * t + 0.75;
    if (t < 2.5 / d) return t -= 2.25 / d, n * t * t + 0.9375;
    return t -= 2.625 / d, n * t * t + 0.984375;
}

// Grid cells in Left terms (u along, v across), each drawn as a rectangle grown from its centre to
// the fraction `grown(i, j, columns)` of its size.
template <class Grown> std::vector<MaskRect> GrowingCells(const Canvas& c, Side side, Grown grown) {
    const double cell = CellSize(c), l = c.along(side), m = c.across(side);
    const int columns = int(std::ceil(l / cell)), rows = int(std::ceil(m / cell));
    std::vector<MaskRect> rects;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const double q = grown(i, j, columns);
            if (q <= 0) continue;
            const QRectF box(i * cell, j * cell, cell, cell);
            const QRectF grownBox(box.center().x() - q * cell / 2, box.center().y() - q * cell / 2, q * cell,
                                  q * cell);
            rects.push_back(Turned(c, MaskRect{grownBox}, side));
        }
    }
    return rects;
}

} // namespace

void Shredded(const Canvas& c, Shred first, std::optional<Shred> second) {
    std::vector<ShredPlan> plans{Plan(c, first, 1)};
    if (second) plans.push_back(Plan(c, *second, 2));
    DrawMask(c, [&](int y, RowSpans& spans) {
        for (const ShredPlan& plan : plans)
            ShredSpans(c, plan, y, spans);
        Merge(spans);
    });
}

void RandomBoxes(const Canvas& c) {
    const double cell = CellSize(c);
    std::vector<MaskRect> rects;
    for (int i = 0; i * cell < c.w; ++i)
        for (int j = 0; j * cell < c.h; ++j)
            if (Random(i, j, c.seed) < c.p) rects.push_back(MaskRect{QRectF(i * cell, j * cell, cell, cell)});
    DrawRects(c, rects);
}

void RectangularShred(const Canvas& c) {
    DrawRects(c, GrowingCells(c, Side::Left, [&](int i, int j, int) {
                  return Delayed(c.p, 0.6 * Random(i, j, c.seed), 0.6);
              }));
}

void Rectangles(const Canvas& c, Side side) {
    DrawRects(c, GrowingCells(c, side, [&](int i, int, int columns) {
                  return Delayed(c.p, 0.6 * i / std::max(1, columns - 1), 0.6);
              }));
}

void TriangularShred(const Canvas& c) {
    // Each cell is cut along its rising diagonal; the halves drop in from the bottom right towards the
    // top left, a little out of turn.
    const double cell = CellSize(c);
    const int columns = int(std::ceil(c.w / cell)), rows = int(std::ceil(c.h / cell));
    const double steps = columns + rows;
    auto shown = [&](int i, int j, int half) {
        const double order = 1 - (i + j + 0.5 * half + 0.5) / steps;
        return 0.7 * order + 0.3 * Random(2 * i + half, j, c.seed) < c.p;
    };
    DrawMask(c, [&](int y, RowSpans& spans) {
        const int j = int((y + 0.5) / cell);
        const double cut = (1 - (y + 0.5 - j * cell) / cell) * cell;
        for (int i = 0; i < columns; ++i) {
            const double left = i * cell;
            if (shown(i, j, 0)) AddSpan(spans, int(left), int(std::lround(left + cut)));
            if (shown(i, j, 1)) AddSpan(spans, int(std::lround(left + cut)), int(left + cell));
        }
        Merge(spans);
    });
}

void Blinds(const Canvas& c, Side side, bool uneven) {
    // Slats across the travel, each opening from its own leading edge; uneven ones differ in width
    // and open a little later the further they lie.
    constexpr int Slats = 12;
    const double l = c.along(side), m = c.across(side), even = l / std::min<double>(l, Slats);
    std::vector<MaskRect> rects;
    int k = 0;
    for (double u = 0; u < l; ++k) {
        const double width = uneven ? even * (0.4 + 1.2 * Random(k, 3, c.seed)) : even;
        const double q = uneven ? Delayed(c.p, 0.3 * u / l, 0.3) : c.p;
        rects.push_back(Turned(c, MaskRect{QRectF(u, 0, q * width, m)}, side));
        u += width;
    }
    DrawRects(c, rects);
}

void CrisscrossWipe(const Canvas& c, Crisscross pattern) {
    // Bars across and down the frame, each wiping along its length; a bar starts the later the
    // further it lies from where the other set starts, so the lattice grows from a corner.
    constexpr int Bars = 8;
    const int rowBars = std::clamp(c.h, 1, Bars), columnBars = std::clamp(c.w, 1, Bars);
    auto reach = [&](int index, int count, bool fromFar, double length) {
        const double order = double(fromFar ? count - 1 - index : index) / std::max(1, count - 1);
        const double q = Delayed(c.p, 0.5 * order, 0.5);
        return (pattern.bounce ? Bounce(q) : q) * length;
    };
    auto opposite = [](bool alternate, int index) { return alternate && index % 2 == 1; };
    std::vector<double> columnReach(static_cast<size_t>(columnBars));
    for (int j = 0; j < columnBars; ++j)
        columnReach[size_t(j)] = reach(j, columnBars, pattern.rowsFrom == Side::Right, c.h);
    DrawMask(c, [&](int y, RowSpans& spans) {
        const int i = std::min(rowBars - 1, int((y + 0.5) * rowBars / c.h));
        const int e = int(std::lround(reach(i, rowBars, pattern.columnsFrom == Side::Bottom, c.w)));
        const bool fromRight = (pattern.rowsFrom == Side::Right) != opposite(pattern.rowsAlternate, i);
        spans.push_back(fromRight ? Span{c.w - e, c.w} : Span{0, e});
        for (int j = 0; j < columnBars; ++j) {
            const bool fromBottom =
                (pattern.columnsFrom == Side::Bottom) != opposite(pattern.columnsAlternate, j);
            const double v = fromBottom ? c.h - y - 0.5 : y + 0.5;
            if (v < columnReach[size_t(j)])
                spans.push_back({c.w * j / columnBars, c.w * (j + 1) / columnBars});
        }
        Merge(spans);
    });
}
