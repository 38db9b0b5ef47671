/*
 * Builds moving transitions as stacks of layers handed to DrawLayers, first on top, where each
 * layer stretches part of a picture onto a rectangle and clips it. Most are written in Left terms
 * through Along, which turns every layer for the chosen side. An offset of (1 - p) times a length
 * brings a layer into place as p reaches 1.
 */
#include "transitions/TransitionFamilies.h"

#include <algorithm>

namespace {

// Layers are given for an effect from the left: u runs along the travel (0 ... l), v across (0 ... m).
struct Along {
    // The canvas and side come from brace initialisation, and l and m are then filled from them,
    // so these two must stay declared first.
    const Canvas& c;
    Side side;
    double l = c.along(side), m = c.across(side);

    QRectF whole() const { return QRectF(0, 0, l, m); }
    // The source's area `area` stretched onto `onto`, seen inside `clip`.
    Layer operator()(Source source, const QRectF& onto, const QRectF& clip, const QRectF& area) const {
        return Turned(c, Layer{source, area, onto, clip.normalized()}, side);
    }
    Layer operator()(Source source, const QRectF& onto, const QRectF& area) const {
        return (*this)(source, onto, onto, area);
    }
    Layer operator()(Source source, const QRectF& onto) const { return (*this)(source, onto, onto, whole()); }
    // A band across the frame from u0 of width du.
    QRectF band(double u0, double du) const { return QRectF(u0, 0, du, m); }
};

void Draw(const Canvas& c, std::initializer_list<Layer> topFirst) {
    DrawLayers(c, std::span<const Layer>(topFirst.begin(), topFirst.size()));
}

Layer Whole(const Canvas& c, Source source) {
    return Placed(c, source, QRectF(0, 0, c.w, c.h));
}

QRectF Quarter(const Canvas& c, Corner k) {
    return c.atCorner(k, c.w / 2.0, c.h / 2.0);
}

} // namespace

void Slide(const Canvas& c, Side side) {
    const Along a{c, side};
    // The new picture keeps its full length and enters from the start side: with l 800 and p 0.25
    // its band begins at -600, so its last 200 pixels show.
    Draw(c, {a(c.to, a.band(-(1 - c.p) * a.l, a.l)), Whole(c, c.from)});
}

void SlideFromCorner(const Canvas& c, Corner corner) {
    const double dx = (OnRight(corner) ? 1 : -1) * (1 - c.p) * c.w;
    const double dy = (OnBottom(corner) ? 1 : -1) * (1 - c.p) * c.h;
    Draw(c, {Placed(c, c.to, QRectF(dx, dy, c.w, c.h)), Whole(c, c.from)});
}

void SlideInHalves(const Canvas& c) {
    const Along a{c, Side::Top};
    const double half = a.l / 2, away = (1 - c.p) * half;
    // Each half of the new picture comes from its own end, the top half from above and the bottom
    // half from below.
    Draw(c, {a(c.to, a.band(-away, half), a.band(0, half)),
             a(c.to, a.band(half + away, half), a.band(half, half)), Whole(c, c.from)});
}

void Push(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.to, a.band(-(1 - c.p) * a.l, a.l)), a(c.from, a.band(c.p * a.l, a.l))});
}

void SlideOut(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.from, a.band(c.p * a.l, a.l)), Whole(c, c.to)});
}

void PushAndSlideOut(const Canvas& c, Side side) {
    // The new picture runs ahead of the push and slides over the old one on its way out.
    const Along a{c, side};
    // The lag is quadratic: at p 0.5 the new band spans -0.25 l to 0.75 l while the old starts at
    // 0.5 l, so the new one overlaps it on top.
    const double behind = (1 - c.p) * (1 - c.p) * a.l;
    Draw(c, {a(c.to, a.band(-behind, a.l)), a(c.from, a.band(c.p * a.l, a.l))});
}

void PushAndSqueeze(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.to, a.band(-(1 - c.p) * a.l, a.l)), a(c.from, a.band(c.p * a.l, (1 - c.p) * a.l))});
}

void Expand(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.to, a.band(0, c.p * a.l)), Whole(c, c.from)});
}

void ExpandFromCorner(const Canvas& c, Corner corner) {
    Draw(c, {Placed(c, c.to, c.atCorner(corner, c.p * c.w, c.p * c.h)), Whole(c, c.from)});
}

void ExpandOutFromCenter(const Canvas& c) {
    Draw(c, {Placed(c, c.to, c.centred(c.p * c.w, c.p * c.h)), Whole(c, c.from)});
}

void ExpandInToCenter(const Canvas& c) {
    // The new picture closes in from outside, magnified threefold at first, around a shrinking
    // window on the old one.
    const QRectF hole = c.centred((1 - c.p) * c.w, (1 - c.p) * c.h);
    // The scale falls from 3 near p 0 to 1 at p 1, so the new picture settles at its own size.
    const double scale = 1 + 2 * (1 - c.p);
    // The hole shows the old picture unscaled, since it takes the same rectangle from the source
    // as it covers, on top of the magnified new one.
    Draw(c, {Placed(c.from, hole, hole), Placed(c, c.to, c.centred(scale * c.w, scale * c.h))});
}

