#pragma once
// A mouse tool of the picture view: a small state machine fed with the view's mouse events. It
// works on the view's state (zoom, scrolling, layers, selection) and tells the widget what to draw
// while it is busy. Positions are in view pixels.

#include "pictureview/PictureViewState.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

struct ToolEvent {
    QPointF pos; // view pixels
    Qt::MouseButton button = Qt::LeftButton;
};

class ViewTool {
public:
    explicit ViewTool(PictureViewState& state) : state_(state) {}
    virtual ~ViewTool() = default;
    ViewTool(const ViewTool&) = delete;
    ViewTool& operator=(const ViewTool&) = delete;

    virtual void Press(const ToolEvent&) {}
    virtual void Move(const ToolEvent&) {}
    virtual void Release(const ToolEvent&) {}
    // True when the tool used the double-click; otherwise it is the view's own.
    virtual bool DoubleClick(const ToolEvent&) { return false; }
    // The shape being drawn, in picture pixels; empty when none.
    virtual QPainterPath Rubber() const { return {}; }
    virtual Qt::CursorShape Cursor() const { return Qt::CrossCursor; }
    // Handles to drag, in view pixels.
    virtual QList<QRectF> Grips() const { return {}; }

protected:
    QPointF picturePoint(const ToolEvent& e) const;
    QRectF pictureRect() const { return QRectF(QPointF(0, 0), QSizeF(state_.PictureSize())); }
    // A shape becomes the selection clipped to the picture; one without area clears it.
    void select(const QPainterPath& shape);

    PictureViewState& state_;
};
