#pragma once
// A selection reaches an operation as a mask: Format_Grayscale8 of the picture's size, 255 where
// selected, 0 where not, values between at a soft edge. A null mask selects the whole picture.

#include <QImage>
#include <QRect>

// `after` where the mask is set, `before` where it is not, blended at soft edges. Both pictures are
// RGB32 of the mask's size; a null mask gives `after`. Pass `after` by move: it is changed in place.
QImage MergeSelected(const QImage& before, QImage after, const QImage& mask);

// The smallest rectangle holding every selected pixel; empty when nothing is selected.
QRect SelectionBounds(const QImage& mask);
