#pragma once
// The picture view widget: paints the visible part of its state, forwards the mouse to the
// current tool, keeps the scroll bars in step, plays transitions and can serve another view as
// its navigator (the whole picture with a draggable rectangle of what the other view shows).

#include "pictureview/PictureViewState.h"
#include "transitions/TransitionPlayer.h"
#include "pictureview/ViewPainter.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>

class QTimer;
class ViewTool;

class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class MouseMode { ZoomScroll, Rectangle, Ellipse, Polygon, MagicWand, Lasso, Layers };

    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    PictureViewState& State() { return state_; }
    const PictureViewState& State() const { return state_; }

    // A new working copy; `logicalSize` as for PictureViewState::SetPicture.
    void SetPicture(const QImage& picture, QSize logicalSize = QSize());
    void ReplaceStandIn(const QImage& full);
    void Blank();
    // The working copy was changed in place (an edit); repaint it.
    void PictureChanged();
    // An edit's result replaces the working copy (see PictureViewState::ReplacePicture).
    void ShowEdited(const QImage& edited);

    double Zoom() const { return state_.Zoom(); }
    void SetZoom(double percent);
    double Fit();
    void Deselect();

    void SetMouseMode(MouseMode mode);
    MouseMode Mode() const { return mode_; }
    ViewTool* Tool() const { return tool_.get(); }

    // Scroll bars: pixels per arrow click; the wheel scrolls this share of the view per notch.
    int ScrollStep = 15;
    int WheelPercent = 15;
    void SetBorderShown(bool shown);
    void SetBackground(const QColor& colour);
    void SetScrollBarsShown(bool shown);

    // Makes `navigator` show this view's picture and visible area.
    void AttachNavigator(PictureView* navigator);

    // Transitions: remember what is on screen now, then play from it to what is shown after the change.
    void SetTransitionRenderer(TransitionPlayer::Renderer renderer);
    void PrepareTransition();
    void RunTransition(int kind, int durationMs);
    bool TransitionRunning() const { return player_.Running(); }
    void FinishTransition();
    // The view as it is painted now (no transition frame), at the viewport's size.
    QImage RenderFrame() const;

signals:
    void ZoomIn(double zoom);
    void ZoomOut(double zoom);
    void DblClick();
    // Zoom or scrolling changed.
    void ViewChanged();
    // A frame reached the screen.
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void viewChanged();
    void syncScrollBars();
    void paintOverlay(QPainter& p) const;
    // Navigator side.
    void sourceChanged();
    void steerSource(QPointF viewPos);

    PictureViewState state_;
    mutable ViewPainter painter_;
    MouseMode mode_ = MouseMode::ZoomScroll;
    std::unique_ptr<ViewTool> tool_;
    bool syncing_ = false;

    TransitionPlayer player_;
    QImage before_;
    QElapsedTimer clock_;
    QTimer* frameTimer_;

    QPointer<PictureView> source_; // set on a navigator
    QPointer<PictureView> navigator_;
};
