/*
 * Builds the area where the new picture shows at progress c.p for the wipe, sweep and
 * rotating-shape kinds, and hands it to the shared mask drawers. Each effect gives that area as a
 * few rectangles (DrawMaskRects), as pixel spans per row from a callback (DrawMask), or as
 * polygons turned into row spans through PolygonEdges. Rectangles for a side are built with the
 * length along it and the breadth across it, starting from that side, and placed by Turned. Every
 * shape is sized so that at c.p = 1 it covers the whole frame.
 */
#include "transitions/TransitionFamilies.h"

#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Lets callers pass the rectangles as a braced list; the list lives until the call returns.
void DrawRects(const Canvas& c, std::initializer_list<MaskRect> rects) {
    DrawMaskRects(c, std::span<const MaskRect>(rects.begin(), rects.size()));
}

// The spans of row y inside (or outside) a circle.
void CircleSpans(const Canvas& c, QPointF centre, double radius, int y, bool inside, RowSpans& spans) {
    // Measured from the row's pixel centres. For example, a centre x of 50, radius 10 and dy 0.5
    // give half 9.987, x0 = ceil(39.513) = 40 and x1 = ceil(59.487) = 60: the span [40, 60), 20
    // pixels.
    const double dy = y + 0.5 - centre.y();
    // A negative half marks a row the circle misses, including every row when the radius is 0.
    const double half = radius > std::abs(dy) ? std::sqrt(radius * radius - dy * dy) : -1;
    const int x0 = half < 0 ? c.w : int(std::ceil(centre.x() - half - 0.5));
    const int x1 = half < 0 ? c.w : int(std::ceil(centre.x() + half - 0.5));
    // Inside, a missed row pushes the empty span {w, w}. Outside, a missed row gets the whole row,
    // and a hit row gets the two pieces on either side of the chord.
    if (inside)
        spans.push_back({x0, x1});
    else if (half < 0)
        spans.push_back({0, c.w});
    else
        spans.push_back({0, x0}), spans.push_back({x1, c.w});
}

void DrawPolygons(const Canvas& c, const std::vector<QPolygonF>& polygons) {
    // Edges are built once per polygon, not once per row.
    std::vector<PolygonEdges> edges;
    for (const QPolygonF& polygon : polygons)
        edges.emplace_back(polygon, c.h);
    DrawMask(c, [&](int y, RowSpans& spans) {
        for (const PolygonEdges& polygon : edges)
            polygon.spans(y, c.w, spans);
        // Spans from several polygons can overlap or come out of order, so they go through Merge.
        // A single polygon's spans are left as they are.
        if (polygons.size() > 1) Merge(spans);
    });
}

// A slice of a disc around `pivot` from angle a0 to a1 (degrees, clockwise on screen), reaching
// past the frame.
QPolygonF Wedge(const Canvas& c, QPointF pivot, double a0, double a1) {
    // Twice the width plus height, so the arc lies well outside the frame from any pivot inside or
    // on it.
    const double radius = 2.0 * (c.w + c.h);
    // One step per 5 degrees, at least one. A 90 degree wedge gets 18 steps, so 19 arc points
    // follow the pivot.
    const int steps = std::max(1, int(std::ceil(std::abs(a1 - a0) / 5)));
    QPolygonF wedge{pivot};
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * std::numbers::pi / 180;
        wedge << pivot + radius * QPointF(std::cos(a), std::sin(a));
    }
    return wedge;
}

// A polygon around the middle of the frame, turned by `degrees`.
QPolygonF AroundCentre(const Canvas& c, const QPolygonF& shape, double degrees) {
    // The shape's points are relative to the frame's middle: they are rotated by the usual matrix
    // and then moved to the centre.
    const double a = degrees * std::numbers::pi / 180;
    const double cosA = std::cos(a), sinA = std::sin(a);
    QPolygonF placed;
    for (const QPointF& q : shape)
        placed << QPointF(c.w / 2.0 + q.x() * cosA - q.y() * sinA, c.h / 2.0 + q.x() * sinA + q.y() * cosA);
    return placed;
}

double HalfDiagonal(const Canvas& c) {
    // The distance from the centre to any corner, so a circle of this radius about the centre
    // covers the frame.
    return std::hypot(c.w, c.h) / 2;
}

} // namespace