void ExpandIn(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.to, a.band(0, c.p * a.l)), a(c.from, a.band(c.p * a.l, (1 - c.p) * a.l))});
}

void ExpandOutFromMiddle(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.to, a.band((1 - c.p) * a.l / 2, c.p * a.l)), Whole(c, c.from)});
}

void ExpandInFromBothEnds(const Canvas& c, Side side) {
    const Along a{c, side};
    const double half = a.l / 2, reach = c.p * half;
    Draw(c, {a(c.to, a.band(0, reach), a.band(0, half)),
             a(c.to, a.band(a.l - reach, reach), a.band(half, half)), Whole(c, c.from)});
}

void SqueezeToMiddle(const Canvas& c, Side side) {
    const Along a{c, side};
    Draw(c, {a(c.from, a.band(c.p * a.l / 2, (1 - c.p) * a.l)), Whole(c, c.to)});
}

void Shrink(const Canvas& c, Corner corner) {
    Draw(c, {Placed(c, c.from, c.atCorner(corner, (1 - c.p) * c.w, (1 - c.p) * c.h)), Whole(c, c.to)});
}

void ShrinkToCenter(const Canvas& c) {
    Draw(c, {Placed(c, c.from, c.centred((1 - c.p) * c.w, (1 - c.p) * c.h)), Whole(c, c.to)});
}

void QuartersExpand(const Canvas& c) {
    std::vector<Layer> layers;
    for (Corner k : {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft, Corner::BottomRight})
        layers.push_back(Placed(c.to, Quarter(c, k), c.atCorner(k, c.p * c.w / 2, c.p * c.h / 2)));
    layers.push_back(Whole(c, c.from));
    DrawLayers(c, layers);
}

void QuartersSlide(const Canvas& c) {
    std::vector<Layer> layers;
    for (Corner k : {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft, Corner::BottomRight}) {
        const QRectF quarter = Quarter(c, k);
        const QPointF away((OnRight(k) ? 1 : -1) * (1 - c.p) * c.w / 2,
                           (OnBottom(k) ? 1 : -1) * (1 - c.p) * c.h / 2);
        layers.push_back(Placed(c.to, quarter, quarter.translated(away)));
    }
    layers.push_back(Whole(c, c.from));
    DrawLayers(c, layers);
}

void BuildUp(const Canvas& c, Side side) {
    // Ahead of the new picture its leading line of pixels is drawn out, as if laid down in strokes.
    const Along a{c, side};
    // The stroke is half the distance to the nearer end, so it is zero at both ends; at l 800 and
    // p 0.25 it is 100 pixels.
    const double reached = c.p * a.l, stroke = std::min(reached, a.l - reached) / 2;
    // The second layer takes a zero-width area at the reached column and stretches that line of
    // pixels across the stroke.
    Draw(c, {a(c.to, a.whole(), a.band(0, reached), a.whole()),
             a(c.to, a.band(reached, stroke), a.band(reached, 0)), Whole(c, c.from)});
}

void Unroll(const Canvas& c, Side side) {
    // The roll ahead of the unrolled part shows the next stretch of the picture from behind,
    // mirrored and squeezed; it thins as it unrolls.
    const Along a{c, side};
    const double reached = c.p * a.l, roll = (1 - c.p) * a.l / 8;
    Draw(c, {a(c.to, a.whole(), a.band(0, reached), a.whole()),
             a(c.to, a.band(reached, roll), a.band(reached + 2 * roll, -2 * roll)), Whole(c, c.from)});
}

void Bars(const Canvas& c, Side side, BarOrder order) {
    constexpr int Count = 16;
    const Along a{c, side};
    // There are no more bars than pixels across, so each bar is at least one pixel wide, and there
    // is at least one bar.
    const int bars = std::clamp(int(a.m), 1, Count);
    std::vector<Layer> layers;
    for (int i = 0; i < bars; ++i) {
        double q = c.p;
        bool opposite = order != BarOrder::Random && i % 2 == 1;
        // In random order, each bar starts at its own time in [0, 0.5) and takes half the run.
        if (order == BarOrder::Random) q = (c.p - 0.5 * Noise16(i, 0, c.seed) / 65536.0) / 0.5;
        // Even bars come in over the first half of the run and odd ones over the second, from the
        // far end.
        if (order == BarOrder::ThenOpposite) q = opposite ? 2 * c.p - 1 : 2 * c.p;
        q = std::clamp(q, 0.0, 1.0);
        const double v0 = a.m * i / bars, v1 = a.m * (i + 1) / bars;
        // Bars from the far end are placed from (1 - q)·l and clipped to the part from there on.
        const QRectF onto(opposite ? (1 - q) * a.l : -(1 - q) * a.l, v0, a.l, v1 - v0);
        const QRectF clip(opposite ? (1 - q) * a.l : 0, v0, q * a.l, v1 - v0);
        layers.push_back(a(c.to, onto, clip, QRectF(0, v0, a.l, v1 - v0)));
    }
    layers.push_back(Whole(c, c.from));
    DrawLayers(c, layers);
}
