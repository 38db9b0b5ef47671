/*
 * Keeps zoom, scrolling and the picture's size in step. Each change to the picture size, the view
 * size, the zoom or the origin ends in clampOrigin, or in an origin of 0, so the origin stays
 * between 0 and MaxOrigin. ToView and ToPicture are inverses built from the zoom, the centring
 * offset and the origin. Layer index n is stored at layers_[n - 1], since the working copy counts
 * as layer 0.
 */
#include "pictureview/PictureViewState.h"

#include "editing/PictureOps.h"

#include <algorithm>
#include <cmath>

namespace {
// White becomes fully transparent, so a layer on white paper shows only what is drawn on it.
QImage WhiteTransparent(const QImage& image) {
    QImage layer = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < layer.height(); ++y) {
        // The ARGB32 conversion makes each scan line an array of QRgb. The mask ignores alpha, so
        // a white pixel of any opacity becomes 0, fully transparent.
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x)
            if ((line[x] & 0xffffff) == 0xffffff) line[x] = 0;
    }
    // Converted back to premultiplied, the form ViewLayer keeps.
    return layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

void PictureViewState::SetPicture(const QImage& picture, QSize logicalSize) {
    picture_ = picture;
    size_ = logicalSize.isEmpty() ? picture.size() : logicalSize;
    // Layers and the selection are in the old picture's pixels, so they are dropped.
    layers_.clear();
    Selection.Clear();
    clampOrigin();
}

void PictureViewState::ReplacePicture(const QImage& edited) {
    if (edited.size() != size_) Selection.Clear();
    picture_ = edited;
    size_ = edited.size();
    clampOrigin();
}

bool PictureViewState::ReplaceStandIn(const QImage& full) {
    // The logical size is unchanged on success, so zoom, origin, layers and selection still fit
    // and are kept.
    if (full.size() != size_) return false;
    picture_ = full;
    return true;
}

void PictureViewState::Blank() {
    SetPicture(QImage());
    origin_ = {};
}

void PictureViewState::SetViewSize(QSize view) {
    view_ = view;
    clampOrigin();
}

void PictureViewState::SetZoom(double percent) {
    SetZoom(percent, QPointF(view_.width() / 2.0, view_.height() / 2.0));
}

void PictureViewState::SetZoom(double percent, QPointF anchor) {
    // The negated test also rejects NaN.
    if (!(percent > 0)) return;
    const QPointF fixed = ToPicture(anchor);
    zoom_ = percent;
    // The anchor's picture point goes back under the anchor.
    const QPointF now = ToView(fixed);
    // Example: anchor (100,50), zoom 100 to 200, no centring, origin 0. The fixed point (100,50)
    // now maps to (200,100), so the origin becomes (100,50) and it maps back to (100,50). Clamping
    // may move it near the edges.
    origin_ += now - anchor;
    clampOrigin();
}

double PictureViewState::FitZoom(QSize picture, QSize view) {
    // An empty picture or view gives 100 instead of dividing by zero.
    if (picture.isEmpty() || view.isEmpty()) return 100;
    // The smaller ratio, so both sides fit: 2000×1000 in 800×600 gives min(40, 60) = 40.
    return std::min(view.width() * 100.0 / picture.width(), view.height() * 100.0 / picture.height());
}

double PictureViewState::Fit() {
    zoom_ = FitZoom(size_, view_);
    origin_ = {};
    clampOrigin();
    return zoom_;
}

void PictureViewState::SetOrigin(QPointF origin) {
    origin_ = origin;
    clampOrigin();
}

QSizeF PictureViewState::ZoomedSize() const {
    return QSizeF(size_) * (zoom_ / 100.0);
}

QPointF PictureViewState::MaxOrigin() const {
    const QSizeF zoomed = ZoomedSize();
    // ceil keeps the last partial pixel reachable: a zoomed width of 1000.4 in an 800-pixel view
    // gives 201.
    return {std::max(0.0, std::ceil(zoomed.width() - view_.width())),
            std::max(0.0, std::ceil(zoomed.height() - view_.height()))};
}

void PictureViewState::clampOrigin() {
    const QPointF max = MaxOrigin();
    origin_ = {std::clamp(origin_.x(), 0.0, max.x()), std::clamp(origin_.y(), 0.0, max.y())};
}

QPointF PictureViewState::centring() const {
    const QSizeF zoomed = ZoomedSize();
    // Half the spare room, floored: 600 zoomed in 800 gives 100. It is 0 where the picture fills
    // the view, while the origin is clamped to 0 where it fits, so at most one of the two is
    // nonzero per axis.
    return {std::max(0.0, std::floor((view_.width() - zoomed.width()) / 2)),
            std::max(0.0, std::floor((view_.height() - zoomed.height()) / 2))};
}

QTransform PictureViewState::PictureToView() const {
    const double scale = zoom_ / 100.0;
    // The same mapping as ToView, as a transform a painter can use.
    const QPointF shift = centring() - origin_;
    return QTransform(scale, 0, 0, scale, shift.x(), shift.y());
}

QPointF PictureViewState::ToPicture(QPointF view) const {
    return (view - centring() + origin_) / (zoom_ / 100.0);
}

QPointF PictureViewState::ToView(QPointF picture) const {
    return picture * (zoom_ / 100.0) + centring() - origin_;
}

QRectF PictureViewState::ToView(const QRectF& picture) const {
    return QRectF(ToView(picture.topLeft()), ToView(picture.bottomRight()));
}

QRectF PictureViewState::VisiblePictureRect() const {
    const QRectF all(QPointF(0, 0), QSizeF(size_));
    const QRectF view(ToPicture(QPointF(0, 0)), ToPicture(QPointF(view_.width(), view_.height())));
    return all.intersected(view);
}

void PictureViewState::CentreOn(QPointF picture) {
    const double scale = zoom_ / 100.0;
    // No centring term is needed: on an axis where the picture fits, SetOrigin clamps the origin
    // to 0.
    SetOrigin(picture * scale - QPointF(view_.width() / 2.0, view_.height() / 2.0));
}

int PictureViewState::AddLayer(const QImage& image, QRect rect) {
    // An empty rect places the layer at the top-left at its own size. The returned index is the
    // new topmost layer.
    layers_.push_back({WhiteTransparent(image), rect.isEmpty() ? QRect(QPoint(0, 0), image.size()) : rect});
    return LayerCount() - 1;
}

void PictureViewState::RemoveLayer(int index) {
    // Index 0 is the working copy and cannot be removed; other out-of-range indices do nothing.
    if (index < 1 || index >= LayerCount()) return;
    layers_.erase(layers_.begin() + (index - 1));
}

QRect PictureViewState::LayerVisibleRect(int index) const {
    return Layer(index).rect.intersected(QRect(QPoint(0, 0), size_));
}

int PictureViewState::LayerAt(QPointF picture) const {
    // Searches from the top, so where layers overlap the one painted last wins.
    for (int i = LayerCount() - 1; i >= 1; --i)
        if (QRectF(LayerVisibleRect(i)).contains(picture)) return i;
    return 0;
}

void PictureViewState::MergeLayers() {
    // Merged in stored order, the order ViewPainter paints them.
    for (const ViewLayer& layer : layers_)
        picture_ = MergeLayer(picture_, layer.image, layer.rect);
    layers_.clear();
}
