#pragma once
// Rotation by any angle onto the turned picture's bounding box, sampled bilinearly: edges come out
// smoothed against the fill colour. Degrees positive counter-clockwise.

#include <QImage>
#include <QRgb>

QImage FreeRotate(const QImage& picture, double degrees, QRgb fill);
// The size FreeRotate gives, worked out without turning anything.
QSize FreeRotatedSize(QSize picture, double degrees);
