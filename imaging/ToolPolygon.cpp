/*
 * Builds a polygon selection from left-button releases, one corner each. The pointer draws a
 * rubber line to the next corner, and a double-click closes the polygon and selects it.
 */
#include "imaging/ToolPolygon.h"

void ToolPolygon::Release(const ToolEvent& e) {
    if (e.button != Qt::LeftButton) return;
    // The first corner of a new polygon clears the old selection.
    if (corners_.isEmpty()) state_.Selection.Clear();
    corners_ << picturePoint(e);
    hover_ = corners_.constLast();
}

void ToolPolygon::Move(const ToolEvent& e) {
    hover_ = picturePoint(e);
}

bool ToolPolygon::DoubleClick(const ToolEvent&) {
    // The double-click's own press and release added its point already.
    QPainterPath path;
    // Fewer than three corners give an empty path, so the selection becomes empty.
    if (corners_.size() >= 3) {
        path.addPolygon(corners_);
        path.closeSubpath();
    }
    corners_.clear();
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
