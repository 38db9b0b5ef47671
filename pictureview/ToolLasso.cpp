/*
 * Collects picture points while the left button is held and hands the closed polygon to select on
 * release.
 */
#include "pictureview/ToolLasso.h"

void ToolLasso::Press(const ToolEvent& e) {
    if (e.button != Qt::LeftButton) return;
    pressed_ = true;
    line_ = QPolygonF{picturePoint(e)};
}

void ToolLasso::Move(const ToolEvent& e) {
    if (pressed_) line_ << picturePoint(e);
}

void ToolLasso::Release(const ToolEvent& e) {
    if (!pressed_) return;
    pressed_ = false;
    line_ << picturePoint(e);
    QPainterPath path;
    // Fewer than three points enclose nothing. The empty path makes select clear the selection.
    if (line_.size() >= 3) {
        path.addPolygon(line_);
        path.closeSubpath();
    }
    line_.clear();
    select(path);
}

QPainterPath ToolLasso::Rubber() const {
    QPainterPath path;
    if (pressed_) path.addPolygon(line_);
    return path;
}
