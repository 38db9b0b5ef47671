#pragma once
// The colour dialog's operations: each changes the selection (the whole picture for a null mask,
// see Selection.h) and gives back an RGB32 picture of the same size. A null result means no memory.

#include <QImage>

// Contrast and brightness, each -100 ... 100 (0 changes nothing): v' = (v - 128) c + 128 + 2.55 b,
// with c = (100 + contrast) / 100 below 0 and 100 / (100 - contrast) above, clipped.
QImage AdjustContrastBrightness(const QImage& picture, int contrast, int brightness, const QImage& mask = QImage());

// Hue turned by `hue` degrees; saturation and value (lightness for HSL) moved by -100 ... 100 percent
// of the way towards 0 or the full scale.
QImage AdjustHsv(const QImage& picture, int hue, int saturation, int value, const QImage& mask = QImage());
QImage AdjustHsl(const QImage& picture, int hue, int saturation, int lightness, const QImage& mask = QImage());

// Red, green and blue each moved by -255 ... 255, clipped.
QImage AdjustRgb(const QImage& picture, int red, int green, int blue, const QImage& mask = QImage());

// Histogram equalisation of each channel, the histogram taken over the selection.
QImage Equalize(const QImage& picture, const QImage& mask = QImage());

// v' = 255 (v / 255)^(1 / gamma); gamma above 1 brightens. Gamma 1 changes nothing.
QImage GammaCorrect(const QImage& picture, double gamma, const QImage& mask = QImage());

// Unsharp masking with the 3 x 3 neighbourhood: v' = v + amount / 100 (v - mean of the 3 x 3).
QImage Sharpen(const QImage& picture, int amount, const QImage& mask = QImage());
