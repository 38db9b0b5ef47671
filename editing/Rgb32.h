#pragma once
// The operations work on 0xffRRGGBB pixels; a 1-bit or indexed picture is widened first.

#include <QImage>

inline QImage Rgb32(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}
