#pragma once
// Tool bars whose captions sit under their icons: where a window is too narrow for a bar, its
// longest captions fold onto two lines, so that every button stays on the bar instead of behind
// its extension arrow.

class QToolBar;

// Folds the bar's longest captions, longest first, until the bar fits `width`; unfolds them all
// again when it fits without folding. The actions' texts (and tool tips) stay as they are.
void FitCaptions(QToolBar* bar, int width);
