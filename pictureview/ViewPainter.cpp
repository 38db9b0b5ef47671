#include "pictureview/ViewPainter.h"

#include <QPainter>

#include <cmath>

const QImage& ViewPainter::reduced(const PictureViewState& state) {
    const QImage& picture = state.Picture();
    const QSize want =
        (QSizeF(state.PictureSize()) * (state.Zoom() / 100.0)).toSize().expandedTo(QSize(1, 1));
    if (reduced_.isNull() || reducedKey_ != picture.cacheKey() || reducedZoom_ != state.Zoom() ||
        reduced_.size() != want) {
        reduced_ = picture.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        reducedKey_ = picture.cacheKey();
        reducedZoom_ = state.Zoom();
    }
    return reduced_;
}

void ViewPainter::Paint(QPainter& p, const PictureViewState& state, const QRect& exposed) {
    p.fillRect(exposed, Background);
    const QImage& picture = state.Picture();
    if (picture.isNull() || state.IsEmpty()) return;
    const QRectF placed = state.PictureInView();
    const QRectF target = placed.intersected(QRectF(exposed));
    if (target.isEmpty()) return;
    // Picture pixels wanted, widened to whole pixels so the edges line up with the zoom.
    const double scale = state.Zoom() / 100.0;
    const QRectF want((target.topLeft() - placed.topLeft()) / scale, target.size() / scale);
    const QRect whole = QRectF(QPointF(std::floor(want.left()), std::floor(want.top())),
                               QPointF(std::ceil(want.right()), std::ceil(want.bottom())))
                            .toRect()
                            .intersected(QRect(QPoint(0, 0), state.PictureSize()));
    const QRectF drawn = state.ToView(QRectF(whole));
    if (state.Zoom() < 100 && !state.IsStandIn()) {
        // Copy from the reduced picture: one to one, no scaling at paint time.
        const QImage& small = reduced(state);
        const QRect from = QRectF(drawn.topLeft() - placed.topLeft(), drawn.size()).toAlignedRect();
        p.drawImage(drawn.topLeft(), small, from.intersected(small.rect()));
    } else {
        // A stand-in picture is smaller than the picture; its pixels are found by proportion. It is
        // shown only until the full picture arrives, so it is drawn at once rather than reduced first.
        p.setRenderHint(QPainter::SmoothPixmapTransform, state.Zoom() < 100);
        const double sx = double(picture.width()) / state.PictureSize().width();
        const double sy = double(picture.height()) / state.PictureSize().height();
        const QRectF source(whole.x() * sx, whole.y() * sy, whole.width() * sx, whole.height() * sy);
        p.drawImage(drawn, picture, source);
    }
    if (state.LayerCount() > 1) {
        p.save();
        p.setClipRect(placed.intersected(QRectF(exposed)));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 1; i < state.LayerCount(); ++i)
            p.drawImage(state.ToView(QRectF(state.Layer(i).rect)), state.Layer(i).image);
        p.restore();
    }
}
