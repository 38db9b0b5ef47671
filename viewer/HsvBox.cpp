/*
 * Draws a saturation/value field to the left of a vertical hue bar, and turns left-button presses
 * and drags into a colour. The field's pixels are cached in fieldImage_, which paintField()
 * rebuilds whenever the hue or the widget's size changes. paintEvent only copies that image and
 * draws the gradient bar and the two markers. A press decides once, by its x, whether the drag
 * edits the hue or the field, and pick() applies each position of that drag and emits
 * ColorChanged.
 */
#include "viewer/HsvBox.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Width of the hue bar, and of the blank gap between it and the field, in pixels; field() gets the
// rest of the width.
constexpr int BarWidth = 16;
constexpr int Gap = 6;
} // namespace

HsvBox::HsvBox(QWidget* parent) : QWidget(parent) {
    // Leaves at least 40 pixels of field beside the bar and the gap.
    setMinimumSize(BarWidth + Gap + 40, 40);
    setCursor(Qt::CrossCursor);
}

void HsvBox::SetColor(const QColor& colour) {
    const QColor hsv = colour.toHsv();
    saturation_ = hsv.hsvSaturation();
    value_ = hsv.value();
    // A grey has no hue of its own: the bar keeps its place.
    if (hsv.hsvHue() >= 0 && hsv.hsvHue() != hue_) {
        hue_ = hsv.hsvHue();
        // Only a new hue needs the field redrawn; saturation and value move just the ring.
        paintField();
    }
    update();
}

QRect HsvBox::field() const {
    return QRect(0, 0, width() - BarWidth - Gap, height());
}

QRect HsvBox::hueBar() const {
    return QRect(width() - BarWidth, 0, BarWidth, height());
}

void HsvBox::paintField() {
    const QRect area = field();
    fieldImage_ = QImage(area.size(), QImage::Format_RGB32);
    // Spans at least 1, so the divisions never divide by zero; the last column reaches saturation
    // 255 and the top row value 255. Example: a 41-wide field gives w = 40, so x = 20 maps to
    // saturation 127.
    const int w = qMax(1, area.width() - 1), h = qMax(1, area.height() - 1);
    for (int y = 0; y < area.height(); ++y) {
        // Format_RGB32 stores each scan line as QRgb words, so pixels are written straight into
        // the line.
        auto* line = reinterpret_cast<QRgb*>(fieldImage_.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            line[x] = QColor::fromHsv(hue_, 255 * x / w, 255 - 255 * y / h).rgb();
    }
}

// The image is sized to the field, so every resize rebuilds it.
void HsvBox::resizeEvent(QResizeEvent*) {
    paintField();
}

void HsvBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = field();
    p.drawImage(area.topLeft(), fieldImage_);
    const QRect bar = hueBar();
    QLinearGradient hues(bar.topLeft(), bar.bottomLeft());
    // Seven stops from top to bottom give hues 0, 300, 240 … 60, 0: red at both ends, with hue
    // falling downward.
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsv((360 - 60 * i) % 360, 255, 255));
    p.fillRect(bar, hues);
    // Markers: a ring at the chosen colour, a line at the chosen hue.
    const int w = qMax(1, area.width() - 1), h = qMax(1, area.height() - 1);
    // Uses the same w and h as paintField, so the ring sits on the pixel of its colour; value 255
    // puts it on the top row.
    const QPoint at(saturation_ * w / 255, (255 - value_) * h / 255);
    p.setRenderHint(QPainter::Antialiasing);
    // Black on bright colours, white on dark ones, so the ring stays visible.
    p.setPen(QPen(value_ > 128 ? Qt::black : Qt::white, 1.5));
    p.drawEllipse(QPointF(at), 4, 4);
    // The inverse of the gradient. Example: on a bar 200 high, hue 60 gives 300 × 199 / 360 = 165.
    const int hueY = bar.top() + (360 - hue_) % 360 * (bar.height() - 1) / 360;
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(bar.left() - 3, hueY, bar.right() + 3, hueY);
}

void HsvBox::pick(QPoint at) {
    if (onBar_) {
        const QRect bar = hueBar();
        // Clamped, so dragging above or below the bar pins the hue at an end.
        const int y = qBound(0, at.y() - bar.top(), bar.height() - 1);
        // Maps y back to a hue, and % 360 turns 360 into 0. Example: on a bar 200 high, y = 165
        // gives 360 − 59400 / 199 = 360 − 298 = 62.
        hue_ = (360 - 360 * y / qMax(1, bar.height() - 1)) % 360;
        paintField();
    } else {
        const QRect area = field();
        const int w = qMax(1, area.width() - 1), h = qMax(1, area.height() - 1);
        // Positions outside the field are clamped, so dragging past an edge gives 0 or 255.
        saturation_ = 255 * qBound(0, at.x(), w) / w;
        value_ = 255 - 255 * qBound(0, at.y(), h) / h;
    }
    update();
    emit ColorChanged(Color());
}

void HsvBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The boundary is the middle of the gap, so a press in the right half of the gap counts as the
    // bar; the choice holds for the whole drag.
    onBar_ = event->position().x() >= hueBar().left() - Gap / 2;
    pick(event->position().toPoint());
}

void HsvBox::mouseMoveEvent(QMouseEvent* event) {
    // Moves act only while the left button is held; onBar_ from the press decides what they
    // change.
    if (event->buttons() & Qt::LeftButton) pick(event->position().toPoint());
}

void HsvBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A double-click on the field confirms the colour under it.
    if (!field().contains(event->position().toPoint())) return;
    // Keeps this pick on the field, in line with the check above.
    onBar_ = false;
    pick(event->position().toPoint());
    // Emitted after ColorChanged, so a listener that accepts the dialog already has the colour
    // under the cursor.
    emit DoubleClicked();
}
