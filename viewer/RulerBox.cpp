/*
 * Paints the ruler in the view's coordinates and repaints whenever the followed view emits
 * ViewChanged. The view is held through a QPointer, so once that view is destroyed only the
 * background and the baseline are drawn.
 */
#include "viewer/RulerBox.h"

#include "pictureview/PictureView.h"

#include <QPainter>

#include <cmath>

TRulerBox::TRulerBox(QWidget* parent) : QWidget(parent) {
    setFixedHeight(22);
}

void TRulerBox::Follow(PictureView* view) {
    view_ = view;
    connect(view, &PictureView::ViewChanged, this, qOverload<>(&QWidget::update));
}

void TRulerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor cream(0xff, 0xf8, 0xdc);
    p.fillRect(rect(), cream);
    p.setPen(QColor(0x70, 0x60, 0x40));
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (!view_ || view_->State().IsEmpty()) return;
    const PictureViewState& s = view_->State();
    // The viewport's left edge in this widget's coordinates, so the ticks line up with the picture
    // even when the two widgets' edges differ.
    const int offset = mapFromGlobal(view_->viewport()->mapToGlobal(QPoint(0, 0))).x();
    const double scale = s.Zoom() / 100.0;
    // Ticks every 10 picture pixels, thinned out when they would crowd together.
    int step = 10;
    // Doubles the step until ticks are at least 4 pixels apart. Example: at 25% zoom, 10 × 0.25 =
    // 2.5, so the step becomes 20, 5 pixels apart.
    while (step * scale < 4)
        step *= 2;
    // The first tick is the multiple of step at or left of the ruler's left edge, never below 0;
    // the last stops at the picture's width or the ruler's right edge.
    const double first = std::max(0.0, std::floor(s.ToPicture(QPointF(-offset, 0)).x() / step) * step);
    const double last = std::min(double(s.PictureSize().width()), s.ToPicture(QPointF(width(), 0)).x());
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (double x = first; x <= last; x += step) {
        const int at = offset + int(std::lround(s.ToView(QPointF(x, 0)).x()));
        const int n = int(std::lround(x));
        // Every fourth tick gets a taller line and a number.
        const bool labelled = n % (step * 4) == 0;
        p.drawLine(at, height() - 1, at, height() - (labelled ? 12 : 6));
        if (labelled) p.drawText(at + 2, 10, QString::number(n));
    }
}
