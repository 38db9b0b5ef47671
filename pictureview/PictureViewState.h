#pragma once
// What a picture view shows, kept apart from the widget so that zoom, scrolling, layers and the
// selection can be worked out and tested without a screen. Coordinates: "view" is the widget's
// pixels, "picture" the working copy's pixels. A picture smaller than the view is centred.

#include "pictureview/PictureSelection.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <vector>

// A picture laid over the working copy: drawn into `rect` (picture pixels; its display size may
// differ from the image's own) and clipped to the working copy.
struct ViewLayer {
    QImage image; // premultiplied ARGB; white already made transparent
    QRect rect;
};

class PictureViewState {
public:
    // The working copy (layer 0). `logicalSize` is the picture's real size when `picture` is a
    // smaller stand-in decoded at a reduced scale; the full picture replaces it later.
    void SetPicture(const QImage& picture, QSize logicalSize = QSize());
    // The full-resolution picture for a stand-in of the same logical size; false when the size differs.
    bool ReplaceStandIn(const QImage& full);
    // An edit's result replaces the working copy. Layers stay; the selection stays only when the
    // size did, since it no longer fits a turned or cropped picture.
    void ReplacePicture(const QImage& edited);
    void Blank();
    const QImage& Picture() const { return picture_; }
    QSize PictureSize() const { return size_; }
    bool IsStandIn() const { return !picture_.isNull() && picture_.size() != size_; }
    bool IsEmpty() const { return size_.isEmpty(); }

    void SetViewSize(QSize view);
    QSize ViewSize() const { return view_; }

    // Zoom in percent. A zoom of 0 or less is ignored: the view keeps its last positive zoom.
    double Zoom() const { return zoom_; }
    // Keeps the picture point under `anchor` (view pixels) where it is; the view's centre by default.
    void SetZoom(double percent);
    void SetZoom(double percent, QPointF anchor);
    // The zoom that shows the whole picture in the view, applied; returns it.
    double Fit();
    static double FitZoom(QSize picture, QSize view);

    // Scrolling: the origin is the zoomed picture's pixel at the view's top-left corner.
    QPointF Origin() const { return origin_; }
    void SetOrigin(QPointF origin);
    void ScrollBy(QPointF delta) { SetOrigin(origin_ + delta); }
    QSizeF ZoomedSize() const;
    // The largest origin in each direction (0 when the picture fits that way).
    QPointF MaxOrigin() const;

    QTransform PictureToView() const;
    QPointF ToPicture(QPointF view) const;
    QPointF ToView(QPointF picture) const;
    QRectF ToView(const QRectF& picture) const;
    // The part of the picture the view shows, in picture pixels.
    QRectF VisiblePictureRect() const;
    // The picture's place in the view (may reach beyond it).
    QRectF PictureInView() const { return ToView(QRectF(QPointF(0, 0), QSizeF(size_))); }
    // Centres the view on a picture point (the navigator's rectangle).
    void CentreOn(QPointF picture);

    // Layers above the working copy; index 1 is the first. White pixels of a layer are transparent.
    int LayerCount() const { return 1 + int(layers_.size()); }
    int AddLayer(const QImage& image, QRect rect);
    void RemoveLayer(int index);
    ViewLayer& Layer(int index) { return layers_.at(size_t(index - 1)); }
    const ViewLayer& Layer(int index) const { return layers_.at(size_t(index - 1)); }
    // The layer's rectangle as drawn: clipped to the picture.
    QRect LayerVisibleRect(int index) const;
    // The topmost layer (1 or more) under a picture point; 0 when none.
    int LayerAt(QPointF picture) const;
    // Draws every layer into the working copy and drops them. The working copy must be the full
    // picture, not a stand-in: layers are placed in picture pixels.
    void MergeLayers();

    PictureSelection Selection;

private:
    void clampOrigin();
    QPointF centring() const;

    QImage picture_;
    QSize size_;
    QSize view_;
    double zoom_ = 100;
    QPointF origin_;
    std::vector<ViewLayer> layers_;
};
