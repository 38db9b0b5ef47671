#pragma once
// Lasso selection: the freehand line drawn while the button is held, closed on release.

#include "pictureview/ViewTool.h"

#include <QPolygonF>

class ToolLasso : public ViewTool {
public:
    using ViewTool::ViewTool;
    void Press(const ToolEvent& e) override;
    void Move(const ToolEvent& e) override;
    void Release(const ToolEvent& e) override;
    QPainterPath Rubber() const override;

private:
    bool pressed_ = false;
    QPolygonF line_;
};
