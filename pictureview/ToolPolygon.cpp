#include "pictureview/ToolPolygon.h"

#include <utility>

void ToolPolygon::Release(const ToolEvent& e) {
    if (e.button != Qt::LeftButton) return;
    // The release that ends a double-click belongs to the polygon it closed, not to a new one.
    if (std::exchange(closing_, false)) return;
    if (corners_.isEmpty()) state_.Selection.Clear();
    corners_ << picturePoint(e);
    hover_ = corners_.constLast();
}

void ToolPolygon::Move(const ToolEvent& e) {
    hover_ = picturePoint(e);
}

bool ToolPolygon::DoubleClick(const ToolEvent&) {
    // The first click of the double-click added its corner already.
    QPainterPath path;
    if (corners_.size() >= 3) {
        path.addPolygon(corners_);
        path.closeSubpath();
    }
    corners_.clear();
    closing_ = true;
    select(path);
    return true;
}

QPainterPath ToolPolygon::Rubber() const {
    QPainterPath path;
    if (corners_.isEmpty()) return path;
    path.addPolygon(corners_);
    path.lineTo(hover_);
    return path;
}
