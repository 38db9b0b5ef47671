/*
 * Turns a press, drag and release into a box between two picture points, and subclasses give only
 * the shape in that box. The rubber band and the selection both pass through PixelBox, so they
 * match.
 */
#include "pictureview/ToolDragShape.h"

#include <cmath>

namespace {
// Whole picture pixels, so the mask and the outline agree.
QRectF PixelBox(QPointF a, QPointF b) {
    // normalized makes a drag up or left give the same box as the reverse drag.
    const QRectF box = QRectF(a, b).normalized();
    return QRectF(QPointF(std::round(box.left()), std::round(box.top())),
                  QPointF(std::round(box.right()), std::round(box.bottom())));
}
} // namespace

void ToolDragShape::Press(const ToolEvent& e) {
    if (e.button != Qt::LeftButton) return;
    pressed_ = true;
    from_ = to_ = picturePoint(e);
}

void ToolDragShape::Move(const ToolEvent& e) {
    if (pressed_) to_ = picturePoint(e);
}

void ToolDragShape::Release(const ToolEvent& e) {
    if (!pressed_) return;
    pressed_ = false;
    to_ = picturePoint(e);
    // A click without a drag gives a zero-size box, which select turns into clearing the
    // selection.
    select(shape(PixelBox(from_, to_)));
}

QPainterPath ToolDragShape::Rubber() const {
    return pressed_ ? shape(PixelBox(from_, to_)) : QPainterPath();
}

QPainterPath ToolRectangle::shape(const QRectF& box) const {
    QPainterPath path;
    path.addRect(box);
    return path;
}

QPainterPath ToolEllipse::shape(const QRectF& box) const {
    QPainterPath path;
    path.addEllipse(box);
    return path;
}
