/*
 * Maps each transition kind number to a display name and a drawing routine, and renders one frame
 * of a chosen kind. RenderTransition brings the new picture to a 32-bit format and the old one to
 * the new one's size and format. It settles the ends of the run (no kind, progress at or past 1,
 * progress at or below 0) by copying whole pictures. Otherwise it fills a Canvas with rows of the
 * old, new and black pixels, the output buffer, the size, progress and seed, and calls the kind's
 * routine. The position of an entry in Kinds is its kind number, so inserting or moving an entry
 * renumbers every kind after it.
 */
#include "transitions/Transitions.h"

#include "transitions/TransitionFamilies.h"

#include <algorithm>
#include <cstring>

namespace {

using S = Side;
using C = Corner;
using Draw = void (*)(const Canvas&);

// One effect-list entry: the name the list shows and the routine that draws its frames into a
// filled Canvas.
struct Kind {
    // UTF-8 bytes, read by TransitionName with fromUtf8 since one entry is not plain ASCII.
    const char* name;
    // Null only for entry 0, which RenderTransition never calls because it returns early for kind
    // 0.
    Draw draw;
};

// The effect list, in the order the viewer offers it.
const Kind Kinds[TransitionKindCount] = {
    {"无", nullptr},
    {"Cross Fade", [](const Canvas& c) { Fade(c, FadeStyle::Cross); }},
    {"Fade Out", [](const Canvas& c) { Fade(c, FadeStyle::Out); }},
    {"Fade In", [](const Canvas& c) { Fade(c, FadeStyle::In); }},
    {"Fade Out then In", [](const Canvas& c) { Fade(c, FadeStyle::OutThenIn); }},
    {"Wipe Left to Right", [](const Canvas& c) { Wipe(c, S::Left, WipeEdge::Hard); }},
    {"Wipe Left to Right 2", [](const Canvas& c) { Wipe(c, S::Left, WipeEdge::Soft); }},
    {"Wipe Right to Left", [](const Canvas& c) { Wipe(c, S::Right, WipeEdge::Hard); }},
    {"Wipe Right to Left 2", [](const Canvas& c) { Wipe(c, S::Right, WipeEdge::Soft); }},
    {"Wipe Top to Bottom", [](const Canvas& c) { Wipe(c, S::Top, WipeEdge::Hard); }},
    {"Wipe Top to Bottom 2", [](const Canvas& c) { Wipe(c, S::Top, WipeEdge::Soft); }},
    {"Wipe Bottom to Top", [](const Canvas& c) { Wipe(c, S::Bottom, WipeEdge::Hard); }},
    {"Wipe Bottom to Top 2", [](const Canvas& c) { Wipe(c, S::Bottom, WipeEdge::Soft); }},
    {"Slide from Top Left", [](const Canvas& c) { SlideFromCorner(c, C::TopLeft); }},
    {"Slide from Top Right", [](const Canvas& c) { SlideFromCorner(c, C::TopRight); }},
    {"Slide from Bottom Left", [](const Canvas& c) { SlideFromCorner(c, C::BottomLeft); }},
    {"Slide from Bottom Right", [](const Canvas& c) { SlideFromCorner(c, C::BottomRight); }},
    {"Push Left to Right", [](const Canvas& c) { Push(c, S::Left); }},
    {"Slide Out Left to Right", [](const Canvas& c) { SlideOut(c, S::Left); }},
    {"Push Right to Left", [](const Canvas& c) { Push(c, S::Right); }},
    {"Slide Out Right to Left", [](const Canvas& c) { SlideOut(c, S::Right); }},
    {"Push Top to Bottom", [](const Canvas& c) { Push(c, S::Top); }},
    {"Slide Out Top to Bottom", [](const Canvas& c) { SlideOut(c, S::Top); }},
    {"Push Bottom to Top", [](const Canvas& c) { Push(c, S::Bottom); }},
    {"Slide Out Bottom to Top", [](const Canvas& c) { SlideOut(c, S::Bottom); }},
    {"Random Points", [](const Canvas& c) { RandomPoints(c); }},
    {"Random Boxes", [](const Canvas& c) { RandomBoxes(c); }},
    {"Wipe Out from Center", [](const Canvas& c) { WipeOutFromCenter(c); }},
    {"Wipe In to Center", [](const Canvas& c) { WipeInToCenter(c); }},
    {"Expand Out from Center", [](const Canvas& c) { ExpandOutFromCenter(c); }},
    {"Expand In to Center", [](const Canvas& c) { ExpandInToCenter(c); }},
    {"Expand from Left", [](const Canvas& c) { Expand(c, S::Left); }},
    {"Expand from Right", [](const Canvas& c) { Expand(c, S::Right); }},
    {"Expand from Top", [](const Canvas& c) { Expand(c, S::Top); }},
    {"Expand from Bottom", [](const Canvas& c) { Expand(c, S::Bottom); }},
    {"Expand from Top Left", [](const Canvas& c) { ExpandFromCorner(c, C::TopLeft); }},
    {"Expand from Top Right", [](const Canvas& c) { ExpandFromCorner(c, C::TopRight); }},
    {"Expand from Bottom Left", [](const Canvas& c) { ExpandFromCorner(c, C::BottomLeft); }},
    {"Expand from Bottom Right", [](const Canvas& c) { ExpandFromCorner(c, C::BottomRight); }},
    {"Expand in from Left", [](const Canvas& c) { ExpandIn(c, S::Left); }},
    {"Expand in from Right", [](const Canvas& c) { ExpandIn(c, S::Right); }},
    {"Expand in from Top", [](const Canvas& c) { ExpandIn(c, S::Top); }},
    {"Expand in from Bottom", [](const Canvas& c) { ExpandIn(c, S::Bottom); }},
    {"Expand in to Vertical Center", [](const Canvas& c) { SqueezeToMiddle(c, S::Left); }},
    {"Expand in to Horizon", [](const Canvas& c) { SqueezeToMiddle(c, S::Top); }},
    {"Expand in from Sides", [](const Canvas& c) { ExpandInFromBothEnds(c, S::Left); }},
    {"Expand in from Top and Bottom", [](const Canvas& c) { ExpandInFromBothEnds(c, S::Top); }},
    {"Expand out from Horizon", [](const Canvas& c) { ExpandOutFromMiddle(c, S::Top); }},
    {"Expand out from Vertical Center", [](const Canvas& c) { ExpandOutFromMiddle(c, S::Left); }},
    {"Wipe from Top Left", [](const Canvas& c) { WipeFromCorner(c, C::TopLeft); }},
    {"Wipe from Top Right", [](const Canvas& c) { WipeFromCorner(c, C::TopRight); }},
    {"Wipe from Bottom Left", [](const Canvas& c) { WipeFromCorner(c, C::BottomLeft); }},
    {"Wipe from Bottom Right", [](const Canvas& c) { WipeFromCorner(c, C::BottomRight); }},
    {"Wipe from Horizon", [](const Canvas& c) { WipeOutFromMiddle(c, S::Top); }},
    {"Wipe in from Sides", [](const Canvas& c) { WipeInFromBothEnds(c, S::Left); }},
    {"Wipe out from Vertical Center", [](const Canvas& c) { WipeOutFromMiddle(c, S::Left); }},
    {"Build up from Left", [](const Canvas& c) { BuildUp(c, S::Left); }},
    {"Build up from Right", [](const Canvas& c) { BuildUp(c, S::Right); }},
    {"Build up from Top", [](const Canvas& c) { BuildUp(c, S::Top); }},
    {"Build up from Bottom", [](const Canvas& c) { BuildUp(c, S::Bottom); }},
    {"Unroll from Left", [](const Canvas& c) { Unroll(c, S::Left); }},
    {"Unroll from Right", [](const Canvas& c) { Unroll(c, S::Right); }},
    {"Unroll from Top", [](const Canvas& c) { Unroll(c, S::Top); }},
    {"Unroll from Bottom", [](const Canvas& c) { Unroll(c, S::Bottom); }},
    {"Slide in from Left", [](const Canvas& c) { Slide(c, S::Left); }},
    {"Slide in from Right", [](const Canvas& c) { Slide(c, S::Right); }},
    {"Slide in from Top", [](const Canvas& c) { Slide(c, S::Top); }},
    {"Slide in from Bottom", [](const Canvas& c) { Slide(c, S::Bottom); }},
    {"Slide in from Top and Bottom", [](const Canvas& c) { SlideInHalves(c); }},
    {"Shrink to Top Left", [](const Canvas& c) { Shrink(c, C::TopLeft); }},
    {"Shrink to Top Right", [](const Canvas& c) { Shrink(c, C::TopRight); }},
    {"Shrink to Bottom Left", [](const Canvas& c) { Shrink(c, C::BottomLeft); }},
    {"Shrink to Bottom Right", [](const Canvas& c) { Shrink(c, C::BottomRight); }},
    {"Shrink to Center", [](const Canvas& c) { ShrinkToCenter(c); }},
    {"Quarters Wipe in to Center", [](const Canvas& c) { QuartersWipe(c); }},
    {"Quarters Expand to Center", [](const Canvas& c) { QuartersExpand(c); }},
    {"Quarters Slide in to Center", [](const Canvas& c) { QuartersSlide(c); }},
    {"Curved Wipe from Left", [](const Canvas& c) { CurvedWipe(c, S::Left); }},
    {"Curved Wipe from Right", [](const Canvas& c) { CurvedWipe(c, S::Right); }},
    {"Curved Wipe from Top", [](const Canvas& c) { CurvedWipe(c, S::Top); }},
    {"Curved Wipe from Bottom", [](const Canvas& c) { CurvedWipe(c, S::Bottom); }},
    {"Bars in from Left", [](const Canvas& c) { Bars(c, S::Left, BarOrder::Random); }},
    {"Bars in from Right", [](const Canvas& c) { Bars(c, S::Right, BarOrder::Random); }},
    {"Bars from Top", [](const Canvas& c) { Bars(c, S::Top, BarOrder::Random); }},
    {"Bars from Bottom", [](const Canvas& c) { Bars(c, S::Bottom, BarOrder::Random); }},
    {"Bars Left then Right", [](const Canvas& c) { Bars(c, S::Left, BarOrder::ThenOpposite); }},
    {"Bars Right then Left", [](const Canvas& c) { Bars(c, S::Right, BarOrder::ThenOpposite); }},
    {"Bars Top then Bottom", [](const Canvas& c) { Bars(c, S::Top, BarOrder::ThenOpposite); }},
    {"Bars Bottom then Top", [](const Canvas& c) { Bars(c, S::Bottom, BarOrder::ThenOpposite); }},
    {"Bars from both Sides", [](const Canvas& c) { Bars(c, S::Left, BarOrder::BothSides); }},
    {"Bars from Top and Bottom", [](const Canvas& c) { Bars(c, S::Top, BarOrder::BothSides); }},
    {"Shredded from Left", [](const Canvas& c) { Shredded(c, {S::Left}); }},
    {"Shredded from Right", [](const Canvas& c) { Shredded(c, {S::Right}); }},
    {"Shredded from Top", [](const Canvas& c) { Shredded(c, {S::Top}); }},
    {"Shredded from Bottom", [](const Canvas& c) { Shredded(c, {S::Bottom}); }},
    {"Shredded from Top and Left", [](const Canvas& c) { Shredded(c, {S::Top}, Shred{S::Left}); }},
    {"Shredded from Top and Right", [](const Canvas& c) { Shredded(c, {S::Top}, Shred{S::Right}); }},
    {"Shredded from Bottom and Left", [](const Canvas& c) { Shredded(c, {S::Bottom}, Shred{S::Left}); }},
    {"Shredded from Bottom and Right", [](const Canvas& c) { Shredded(c, {S::Bottom}, Shred{S::Right}); }},
    {"Shredded from Horizon and Left",
     [](const Canvas& c) { Shredded(c, {S::Top, ShredShape::OutFromMiddle}, Shred{S::Left}); }},
    {"Shredded from Horizon and Right",
     [](const Canvas& c) { Shredded(c, {S::Top, ShredShape::OutFromMiddle}, Shred{S::Right}); }},
    {"Shredded from Top and Vertical Center",
     [](const Canvas& c) { Shredded(c, {S::Top}, Shred{S::Left, ShredShape::OutFromMiddle}); }},
    {"Shredded from Bottom and Vertical Center",
     [](const Canvas& c) { Shredded(c, {S::Bottom}, Shred{S::Left, ShredShape::OutFromMiddle}); }},
    {"Shredded to Center",
     [](const Canvas& c) {
         // The same inward shape on both axes, the first on Left and the second on Top.
         Shredded(c, {S::Left, ShredShape::InFromBothEnds}, Shred{S::Top, ShredShape::InFromBothEnds});
     }},
    {"Shredded from Center",
     [](const Canvas& c) {
         // As above but with the outward shape on both axes.
         Shredded(c, {S::Left, ShredShape::OutFromMiddle}, Shred{S::Top, ShredShape::OutFromMiddle});
     }},
    {"Shredded in to Horizon", [](const Canvas& c) { Shredded(c, {S::Top, ShredShape::InFromBothEnds}); }},
    {"Shredded in to Vertical Center",
     [](const Canvas& c) { Shredded(c, {S::Left, ShredShape::InFromBothEnds}); }},
    {"Shredded out from Horizon", [](const Canvas& c) { Shredded(c, {S::Top, ShredShape::OutFromMiddle}); }},
    {"Shredded out from Vertical Center",
     [](const Canvas& c) { Shredded(c, {S::Left, ShredShape::OutFromMiddle}); }},
    {"Rectangular Shred", [](const Canvas& c) { RectangularShred(c); }},
    {"Triangular Shred to Top Left", [](const Canvas& c) { TriangularShred(c); }},
    {"Curved Wipe from Top Left", [](const Canvas& c) { CurvedWipeFromCorner(c, C::TopLeft); }},
    {"Curved Wipe from Top Right", [](const Canvas& c) { CurvedWipeFromCorner(c, C::TopRight); }},
    {"Curved Wipe from Bottom Left", [](const Canvas& c) { CurvedWipeFromCorner(c, C::BottomLeft); }},
    {"Curved Wipe from Bottom Right", [](const Canvas& c) { CurvedWipeFromCorner(c, C::BottomRight); }},
    {"Circular Wipe from Center", [](const Canvas& c) { CircularWipe(c, true); }},
    {"Circular Wipe to Center", [](const Canvas& c) { CircularWipe(c, false); }},
    {"Crisscross Wipe from Top Left", [](const Canvas& c) { CrisscrossWipe(c, {S::Left, false, S::Top, false}); }},
    {"Crisscross Wipe from Top Right", [](const Canvas& c) { CrisscrossWipe(c, {S::Right, false, S::Top, false}); }},
    {"Crisscross Wipe from Bottom Left",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, false, S::Bottom, false}); }},
    {"Crisscross Wipe from Bottom Right",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Right, false, S::Bottom, false}); }},
    {"Crisscross Wipe Bounce from Top Left",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, false, S::Top, false, true}); }},
    {"Crisscross Wipe Bounce from Top Right",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Right, false, S::Top, false, true}); }},
    {"Crisscross Wipe Bounce from Bottom Left",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, false, S::Bottom, false, true}); }},
    {"Crisscross Wipe Bounce from Bottom Right",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Right, false, S::Bottom, false, true}); }},
    {"Crisscross Wipe from Left Right and Top",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, true, S::Top, false}); }},
    {"Crisscross Wipe from Left Right and Bottom",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, true, S::Bottom, false}); }},
    {"Crisscross Wipe from Left Top and Bottom",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, false, S::Top, true}); }},
    {"Crisscross Wipe from Top Left Right and Bottom",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, true, S::Top, true}); }},
    {"Crisscross Wipe from Right Top and Bottom",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Right, false, S::Top, true}); }},
    {"Crisscross Wipe from Bottom Left Top Right",
     [](const Canvas& c) { CrisscrossWipe(c, {S::Left, true, S::Bottom, true}); }},
    {"Wipe diagonal from Top Left", [](const Canvas& c) { DiagonalWipe(c, C::TopLeft); }},
    {"Wipe diagonal from Top Right", [](const Canvas& c) { DiagonalWipe(c, C::TopRight); }},
    {"Wipe diagonal from Bottom Left", [](const Canvas& c) { DiagonalWipe(c, C::BottomLeft); }},
    {"Wipe diagonal from Bottom Right", [](const Canvas& c) { DiagonalWipe(c, C::BottomRight); }},
    {"Diagonal Sweep Clockwise", [](const Canvas& c) { DiagonalSweep(c, true); }},
    {"Diagonal Sweep Counter-Clockwise", [](const Canvas& c) { DiagonalSweep(c, false); }},
    {"Sweep Clockwise", [](const Canvas& c) { Sweep(c, true); }},
    {"Sweep Counter-Clockwise", [](const Canvas& c) { Sweep(c, false); }},
    {"Starburst Clockwise from Center", [](const Canvas& c) { Starburst(c); }},
    {"Rotational Rectangle", [](const Canvas& c) { RotationalRectangle(c); }},
    {"Rotational Star", [](const Canvas& c) { RotationalStar(c); }},
    {"Speckled Wipe from Left", [](const Canvas& c) { Wipe(c, S::Left, WipeEdge::Speckled); }},
    {"Speckled Wipe from Right", [](const Canvas& c) { Wipe(c, S::Right, WipeEdge::Speckled); }},
    {"Speckled Wipe from Top", [](const Canvas& c) { Wipe(c, S::Top, WipeEdge::Speckled); }},
    {"Speckled Wipe from Bottom", [](const Canvas& c) { Wipe(c, S::Bottom, WipeEdge::Speckled); }},
    {"Push Left and Slide out", [](const Canvas& c) { PushAndSlideOut(c, S::Right); }},
    {"Push Right and Slide out", [](const Canvas& c) { PushAndSlideOut(c, S::Left); }},
    {"Push up and Slide out", [](const Canvas& c) { PushAndSlideOut(c, S::Bottom); }},
    {"Push down and Slide out", [](const Canvas& c) { PushAndSlideOut(c, S::Top); }},
    {"Push and Squeeze Left", [](const Canvas& c) { PushAndSqueeze(c, S::Right); }},
    {"Push and Squeeze Right", [](const Canvas& c) { PushAndSqueeze(c, S::Left); }},
    {"Push and Squeeze up", [](const Canvas& c) { PushAndSqueeze(c, S::Bottom); }},
    {"Push and Squeeze down", [](const Canvas& c) { PushAndSqueeze(c, S::Top); }},
    {"Horizontal Blinds", [](const Canvas& c) { Blinds(c, S::Top, false); }},
    {"Vertical Blinds", [](const Canvas& c) { Blinds(c, S::Left, false); }},
    {"Uneven Blinds from Left", [](const Canvas& c) { Blinds(c, S::Left, true); }},
    {"Uneven Blinds from Right", [](const Canvas& c) { Blinds(c, S::Right, true); }},
    {"Uneven Blinds from Top", [](const Canvas& c) { Blinds(c, S::Top, true); }},
    {"Uneven Blinds from Bottom", [](const Canvas& c) { Blinds(c, S::Bottom, true); }},
    {"Rectangles from the Left", [](const Canvas& c) { Rectangles(c, S::Left); }},
    {"Rectangles from the Right", [](const Canvas& c) { Rectangles(c, S::Right); }},
    {"Rectangles from the Top", [](const Canvas& c) { Rectangles(c, S::Top); }},
    {"Rectangles from the Bottom", [](const Canvas& c) { Rectangles(c, S::Bottom); }},
};

