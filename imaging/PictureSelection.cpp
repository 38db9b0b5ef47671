/*
 * The selection holds either a vector shape or a grey-level mask, and whether mask_ is null
 * decides which one BoundingRect, Outline and Mask read. SetShape and SetMask each start with
 * Clear, so the other form never lingers. A mask's bounds and outline are worked out once, when it
 * is set, from its runs of non-zero bytes. Mask turns either form into a Grayscale8 picture of the
 * size asked for.
 */
#include "imaging/PictureSelection.h"

#include <QPainter>
#include <QRegion>

namespace {
// The selected runs of each row as one region: its path is the mask's outline.
QRegion MaskRegion(const QImage& mask) {
    // Each row adds a one-pixel-high rectangle for every run of non-zero bytes. For example, row
    // bytes 0 5 5 0 7 give rectangles at x 1 width 2 and x 4 width 1.
    QRegion region;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && line[x] == 0)
                ++x;
            const int start = x;
            while (x < mask.width() && line[x] != 0)
                ++x;
            if (x > start) region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}
} // namespace

void PictureSelection::Clear() {
    shape_ = QPainterPath();
    mask_ = QImage();
    maskBounds_ = QRect();
    maskOutline_ = QPainterPath();
}

void PictureSelection::SetShape(const QPainterPath& shape) {
    Clear();
    shape_ = shape;
}

void PictureSelection::SetMask(const QImage& mask) {
    Clear();
    // Converted once so that each scanline holds one byte per pixel, which is what MaskRegion
    // reads.
    mask_ = mask.convertToFormat(QImage::Format_Grayscale8);
    const QRegion region = MaskRegion(mask_);
    maskBounds_ = region.boundingRect();
    maskOutline_.addRegion(region);
}

bool PictureSelection::IsEmpty() const {
    return BoundingRect().isEmpty();
}

QImage PictureSelection::Mask(QSize pictureSize) const {
    if (IsEmpty() || pictureSize.isEmpty()) return QImage();
    if (!mask_.isNull()) {
        // A mask of the same size is returned as it is. Otherwise it is drawn at the origin onto
        // zeros, so pixels outside it stay unselected and a larger mask is cut at the picture's
        // edge.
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
        p.fillPath(shape_, Qt::black);
    }
    QImage mask(pictureSize, QImage::Format_Grayscale8);
    // Alpha8 and Grayscale8 both use one byte per pixel, so each row is copied byte for byte and
    // full coverage becomes white.
    for (int y = 0; y < pictureSize.height(); ++y)
        memcpy(mask.scanLine(y), alpha.constScanLine(y), size_t(pictureSize.width()));
    return mask;
}

QRect PictureSelection::BoundingRect() const {
    if (!mask_.isNull()) return maskBounds_;
    const QRectF bounds = shape_.boundingRect();
    // A shape with no area, such as a bare line or an empty path, counts as empty; IsEmpty relies
    // on this.
    if (bounds.width() <= 0 || bounds.height() <= 0) return QRect();
    return bounds.toAlignedRect();
}

QPainterPath PictureSelection::Outline() const {
    return mask_.isNull() ? shape_ : maskOutline_;
}
