/*
 * Paints icons with QPainter on a 32-unit square plan. RenderIconImage scales the painter so a
 * drawing made for 32 units fills any square size, and RenderIcon gathers one drawing at five
 * sizes into a QIcon. Photo, Badge, Arrow and Circle are pieces a drawing calls, each setting its
 * own pen and brush, so the order of calls decides which piece lies on top.
 */
#include "browser/IconPainting.h"

#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <cmath>

// Icons are drawn on a 32 x 32 plan and rendered at 32 and 64 pixels.
QImage RenderIconImage(const IconDrawing& draw, int side) {
    // Filling transparent keeps everything outside the drawing see-through. At side 64 the scale
    // is 2, so a 1-unit pen paints 2 pixels wide.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);
    draw(p);
    return image;
}

QIcon RenderIcon(const IconDrawing& draw) {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(RenderIconImage(draw, side)));
    return icon;
}

QPen Outline(qreal width) {
    return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A framed photograph: sky, a sun and two hills.
void Photo(QPainter& p, const QRectF& r) {
    p.setPen(Outline());
    p.setBrush(Paper);
    p.drawRoundedRect(r, 2, 2);
    const QRectF inner = r.adjusted(2.5, 2.5, -2.5, -2.5);
    // restore undoes the clip and the fills set below, leaving the outline pen and the Paper brush
    // in place for whatever is drawn next.
    p.save();
    p.setClipRect(inner);
    p.setPen(Qt::NoPen);
    p.setBrush(Sky);
    p.drawRect(inner);
    p.setBrush(Sun);
    p.drawEllipse(QPointF(inner.left() + inner.width() * 0.72, inner.top() + inner.height() * 0.3),
                  inner.width() * 0.12, inner.width() * 0.12);
    QPainterPath hills;
    hills.moveTo(inner.left(), inner.bottom());
    hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.4);
    hills.lineTo(inner.left() + inner.width() * 0.6, inner.top() + inner.height() * 0.75);
    hills.lineTo(inner.left() + inner.width() * 0.78, inner.top() + inner.height() * 0.55);
    hills.lineTo(inner.right(), inner.bottom());
    hills.closeSubpath();
    p.setBrush(Hill);
    p.drawPath(hills);
    p.restore();
}

// A round badge in the lower right corner carrying a small white sign.
void Badge(QPainter& p, const QColor& colour, const std::function<void(QPainter&)>& sign) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(colour);
    // Centred at (24, 24) with radius 7.5, the badge reaches 31.5, just inside the plan's edge.
    p.drawEllipse(QPointF(24, 24), 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    sign(p);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // Each head stroke runs 5 units back from the tip, 0.6 radians either side of the line's
    // direction.
    const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal head = 5.0;
    const QPointF a = to - QPointF(std::cos(angle - 0.6) * head, std::sin(angle - 0.6) * head);
    const QPointF b = to - QPointF(std::cos(angle + 0.6) * head, std::sin(angle + 0.6) * head);
    p.drawPolyline(QPolygonF{a, to, b});
}

void Circle(QPainter& p, const QColor& colour, const QString& sign) {
    p.setPen(QPen(colour.darker(130), 1.4));
    QRadialGradient shade(QPointF(12, 10), 18);
    shade.setColorAt(0, colour.lighter(140));
    shade.setColorAt(1, colour);
    p.setBrush(shade);
    // The sign is centred in the same 26-unit square the circle fills.
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setPixelSize(19);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, sign);
}
