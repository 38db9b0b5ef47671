#pragma once
// What a photo carries besides its pixels and keeps in the library: its EXIF block (date taken,
// camera, exposure, GPS) and its colour profile. Stored pictures hold their pixels in the profile's
// colour space; what is shown, edited and exported without a profile is in sRGB.

#include <QByteArray>
#include <QImage>
#include <QSize>

struct PhotoMetadata {
    QByteArray exif; // an APP1 payload: "Exif\0\0" and the TIFF structure; empty when none
    QByteArray icc;  // an ICC profile; empty when none
    bool isEmpty() const { return exif.isEmpty() && icc.isEmpty(); }
};

// The largest payload one JPEG marker segment can hold.
constexpr int MaxMarkerPayload = 65533;

// The EXIF block as it goes with a picture of `size` whose pixels stand upright: Orientation 1
// (where it is given), no embedded thumbnail, PixelXDimension and PixelYDimension set to the size
// (where they are given). Empty when the block does not parse or would not fit one APP1 segment.
QByteArray UprightExif(const QByteArray& exif, QSize size);

// A block in the APP1 form from a bare TIFF structure, as PNG, WebP and HEIF keep it (HEIF with a
// four-byte offset in front, which the caller strips).
QByteArray ExifFromTiff(const QByteArray& tiff);

// The picture in sRGB, for the screen and for files that carry no profile; unchanged when the
// profile is sRGB already, or one Qt cannot use.
QImage InSrgb(QImage picture, const QByteArray& icc);
// An sRGB picture in the profile's colour space, for storing with that profile.
QImage FromSrgb(QImage picture, const QByteArray& icc);