// Copies only the pixel bytes of each row, at 4 bytes per pixel, because row strides can differ
// and carry padding. The caller makes sure both images are 32-bit and share a size: Workable and
// the reallocation below do this for the new picture, and Matched does it for the old one.
void CopyPixels(const QImage& from, QImage& frame) {
    // Computed in qsizetype so a wide row cannot overflow int.
    const qsizetype n = qsizetype(from.width()) * 4;
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(frame.scanLine(y), from.constScanLine(y), size_t(n));
}

// Pictures the renderer can work on: 32 bits per pixel, premultiplied when there is alpha.
QImage Workable(const QImage& image) {
    // Images already in one of the two formats are returned as they are, with no conversion cost.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    // Any other format becomes premultiplied ARGB when it has an alpha channel and RGB32
    // otherwise.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// The old picture in the new one's size and format.
QImage Matched(const QImage& from, const QImage& to) {
    // With no old picture, the run starts from black in the new picture's size and format.
    if (from.isNull()) {
        QImage black(to.size(), to.format());
        black.fill(Qt::black);
        return black;
    }
    // Scales only when the size differs. QImage::scaled ignores aspect ratio by default, so a
    // differently shaped old picture is stretched.
    QImage matched = from.size() == to.size() ? from : from.scaled(to.size());
    // Converts only when the format differs.
    return matched.format() == to.format() ? matched : matched.convertToFormat(to.format());
}

} // namespace

