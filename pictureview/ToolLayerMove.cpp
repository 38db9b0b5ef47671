/*
 * A press either grabs a grip of the active layer or picks the topmost layer under the point. Each
 * move rebuilds the layer's rect from the rect saved at the press plus the rounded drag distance,
 * so rounding never piles up. Grips are recomputed in view pixels from the active layer's rect
 * each time.
 */
#include "pictureview/ToolLayerMove.h"

#include <cmath>

std::array<QRectF, 8> ToolLayerMove::grips() const {
    const QRectF r = state_.ToView(QRectF(state_.Layer(layer_).rect));
    const QPointF c = r.center();
    // Clockwise from the top-left, in the order of the Grip enum, so an index here is a Grip.
    const std::array<QPointF, 8> at{
        r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),   QPointF(r.right(), c.y()),
        r.bottomRight(), QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
    std::array<QRectF, 8> boxes;
    for (size_t i = 0; i < at.size(); ++i)
        boxes[i] = QRectF(at[i] - QPointF(GripSize / 2, GripSize / 2), QSizeF(GripSize, GripSize));
    return boxes;
}

int ToolLayerMove::gripAt(QPointF view) const {
    if (layer_ < 1 || layer_ >= state_.LayerCount()) return None;
    const auto boxes = grips();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].contains(view)) return int(i);
    return None;
}

QList<QRectF> ToolLayerMove::Grips() const {
    if (layer_ < 1 || layer_ >= state_.LayerCount()) return {};
    const auto boxes = grips();
    return QList<QRectF>(boxes.begin(), boxes.end());
}

void ToolLayerMove::Press(const ToolEvent& e) {
    if (e.button != Qt::LeftButton) return;
    grip_ = gripAt(e.pos);
    // Grips are tested first, so a grip reaching outside the layer still resizes. A press on no
    // layer makes layer 0 active, which hides the grips and starts no drag.
    if (grip_ == None) layer_ = state_.LayerAt(picturePoint(e));
    dragging_ = layer_ >= 1;
    if (!dragging_) return;
    start_ = picturePoint(e);
    startRect_ = state_.Layer(layer_).rect;
}

void ToolLayerMove::Move(const ToolEvent& e) {
    if (!dragging_) return;
    const QPointF d = picturePoint(e) - start_;
    // Rounded to whole picture pixels because the rect is a QRect: a drag of (2.6, -0.4) gives (3,
    // 0).
    const QPoint delta(int(std::lround(d.x())), int(std::lround(d.y())));
    QRect r = startRect_;
    switch (grip_) {
    case None:
        r.translate(delta);
        break;
    case TopLeft:
        r.setTopLeft(r.topLeft() + delta);
        break;
    case Top:
        r.setTop(r.top() + delta.y());
        break;
    case TopRight:
        r.setTopRight(r.topRight() + delta);
        break;
    case Right:
        r.setRight(r.right() + delta.x());
        break;
    case BottomRight:
        r.setBottomRight(r.bottomRight() + delta);
        break;
    case Bottom:
        r.setBottom(r.bottom() + delta.y());
        break;
    case BottomLeft:
        r.setBottomLeft(r.bottomLeft() + delta);
        break;
    case Left:
        r.setLeft(r.left() + delta.x());
        break;
    }
    // A grip dragged across the opposite side does not turn the layer inside out.
    r = r.normalized();
    // At least one pixel each way, so a layer can never be squeezed to nothing.
    if (r.width() < 1) r.setWidth(1);
    if (r.height() < 1) r.setHeight(1);
    state_.Layer(layer_).rect = r;
}

void ToolLayerMove::Release(const ToolEvent& e) {
    // The release point counts as a final move before the drag ends.
    Move(e);
    dragging_ = false;
}

QPainterPath ToolLayerMove::Rubber() const {
    QPainterPath path;
    if (layer_ < 1 || layer_ >= state_.LayerCount()) return path;
    path.addRect(QRectF(state_.Layer(layer_).rect));
    return path;
}