void Wipe(const Canvas& c, Side side, WipeEdge edge) {
    const double l = c.along(side), m = c.across(side);
    // A hard edge is a single solid rectangle, p times the length deep.
    if (edge == WipeEdge::Hard) return DrawRects(c, {Turned(c, MaskRect{QRectF(0, 0, c.p * l, m)}, side)});
    // The new picture fades or dusts in over a band that travels ahead of its edge.
    const double band = edge == WipeEdge::Soft ? l / 5 : l / 3;
    // The band starts fully off the starting side (reached = -band at p = 0) and ends just past
    // the far side (reached = l at p = 1). For example, a soft wipe with l = 1000 has band = 200,
    // and at p = 0.5 it gives reached = 400: solid to 400, blended from 400 to 600.
    const double reached = c.p * (l + band) - band;
    // Soft wipes blend across the band; speckled ones dither.
    const Mix mix = edge == WipeEdge::Soft ? Mix::Blend : Mix::Dither;
    DrawRects(c, {Turned(c, MaskRect{QRectF(0, 0, std::max(0.0, reached), m)}, side),
                  Turned(c, MaskRect{QRectF(reached, 0, band, m), mix, 1, 0}, side)});
}

void WipeFromCorner(const Canvas& c, Corner corner) {
    DrawRects(c, {MaskRect{c.atCorner(corner, c.p * c.w, c.p * c.h)}});
}

void WipeOutFromCenter(const Canvas& c) {
    DrawRects(c, {MaskRect{c.centred(c.p * c.w, c.p * c.h)}});
}

void WipeInToCenter(const Canvas& c) {
    // The hole shrinks from the full frame to nothing, and the four bands around it (top, bottom,
    // left, right) overlap at the corners.
    const QRectF hole = c.centred((1 - c.p) * c.w, (1 - c.p) * c.h);
    DrawRects(c, {MaskRect{QRectF(0, 0, c.w, hole.top())}, MaskRect{QRectF(0, hole.bottom(), c.w, c.h)},
                  MaskRect{QRectF(0, 0, hole.left(), c.h)}, MaskRect{QRectF(hole.right(), 0, c.w, c.h)}});
}

void WipeOutFromMiddle(const Canvas& c, Side side) {
    const double l = c.along(side), m = c.across(side);
    // Centred along the side. For example, l = 800 at p = 0.25 starts at 300 and spans 300 to 500.
    DrawRects(c, {Turned(c, MaskRect{QRectF((1 - c.p) * l / 2, 0, c.p * l, m)}, side)});
}

void WipeInFromBothEnds(const Canvas& c, Side side) {
    // Each end reaches half the length, so the two meet in the middle at p = 1.
    const double l = c.along(side), m = c.across(side), reach = c.p * l / 2;
    DrawRects(c, {Turned(c, MaskRect{QRectF(0, 0, reach, m)}, side),
                  Turned(c, MaskRect{QRectF(l - reach, 0, reach, m)}, side)});
}

void QuartersWipe(const Canvas& c) {
    // Each corner rectangle grows to half the frame, so the four tile it at p = 1.
    const double w = c.p * c.w / 2, h = c.p * c.h / 2;
    DrawRects(c, {MaskRect{c.atCorner(Corner::TopLeft, w, h)}, MaskRect{c.atCorner(Corner::TopRight, w, h)},
                  MaskRect{c.atCorner(Corner::BottomLeft, w, h)},
                  MaskRect{c.atCorner(Corner::BottomRight, w, h)}});
}

void CurvedWipe(const Canvas& c, Side side) {
    // The edge bulges forward in the middle by a third of the way.
    const double l = c.along(side), m = c.across(side), bulge = l / 3;
    // The tip runs the length plus the bulge, so at p = 1 the row ends (front minus bulge) reach
    // the far side.
    const double front = c.p * (l + bulge);
    if (side == Side::Left || side == Side::Right) {
        return DrawMask(c, [&](int y, RowSpans& spans) {
            // v runs from -1 at the first row to 1 at the last, so the edge is a parabola: front
            // in the middle row, front - bulge at the ends.
            const double v = 2 * (y + 0.5) / m - 1;
            const int reach = int(std::lround(front - bulge * v * v));
            spans.push_back(side == Side::Left ? Span{0, reach} : Span{c.w - reach, c.w});
        });
    }
    DrawMask(c, [&](int y, RowSpans& spans) {
        const double u = side == Side::Top ? y + 0.5 : c.h - y - 0.5;
        // Solving u = front - bulge * v * v for v gives |v| = sqrt(depth), so the span at this row
        // is that fraction of the half breadth on either side of the middle. Rows the tip has not
        // reached have depth <= 0 and get no span. Past depth 1, the span reaches beyond both ends
        // of the row.
        const double depth = (front - u) / bulge;
        if (depth <= 0) return;
        const double half = std::sqrt(depth) * m / 2;
        spans.push_back({int(std::lround(m / 2 - half)), int(std::lround(m / 2 + half))});
    });
}

