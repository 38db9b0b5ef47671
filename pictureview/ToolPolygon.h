#pragma once
// Polygon selection: each click adds a corner, a double-click closes the polygon.

#include "pictureview/ViewTool.h"

#include <QPolygonF>

class ToolPolygon : public ViewTool {
public:
    using ViewTool::ViewTool;
    void Release(const ToolEvent& e) override;
    void Move(const ToolEvent& e) override;
    bool DoubleClick(const ToolEvent& e) override;
    QPainterPath Rubber() const override;

private:
    QPolygonF corners_;
    QPointF hover_;
    bool closing_ = false; // between a double-click and its release
};
