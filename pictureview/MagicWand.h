#pragma once
// The magic wand: the connected area around a pixel whose colours lie near that pixel's colour.

#include <QImage>
#include <QPoint>

// Mask of the picture's size (Format_Grayscale8, 255 in the area). A pixel belongs when each of its
// red, green and blue differs from the seed's by at most `tolerance`; neighbours are the four
// sides. A seed outside the picture gives a null image.
QImage MagicWandMask(const QImage& picture, QPoint seed, int tolerance);
