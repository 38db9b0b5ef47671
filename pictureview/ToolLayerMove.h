#pragma once
// Moving and resizing the layers above the picture: a drag inside a layer moves it, a drag on one
// of its eight grips resizes it. The layer last touched keeps its grips.

#include "pictureview/ViewTool.h"

#include <array>

class ToolLayerMove : public ViewTool {
public:
    using ViewTool::ViewTool;
    static constexpr double GripSize = 7; // view pixels
    void Press(const ToolEvent& e) override;
    void Move(const ToolEvent& e) override;
    void Release(const ToolEvent& e) override;
    QPainterPath Rubber() const override;
    Qt::CursorShape Cursor() const override { return Qt::SizeAllCursor; }
    QList<QRectF> Grips() const override;
    int ActiveLayer() const { return layer_; }
    // A layer just placed shows its grips before it is first touched.
    void Activate(int layer) { layer_ = layer; }

private:
    enum Grip { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    std::array<QRectF, 8> grips() const; // in view pixels, of the active layer
    int gripAt(QPointF view) const;

    int layer_ = 0;
    int grip_ = None;
    bool dragging_ = false;
    QPointF start_;
    QRect startRect_;
};
