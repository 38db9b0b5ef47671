#pragma once
// Painting a picture view: only the part of the picture inside the exposed area is scaled, so the
// cost and the memory follow the screen, not the zoom. Below 100 % a copy of the whole picture at
// the zoom (never larger than the picture) is kept and reused until the zoom or the picture changes;
// a stand-in for the full picture is drawn scaled at once instead.

#include "pictureview/PictureViewState.h"

#include <QColor>
#include <QImage>

class QPainter;

class ViewPainter {
public:
    QColor Background = Qt::white;
    // Paints the background, the picture and its layers into `exposed` (view pixels).
    void Paint(QPainter& p, const PictureViewState& state, const QRect& exposed);
    // Forgets the reduced copy (the working copy changed in place).
    void Invalidate() { reduced_ = QImage(); }

private:
    const QImage& reduced(const PictureViewState& state);

    QImage reduced_;
    qint64 reducedKey_ = 0;
    double reducedZoom_ = 0;
};
