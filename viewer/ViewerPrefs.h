#pragma once
// The viewer's two remembered choices, read back the way the viewer must trust them: the zoom
// mode "Zoom" and the transition "effect".

#include <QString>

// "10", "20", "50", "100", "150", "200", "300", "500", "800", "1000".
bool IsPresetZoom(const QString& mode);
// The zoom mode a stored value opens with: "FIT", a preset, else "ACT".
QString ZoomModeFromStored(const QString& stored);
// What is stored at close: "CST" goes back to "ACT" (the custom percentage is not kept).
QString ZoomModeToStore(const QString& mode);
// The entry a stored "effect" selects: outside 0 ... count - 1 (-1 for no number) gives 0.
int EffectFromStored(int stored, int count);
