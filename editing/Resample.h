#pragma once
// Resampling to a new size with the filters of the resize dialog, in the dialog's order.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

enum class ResampleFilter { None, Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell };

// "None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3", "Mitchell": index = the enum.
QStringList ResampleFilterNames();
// A name of that list in any letter case.
std::optional<ResampleFilter> ResampleFilterByName(const QString& name);

// The filter's kernel at distance x (in source pixels at scale 1) and the distance beyond which it
// is 0. None has no kernel: its pixels are repeated or dropped.
double FilterKernel(ResampleFilter filter, double x);
double FilterSupport(ResampleFilter filter);

// The picture resampled to `size` (RGB32). When shrinking, the kernel is widened by the scale so
// that every source pixel counts; taps falling outside the picture are left out and the rest
// weighed up to one. Null for an empty size or when there is no memory for it.
QImage Resample(const QImage& picture, QSize size, ResampleFilter filter);