QString TransitionName(int kind) {
    // Out-of-range kinds give an empty string rather than reading past the table.
    if (kind < 0 || kind >= TransitionKindCount) return {};
    return QString::fromUtf8(Kinds[kind].name);
}

void RenderTransition(int kind, const QImage& from, const QImage& to, double progress, quint32 seed,
                      QImage& frame) {
    // A null new picture leaves a null frame and nothing is drawn.
    if (to.isNull()) {
        frame = QImage();
        return;
    }
    const QImage neu = Workable(to);
    // The frame is reallocated only on a mismatch, so a run of frames at one size reuses the same
    // buffer.
    if (frame.size() != neu.size() || frame.format() != neu.format())
        frame = QImage(neu.size(), neu.format());
    // Negative and too-large kinds are treated like kind 0.
    const bool none = kind <= 0 || kind >= TransitionKindCount;
    // Written as !(progress < 1) so a NaN progress also gives the new picture.
    if (none || !(progress < 1)) return CopyPixels(neu, frame);
    // Matched only after the early return, so finished or disabled runs pay no scaling or
    // conversion.
    const QImage old = Matched(from, neu);
    // At or below 0 the frame is the old picture, unchanged.
    if (progress <= 0) return CopyPixels(old, frame);

    // One row of opaque black, the frame's width, given below with a row stride of 0 so that
    // single row stands for every row. It must outlive the draw call, which it does as a local.
    const std::vector<QRgb> black(size_t(neu.width()), qRgb(0, 0, 0));
    Canvas c;
    // The canvas points into old and neu, which stay alive until the draw call returns; no pixels
    // are copied.
    c.from = {old.constBits(), old.bytesPerLine()};
    c.to = {neu.constBits(), neu.bytesPerLine()};
    c.black = {reinterpret_cast<const uchar*>(black.data()), 0};
    // QImage::bits() detaches shared data, so the drawing does not reach any image that shared the
    // frame's pixels.
    c.bits = frame.bits();
    c.bytesPerLine = frame.bytesPerLine();
    c.w = neu.width();
    c.h = neu.height();
    // Strictly between 0 and 1 here, after the early returns.
    c.p = progress;
    c.seed = seed;
    // The draw pointer is not null here: kind is between 1 and TransitionKindCount - 1 after the
    // check above.
    Kinds[kind].draw(c);
}