void CurvedWipeFromCorner(const Canvas& c, Corner corner) {
    // The radius grows to the full diagonal, so at p = 1 the circle reaches the opposite corner.
    const double radius = c.p * 2 * HalfDiagonal(c);
    DrawMask(c, [&](int y, RowSpans& spans) { CircleSpans(c, c.corner(corner), radius, y, true, spans); });
}

void CircularWipe(const Canvas& c, bool outFromCenter) {
    const QPointF centre(c.w / 2.0, c.h / 2.0);
    // Inward, the area is outside a shrinking circle. At p = 1 the radius is 0, every row misses
    // it, and every row is whole.
    const double radius = (outFromCenter ? c.p : 1 - c.p) * HalfDiagonal(c);
    DrawMask(c, [&](int y, RowSpans& spans) { CircleSpans(c, centre, radius, y, outFromCenter, spans); });
}

void DiagonalWipe(const Canvas& c, Corner corner) {
    const QPointF at = c.corner(corner);
    // The legs grow to twice the width and height. At p = 1 the hypotenuse x/(2w) + y/(2h) = 1
    // passes exactly through the opposite corner (0.5 + 0.5), so the triangle covers the frame.
    const double dx = OnRight(corner) ? -2 * c.p * c.w : 2 * c.p * c.w;
    const double dy = OnBottom(corner) ? -2 * c.p * c.h : 2 * c.p * c.h;
    DrawPolygons(c, {QPolygonF{at, at + QPointF(dx, 0), at + QPointF(0, dy)}});
}

void DiagonalSweep(const Canvas& c, bool clockwise) {
    // Two arms turning about opposite corners, each until it lies along the diagonal between them.
    const double diagonal = std::atan2(c.h, c.w) * 180 / std::numbers::pi;
    const double from = clockwise ? 0 : 90;
    // Clockwise arms turn from 0 toward the diagonal; counter-clockwise arms turn from 90 back
    // toward it. At p = 1 the two wedges meet along the diagonal and together fill the frame.
    const double to = from + (clockwise ? 1 : -1) * c.p * (clockwise ? diagonal : 90 - diagonal);
    DrawPolygons(c, {Wedge(c, c.corner(Corner::TopLeft), from, to),
                     Wedge(c, c.corner(Corner::BottomRight), 180 + from, 180 + to)});
}

void Sweep(const Canvas& c, bool clockwise) {
    const QPointF centre(c.w / 2.0, c.h / 2.0);
    // Starts at -90, straight up, since y grows downward, and turns a full circle by p = 1.
    const double turn = 360 * c.p;
    DrawPolygons(c, {clockwise ? Wedge(c, centre, -90, -90 + turn) : Wedge(c, centre, -90 - turn, -90)});
}

void Starburst(const Canvas& c) {
    constexpr int Rays = 12;
    const QPointF centre(c.w / 2.0, c.h / 2.0);
    std::vector<QPolygonF> rays;
    for (int i = 0; i < Rays; ++i) {
        // The rays start 30 degrees apart, and each widens by up to 30 degrees, so neighbours meet
        // at p = 1.
        const double a0 = -90 + 360.0 * i / Rays;
        rays.push_back(Wedge(c, centre, a0, a0 + 360.0 / Rays * c.p));
    }
    DrawPolygons(c, rays);
}

void RotationalRectangle(const Canvas& c) {
    // Half a turn while it grows; at full size it covers the frame whatever its angle.
    const double w = c.p * HalfDiagonal(c) * 2, h = c.p * HalfDiagonal(c) * 2 * c.h / std::max(1, c.w);
    const QPolygonF rect{QPointF(-w / 2, -h / 2), QPointF(w / 2, -h / 2), QPointF(w / 2, h / 2),
                         QPointF(-w / 2, h / 2)};
    // The turn falls from 180 degrees to 0, so the rectangle ends upright.
    DrawPolygons(c, {AroundCentre(c, rect, (1 - c.p) * 180)});
}

void RotationalStar(const Canvas& c) {
    // Five points, the inner corners half as far out; at full size the inner ones clear the frame.
    const double outer = c.p * 2.2 * HalfDiagonal(c);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // The ten points are 36 degrees apart starting straight up; even points are outer tips and
        // odd points inner corners.
        const double a = (-90 + 36.0 * i) * std::numbers::pi / 180;
        const double r = i % 2 == 0 ? outer : outer / 2;
        star << QPointF(r * std::cos(a), r * std::sin(a));
    }
    DrawPolygons(c, {AroundCentre(c, star, (1 - c.p) * 144)});
}
