#pragma once
// The effect dialog's operations. Each acts on the selection (see Selection.h) and gives back an
// RGB32 picture of the same size; a null result means no memory.

#include <QImage>
#include <QList>
#include <QPointF>

// A square kernel of odd side (n x n values, row by row) over each channel: the weighted sum
// divided by `divisor` (0 counts as 1) plus `bias`, clipped. Pixels beyond the edge repeat it.
// A kernel whose size is not an odd square gives the picture unchanged.
QImage UserFilter(const QImage& picture, const QList<int>& kernel, int divisor, int bias,
                  const QImage& mask = QImage());

// The picture lit as a relief whose height is its grey value: light from `azimuth` degrees
// (counter-clockwise from the right) and `elevation` degrees (1 ... 90) above the plane; `depth`
// scales the relief. Flat parts keep their colour; slopes facing the light brighten.
QImage BumpMap(const QImage& picture, int azimuth, int elevation, int depth, const QImage& mask = QImage());

// A spherical lens of `radius` pixels at `centre` (in pixel coordinates): inside it the picture is
// seen through glass of `refraction` (1 = none, above 1 magnifies).
QImage Lens(const QImage& picture, QPointF centre, double radius, double refraction, const QImage& mask = QImage());

// Rows shifted sideways (and columns up and down) by a sine of `amplitude` pixels and `wavelength`
// pixels, starting at `phase` degrees. Uncovered pixels repeat the edge.
QImage Wave(const QImage& picture, int amplitude, int wavelength, int phase, const QImage& mask = QImage());

enum class MorphOp { Erode, Dilate, Open, Close, Median };
// Minimum (erode), maximum (dilate), both in turn (open: erode then dilate; close: dilate then
// erode) or median of each channel over a square window of odd `size`.
QImage Morph(const QImage& picture, MorphOp op, int size, const QImage& mask = QImage());
