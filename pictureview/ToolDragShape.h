#pragma once
// Selections drawn by dragging a box: the rectangle and the ellipse inside it. A click without a
// drag clears the selection.

#include "pictureview/ViewTool.h"

class ToolDragShape : public ViewTool {
public:
    using ViewTool::ViewTool;
    void Press(const ToolEvent& e) override;
    void Move(const ToolEvent& e) override;
    void Release(const ToolEvent& e) override;
    QPainterPath Rubber() const override;

protected:
    virtual QPainterPath shape(const QRectF& box) const = 0;

private:
    bool pressed_ = false;
    QPointF from_, to_;
};

class ToolRectangle : public ToolDragShape {
public:
    using ToolDragShape::ToolDragShape;

protected:
    QPainterPath shape(const QRectF& box) const override;
};

class ToolEllipse : public ToolDragShape {
public:
    using ToolDragShape::ToolDragShape;

protected:
    QPainterPath shape(const QRectF& box) const override;
};
