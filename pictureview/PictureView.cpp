/*
 * Shows one picture in a scroll area, with zoom, selection tools, an optional navigator and
 * animated transitions. state_ holds the picture, zoom, origin and selection. painter_ draws from
 * it and is invalidated whenever the picture changes. viewChanged ends any transition, pushes the
 * state into the scroll bars and emits ViewChanged. The current tool gets each mouse event, unless
 * this view is a navigator, whose clicks recentre its source. A transition renders the view before
 * and after a change, then plays the player's frames on a timer paced to the screen.
 */
#include "pictureview/PictureView.h"

#include "pictureview/ToolDragShape.h"
#include "pictureview/ToolLasso.h"
#include "pictureview/ToolLayerMove.h"
#include "pictureview/ToolMagicWand.h"
#include "pictureview/ToolPolygon.h"
#include "pictureview/ToolZoomScroll.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

PictureView::PictureView(QWidget* parent)
    : QAbstractScrollArea(parent),
      player_([](int, const QImage&, const QImage& to, double, quint32, QImage& frame) { frame = to; }),
      frameTimer_(new QTimer(this)) {
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    SetMouseMode(MouseMode::ZoomScroll);
    // Each tick only repaints. paintEvent asks the player for the frame at the elapsed time.
    connect(frameTimer_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

PictureView::~PictureView() = default;

void PictureView::SetPicture(const QImage& picture, QSize logicalSize) {
    if (tool_) SetMouseMode(mode_); // a half-drawn shape belongs to the old picture
    state_.SetPicture(picture, logicalSize);
    painter_.Invalidate();
    viewChanged();
}

void PictureView::ReplaceStandIn(const QImage& full) {
    // Redrawn only when state_ reports that it actually replaced the picture.
    if (state_.ReplaceStandIn(full)) PictureChanged();
}

void PictureView::Blank() {
    state_.Blank();
    painter_.Invalidate();
    viewChanged();
}

void PictureView::ShowEdited(const QImage& edited) {
    // An edit of the same size keeps the current tool and its unfinished input.
    if (tool_ && edited.size() != state_.PictureSize()) SetMouseMode(mode_);
    state_.ReplacePicture(edited);
    PictureChanged();
}

void PictureView::PictureChanged() {
    painter_.Invalidate();
    viewChanged();
}

void PictureView::SetZoom(double percent) {
    state_.SetZoom(percent);
    viewChanged();
}

double PictureView::Fit() {
    const double zoom = state_.Fit();
    viewChanged();
    return zoom;
}

void PictureView::Deselect() {
    state_.Selection.Clear();
    viewport()->update();
}

void PictureView::SetMouseMode(MouseMode mode) {
    mode_ = mode;
    // Each call makes a fresh tool bound to state_, which discards the previous tool and its
    // unfinished input.
    switch (mode) {
    case MouseMode::ZoomScroll: {
        auto tool = std::make_unique<ToolZoomScroll>(state_);
        // A zoom goes through viewChanged so the scroll bars and navigator follow, then is
        // reported with its direction.
        tool->Zoomed = [this](double zoom, bool in) {
            viewChanged();
            emit in ? ZoomIn(zoom) : ZoomOut(zoom);
        };
        tool_ = std::move(tool);
        break;
    }
    case MouseMode::Rectangle:
        tool_ = std::make_unique<ToolRectangle>(state_);
        break;
    case MouseMode::Ellipse:
        tool_ = std::make_unique<ToolEllipse>(state_);
        break;
    case MouseMode::Polygon:
        tool_ = std::make_unique<ToolPolygon>(state_);
        break;
    case MouseMode::MagicWand:
        tool_ = std::make_unique<ToolMagicWand>(state_);
        break;
    case MouseMode::Lasso:
        tool_ = std::make_unique<ToolLasso>(state_);
        break;
    case MouseMode::Layers:
        tool_ = std::make_unique<ToolLayerMove>(state_);
        break;
    }
    viewport()->setCursor(tool_->Cursor());
    viewport()->update();
}

void PictureView::SetBorderShown(bool shown) {
    setFrameShape(shown ? QFrame::Box : QFrame::NoFrame);
}

void PictureView::SetBackground(const QColor& colour) {
    painter_.Background = colour;
    viewport()->update();
}

void PictureView::SetScrollBarsShown(bool shown) {
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void PictureView::viewChanged() {
    // Setting the bars' ranges and values can call scrollContentsBy. The flag keeps those calls
    // from feeding back into state_.
    if (syncing_) return;
    // The run's last frame shows the view as it was: a new zoom or size ends it at once.
    FinishTransition();
    syncScrollBars();
    viewport()->update();
    emit ViewChanged();
}

void PictureView::syncScrollBars() {
    syncing_ = true;
    // The view size goes in first, because MaxOrigin depends on it.
    state_.SetViewSize(viewport()->size());
    const QPointF max = state_.MaxOrigin();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Each bar runs from 0 to the largest origin, cut to an int, and a page is one viewport.
    h->setRange(0, int(max.x()));
    v->setRange(0, int(max.y()));
    h->setPageStep(viewport()->width());
    v->setPageStep(viewport()->height());
    h->setSingleStep(ScrollStep);
    v->setSingleStep(ScrollStep);
    // The bars show the origin rounded to the nearest int, while state_ keeps the exact value.
    h->setValue(int(std::lround(state_.Origin().x())));
    v->setValue(int(std::lround(state_.Origin().y())));
    syncing_ = false;
}

void PictureView::scrollContentsBy(int, int) {
    if (syncing_) return;
    // Here the bars lead: a drag or click on a bar moves state_.
    state_.SetOrigin(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    viewport()->update();
    emit ViewChanged();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A navigator refits its whole picture to the new size. A main view keeps its zoom and gets
    // the new size in viewChanged.
    if (source_) state_.SetViewSize(viewport()->size()), state_.Fit();
    viewChanged();
}

QImage PictureView::RenderFrame() const {
    // Renders the view as it is now, off screen and without the overlay, for use as a transition
    // frame.
    QImage frame(viewport()->size(), QImage::Format_RGB32);
    QPainter p(&frame);
    painter_.Paint(p, state_, frame.rect());
    return frame;
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const bool wasRunning = player_.Running();
    // FrameAt may end the run, so Running is asked again. wasRunning marks a run that ended on
    // this call.
    const QImage* frame = wasRunning ? &player_.FrameAt(clock_.elapsed()) : nullptr;
    if (player_.Running()) {
        p.drawImage(0, 0, *frame);
    } else {
        if (wasRunning) {
            // The run is over: the view itself, on the whole of it, not the run's last frame.
            frameTimer_->stop();
            // The event may cover only part of the viewport, and the rest still holds the run's
            // frame, so a full repaint is queued.
            if (event->rect() != viewport()->rect()) viewport()->update();
        }
        painter_.Paint(p, state_, event->rect());
        paintOverlay(p);
    }
    p.end();
    emit Painted();
}

void PictureView::paintOverlay(QPainter& p) const {
    const QTransform toView = state_.PictureToView();
    // Each outline is drawn solid white, then dashed black over it, so it shows on light and dark
    // pixels alike.
    auto outline = [&](const QPainterPath& path) {
        if (path.isEmpty()) return;
        const QPainterPath shown = toView.map(path);
        p.setPen(QPen(Qt::white, 1));
        p.drawPath(shown);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawPath(shown);
    };
    p.setBrush(Qt::NoBrush);
    if (source_) {
        // The navigator's rectangle: what the other view shows now.
        const QRectF shown = toView.mapRect(source_->State().VisiblePictureRect());
        p.setPen(QPen(Qt::red, 2));
        // Inset by one pixel so the 2-pixel pen is not clipped at the viewport's edge.
        p.drawRect(shown.adjusted(1, 1, -1, -1));
        return;
    }
    outline(state_.Selection.Outline());
    if (tool_) {
        outline(tool_->Rubber());
        p.setPen(Qt::black);
        for (const QRectF& grip : tool_->Grips())
            p.fillRect(grip, Qt::white), p.drawRect(grip);
    }
}

namespace {
ToolEvent ToToolEvent(const QMouseEvent* e) {
    return {e->position(), e->button()};
}
} // namespace

void PictureView::mousePressEvent(QMouseEvent* event) {
    // A press first ends a running transition, so the tool acts on the view as it is.
    if (player_.Running()) FinishTransition();
    if (source_) return steerSource(event->position());
    tool_->Press(ToToolEvent(event));
    viewport()->setCursor(tool_->Cursor());
    viewport()->update();
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (source_) {
        if (event->buttons() & Qt::LeftButton) steerSource(event->position());
        return;
    }
    const QPointF origin = state_.Origin();
    // A tool may scroll the picture. Only then are the bars and listeners updated.
    tool_->Move({event->position(), Qt::NoButton});
    if (state_.Origin() != origin) viewChanged();
    viewport()->update();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (source_) return;
    tool_->Release(ToToolEvent(event));
    viewport()->setCursor(tool_->Cursor());
    // Release goes through viewChanged because the tool may have changed the zoom or the origin.
    viewChanged();
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (source_) return;
    // The view emits DblClick only when the tool reports that it did not use the double click.
    if (!tool_->DoubleClick(ToToolEvent(event))) emit DblClick();
    viewport()->update();
}

void PictureView::wheelEvent(QWheelEvent* event) {
    if (source_) return;
    // angleDelta is in eighths of a degree, so 120 is one standard notch. Each notch scrolls
    // WheelPercent percent of the viewport's height, and a positive delta moves the view up.
    const double notches = event->angleDelta().y() / 120.0;
    const double step = viewport()->height() * WheelPercent / 100.0;
    state_.ScrollBy(QPointF(0, -notches * step));
    viewChanged();
    event->accept();
}

void PictureView::AttachNavigator(PictureView* navigator) {
    navigator_ = navigator;
    // The navigator follows this view through source_ and the ViewChanged connection. Its own
    // mouse input goes to steerSource.
    navigator->source_ = this;
    navigator->SetScrollBarsShown(false);
    navigator->SetBorderShown(false);
    connect(this, &PictureView::ViewChanged, navigator, &PictureView::sourceChanged);
    navigator->sourceChanged();
}

void PictureView::sourceChanged() {
    if (!source_) return;
    const PictureViewState& s = source_->State();
    // Comparing cache keys and sizes avoids setting the same picture again on every scroll of the
    // source.
    if (state_.Picture().cacheKey() != s.Picture().cacheKey() || state_.PictureSize() != s.PictureSize()) {
        state_.SetPicture(s.Picture(), s.PictureSize());
        painter_.Invalidate();
    }
    state_.SetViewSize(viewport()->size());
    // A navigator refits on each change, so it always shows the whole picture.
    state_.Fit();
    viewport()->update();
}

void PictureView::steerSource(QPointF viewPos) {
    if (!source_ || state_.IsEmpty()) return;
    // The point under the mouse is turned from navigator view pixels into picture pixels and
    // becomes the centre of the source's view.
    source_->state_.CentreOn(state_.ToPicture(viewPos));
    source_->viewChanged();
}

void PictureView::SetTransitionRenderer(TransitionPlayer::Renderer renderer) {
    player_ = TransitionPlayer(std::move(renderer));
}

void PictureView::PrepareTransition() {
    FinishTransition();
    // Captures the outgoing view before the caller changes the picture. RunTransition then renders
    // the new one.
    before_ = RenderFrame();
}

void PictureView::RunTransition(int kind, int durationMs) {
    // The size is set first so that the new frame matches the current viewport.
    state_.SetViewSize(viewport()->size());
    // Each run gets a fresh random seed from Qt's global generator.
    player_.Start(before_, RenderFrame(), kind, durationMs, QRandomGenerator::global()->generate());
    before_ = QImage();
    // If the player did not start a run, the view is simply redrawn.
    if (!player_.Running()) return viewport()->update();
    clock_.start();
    // One frame per refresh of the screen the view is on.
    const double rate = screen() ? screen()->refreshRate() : 60;
    // At 60 Hz this gives floor(1000/60) = 16 ms. A missing screen or a rate of 0 falls back to
    // 60, and the interval never drops below 1 ms.
    frameTimer_->start(int(std::max(1.0, std::floor(1000.0 / (rate > 0 ? rate : 60)))));
    viewport()->update();
}

void PictureView::FinishTransition() {
    if (!player_.Running()) return;
    // After Finish the player is stopped, so the queued repaint shows the view itself.
    player_.Finish();
    frameTimer_->stop();
    viewport()->update();
}
