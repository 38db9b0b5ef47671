/*
 * Whole-frame mixes: each row is a single span over all columns at one level, blended for the
 * fades and dithered for RandomPoints.
 */
#include "transitions/TransitionFamilies.h"

namespace {

// The whole frame: `neu` over `old` at one level.
void MixAll(const Canvas& c, Source old, Source neu, double level, Mix mix) {
    DrawMask(c, old, neu, [&](int, RowSpans& spans) { spans.push_back({0, c.w, mix, Level(level), 0}); });
}

} // namespace

void Fade(const Canvas& c, FadeStyle style) {
    switch (style) {
    case FadeStyle::Cross:
        return MixAll(c, c.from, c.to, c.p, Mix::Blend);
    case FadeStyle::Out:
        return MixAll(c, c.from, c.black, c.p, Mix::Blend);
    case FadeStyle::In:
        return MixAll(c, c.black, c.to, c.p, Mix::Blend);
    case FadeStyle::OutThenIn:
        // Halves the run: at p 0.25 the old picture is half faded to black, and at p 0.75 the new
        // one is half in.
        if (c.p < 0.5) return MixAll(c, c.from, c.black, 2 * c.p, Mix::Blend);
        return MixAll(c, c.black, c.to, 2 * c.p - 1, Mix::Blend);
    }
}

void RandomPoints(const Canvas& c) {
    MixAll(c, c.from, c.to, c.p, Mix::Dither);
}
