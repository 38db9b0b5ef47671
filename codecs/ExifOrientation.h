#pragma once
// Photos taken with the camera turned are stored as the sensor saw them, with an EXIF orientation
// that tells viewers how to turn them. The library stores them upright, as every viewer shows them.

#include <QByteArray>
#include <QImage>

// The orientation (1 to 8) a JPEG's EXIF block gives; 1, as stored, when it has none or a bad one.
int JpegExifOrientation(const QByteArray& jpeg);

// The picture turned and mirrored as the orientation says it is to be seen.
QImage TurnUpright(const QImage& image, int orientation);
