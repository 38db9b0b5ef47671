/*
 * Helpers shared by the tools: converting event positions through the state, and clipping a shape
 * to the picture before it becomes the selection.
 */
#include "pictureview/ViewTool.h"

QPointF ViewTool::picturePoint(const ToolEvent& e) const {
    return state_.ToPicture(e.pos);
}

void ViewTool::select(const QPainterPath& shape) {
    QPainterPath all;
    all.addRect(pictureRect());
    const QPainterPath clipped = shape.intersected(all);
    // Less than one pixel wide or high counts as no area, so a click or a thin sliver clears the
    // selection.
    if (clipped.boundingRect().width() < 1 || clipped.boundingRect().height() < 1)
        state_.Selection.Clear();
    else
        state_.Selection.SetShape(clipped);
}
