/*
 * A press becomes a drag only after moving DragDistance view pixels. A drag scrolls the state by
 * the mouse's movement, and a click zooms one step about the click point.
 */
#include "pictureview/ToolZoomScroll.h"

#include "pictureview/ZoomSteps.h"

namespace {
// A hand that shakes a little while clicking still clicks.
constexpr double DragDistance = 3;
} // namespace

void ToolZoomScroll::Press(const ToolEvent& e) {
    pressed_ = true;
    dragging_ = false;
    start_ = last_ = e.pos;
}

void ToolZoomScroll::Move(const ToolEvent& e) {
    if (!pressed_) return;
    // Once the threshold is passed, dragging_ stays set until release, so small moves later in the
    // drag still scroll.
    if (!dragging_ && (e.pos - start_).manhattanLength() < DragDistance) return;
    dragging_ = true;
    // The origin moves opposite to the mouse, so the picture follows the hand.
    state_.ScrollBy(last_ - e.pos);
    last_ = e.pos;
}

void ToolZoomScroll::Release(const ToolEvent& e) {
    const bool click = pressed_ && !dragging_;
    pressed_ = dragging_ = false;
    if (!click || state_.IsEmpty()) return;
    const bool in = e.button == Qt::LeftButton;
    if (!in && e.button != Qt::RightButton) return;
    const double zoom = in ? ClickZoomIn(state_.Zoom()) : ClickZoomOut(state_.Zoom());
    state_.SetZoom(zoom, e.pos);
    if (Zoomed) Zoomed(zoom, in);
}
