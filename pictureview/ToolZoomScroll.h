#pragma once
// Zoom and scroll: a click zooms in (left) or out (right) about the click, a drag scrolls.

#include "pictureview/ViewTool.h"

#include <functional>

class ToolZoomScroll : public ViewTool {
public:
    using ViewTool::ViewTool;
    // The new zoom after a click, and whether it went in.
    std::function<void(double zoom, bool in)> Zoomed;

    void Press(const ToolEvent& e) override;
    void Move(const ToolEvent& e) override;
    void Release(const ToolEvent& e) override;
    Qt::CursorShape Cursor() const override { return dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor; }

private:
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF last_;
    QPointF start_;
};
