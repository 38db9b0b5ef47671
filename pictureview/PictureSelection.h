#pragma once
// A selection on the picture: a shape (rectangle, ellipse, polygon, lasso) or a mask (magic wand),
// in picture pixels. Editing commands take it as a mask: Format_Grayscale8, 255 selected.

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSize>

class PictureSelection {
public:
    void Clear();
    void SetShape(const QPainterPath& shape);
    // A mask of the picture's size, 255 where selected.
    void SetMask(const QImage& mask);
    bool IsEmpty() const;

    // The selection as a mask of `pictureSize`; a null image when nothing is selected.
    QImage Mask(QSize pictureSize) const;
    // The smallest rectangle holding every selected pixel; empty when nothing is selected.
    QRect BoundingRect() const;
    // The outline to draw, in picture pixels.
    QPainterPath Outline() const;

private:
    QPainterPath shape_;
    QImage mask_;
    QRect maskBounds_;
    QPainterPath maskOutline_;
};
