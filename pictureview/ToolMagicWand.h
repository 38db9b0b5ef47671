#pragma once
// Magic-wand selection: a click selects the connected area of similar colour under it.

#include "pictureview/ViewTool.h"

class ToolMagicWand : public ViewTool {
public:
    using ViewTool::ViewTool;
    // Largest difference per colour channel still taken as the same colour.
    int Tolerance = 15;
    void Release(const ToolEvent& e) override;
};
