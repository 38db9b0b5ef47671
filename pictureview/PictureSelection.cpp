/*
 * Holds a selection either as a painter path or as a grey mask, and answers the bounds, outline
 * and mask questions from whichever is set. A set mask takes precedence in every query. Setting a
 * mask computes its bounds and a pixel-edge outline once, so later calls read stored values. For a
 * shape, these are taken from the path when asked.
 */
#include "pictureview/PictureSelection.h"

#include <QPainter>

namespace {
// Points outside the mask count as unselected, so edges along the picture border are found too.
bool Selected(const QImage& mask, int x, int y) {
    return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.constScanLine(y)[x] != 0;
}

// The edges between selected and unselected pixels, joined into runs: what the outline draws.
QPainterPath MaskOutline(const QImage& mask) {
    QPainterPath path;
    const int w = mask.width(), h = mask.height();
    // Horizontal edges above each row (and below the last).
    for (int y = 0; y <= h; ++y) {
        int x = 0;
        while (x < w) {
            // Matching pairs are skipped, then a run of differing pairs is gathered into one
            // segment.
            while (x < w && Selected(mask, x, y) == Selected(mask, x, y - 1))
                ++x;
            const int start = x;
            while (x < w && Selected(mask, x, y) != Selected(mask, x, y - 1))
                ++x;
            if (x > start) {
                path.moveTo(start, y);
                path.lineTo(x, y);
            }
        }
    }
    // Vertical edges left of each column (and right of the last).
    for (int x = 0; x <= w; ++x) {
        int y = 0;
        while (y < h) {
            while (y < h && Selected(mask, x, y) == Selected(mask, x - 1, y))
                ++y;
            const int start = y;
            while (y < h && Selected(mask, x, y) != Selected(mask, x - 1, y))
                ++y;
            if (y > start) {
                path.moveTo(x, start);
                path.lineTo(x, y);
            }
        }
    }
    return path;
}

QRect MaskBounds(const QImage& mask) {
    QRect bounds;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        int first = -1, last = -1;
        for (int x = 0; x < mask.width(); ++x)
            if (line[x] != 0) {
                if (first < 0) first = x;
                last = x;
            }
        // QRect's |= unites the rectangles. The null starting rect is absorbed by the first row
        // that has a selected pixel.
        if (first >= 0) bounds |= QRect(first, y, last - first + 1, 1);
    }
    return bounds;
}
} // namespace

void PictureSelection::Clear() {
    shape_ = QPainterPath();
    mask_ = QImage();
    maskBounds_ = QRect();
    maskOutline_ = QPainterPath();
}

void PictureSelection::SetShape(const QPainterPath& shape) {
    // Clearing first matters: a mask left from before would otherwise take precedence over the new
    // shape.
    Clear();
    shape_ = shape;
}

void PictureSelection::SetMask(const QImage& mask) {
    Clear();
    // Any format is taken. After conversion, any nonzero grey counts as selected.
    mask_ = mask.convertToFormat(QImage::Format_Grayscale8);
    maskBounds_ = MaskBounds(mask_);
    maskOutline_ = MaskOutline(mask_);
}

bool PictureSelection::IsEmpty() const {
    // Empty when the shape has no width or height, or when the mask has no selected pixel.
    return BoundingRect().isEmpty();
}

QImage PictureSelection::Mask(QSize pictureSize) const {
    if (IsEmpty() || pictureSize.isEmpty()) return QImage();
    if (!mask_.isNull()) {
        // A mask of another size is drawn at the top-left, and any area it does not cover stays
        // unselected.
        if (mask_.size() == pictureSize) return mask_;
        QImage fitted(pictureSize, QImage::Format_Grayscale8);
        fitted.fill(0);
        QPainter(&fitted).drawImage(0, 0, mask_);
        return fitted;
    }
    // Painting on grey levels goes through an alpha mask: the shape's coverage, not antialiased.
    QImage alpha(pictureSize, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        // Alpha8 holds coverage only: the black brush gives 255 where the shape is filled. Rows
        // are copied one at a time because each image pads its own lines.
        p.fillPath(shape_, Qt::black);
    }
    QImage mask(pictureSize, QImage::Format_Grayscale8);
    for (int y = 0; y < pictureSize.height(); ++y)
        memcpy(mask.scanLine(y), alpha.constScanLine(y), size_t(pictureSize.width()));
    return mask;
}

QRect PictureSelection::BoundingRect() const {
    if (!mask_.isNull()) return maskBounds_;
    const QRectF bounds = shape_.boundingRect();
    // A degenerate path, such as a single point or a straight line, counts as nothing selected.
    if (bounds.width() <= 0 || bounds.height() <= 0) return QRect();
    // toAlignedRect rounds outward to whole pixels.
    return bounds.toAlignedRect();
}

QPainterPath PictureSelection::Outline() const {
    return mask_.isNull() ? shape_ : maskOutline_;
}
