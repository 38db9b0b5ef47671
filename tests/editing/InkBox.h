#pragma once
// Where a text layer has ink: the bounding box of its opaque pixels.

#include <QImage>
#include <QRect>

inline QRect Ink(const QImage& layer) {
    QRect ink;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(layer.pixel(x, y)) != 0) ink |= QRect(x, y, 1, 1);
    return ink;
}
