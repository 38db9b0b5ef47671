#pragma once
// The families the named transitions are made of. Each draws one frame on the canvas; `side` is where
// the effect starts from, `corner` likewise.

#include "transitions/TransitionCanvas.h"

#include <optional>

// ---- Mixes of whole frames (TransitionFades.cpp)
enum class FadeStyle { Cross, Out, In, OutThenIn };
void Fade(const Canvas& c, FadeStyle style);
void RandomPoints(const Canvas& c);

// ---- Wipes: the new picture, unmoved, shows inside a growing shape (TransitionWipes.cpp)
enum class WipeEdge { Hard, Soft, Speckled };
void Wipe(const Canvas& c, Side side, WipeEdge edge);
void WipeFromCorner(const Canvas& c, Corner corner);
void WipeOutFromCenter(const Canvas& c);
void WipeInToCenter(const Canvas& c);
void WipeOutFromMiddle(const Canvas& c, Side side); // a band from the middle line across `side`
void WipeInFromBothEnds(const Canvas& c, Side side);
void QuartersWipe(const Canvas& c);
void CurvedWipe(const Canvas& c, Side side);
void CurvedWipeFromCorner(const Canvas& c, Corner corner);
void CircularWipe(const Canvas& c, bool outFromCenter);
void DiagonalWipe(const Canvas& c, Corner corner);
void DiagonalSweep(const Canvas& c, bool clockwise);
void Sweep(const Canvas& c, bool clockwise);
void Starburst(const Canvas& c);
void RotationalRectangle(const Canvas& c);
void RotationalStar(const Canvas& c);

// ---- Moves: pictures slide, push, stretch or shrink (TransitionMoves.cpp)
void Slide(const Canvas& c, Side side);
void SlideFromCorner(const Canvas& c, Corner corner);
void SlideInHalves(const Canvas& c);
void Push(const Canvas& c, Side side);
void SlideOut(const Canvas& c, Side side);
void PushAndSlideOut(const Canvas& c, Side side);
void PushAndSqueeze(const Canvas& c, Side side);
void Expand(const Canvas& c, Side side);
void ExpandFromCorner(const Canvas& c, Corner corner);
void ExpandOutFromCenter(const Canvas& c);
void ExpandInToCenter(const Canvas& c);
void ExpandIn(const Canvas& c, Side side);
void ExpandOutFromMiddle(const Canvas& c, Side side);
void ExpandInFromBothEnds(const Canvas& c, Side side);
void SqueezeToMiddle(const Canvas& c, Side side);
void Shrink(const Canvas& c, Corner corner);
void ShrinkToCenter(const Canvas& c);
void QuartersExpand(const Canvas& c);
void QuartersSlide(const Canvas& c);
void BuildUp(const Canvas& c, Side side);
void Unroll(const Canvas& c, Side side);
enum class BarOrder { Random, ThenOpposite, BothSides };
void Bars(const Canvas& c, Side side, BarOrder order);

// ---- Patterns of many small parts (TransitionPatterns.cpp)
enum class ShredShape { FromEdge, OutFromMiddle, InFromBothEnds };
struct Shred {
    Side side;
    ShredShape shape = ShredShape::FromEdge;
};
// The union of one or two shredded edges.
void Shredded(const Canvas& c, Shred first, std::optional<Shred> second = {});
void RectangularShred(const Canvas& c);
void TriangularShred(const Canvas& c);
void RandomBoxes(const Canvas& c);
void Rectangles(const Canvas& c, Side side);
void Blinds(const Canvas& c, Side side, bool uneven);
struct Crisscross {
    Side rowsFrom;      // Left or Right: where the bars across the frame start
    bool rowsAlternate; // every other one from the opposite side
    Side columnsFrom;   // Top or Bottom
    bool columnsAlternate;
    bool bounce = false;
};
void CrisscrossWipe(const Canvas& c, Crisscross pattern);
