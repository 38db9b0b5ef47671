#include "pictureview/ToolMagicWand.h"

#include "pictureview/MagicWand.h"

#include <cmath>

void ToolMagicWand::Release(const ToolEvent& e) {
    if (e.button != Qt::LeftButton) return;
    const QPointF at = picturePoint(e);
    const QPoint seed(int(std::floor(at.x())), int(std::floor(at.y())));
    // The wand works on the full picture; a stand-in would give a coarse mask of the wrong size.
    const QImage mask = state_.IsStandIn() ? QImage() : MagicWandMask(state_.Picture(), seed, Tolerance);
    if (mask.isNull())
        state_.Selection.Clear();
    else
        state_.Selection.SetMask(mask);
}
