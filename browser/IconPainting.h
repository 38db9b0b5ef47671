#pragma once
// The pieces every drawn icon of the program is made of: one palette, so all tool bars read as one
// set, and a few shapes drawn on a 32 x 32 plan.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <functional>

inline const QColor Ink(0x2f, 0x3b, 0x4c);
inline const QColor Sky(0x7c, 0xb8, 0xf0);
inline const QColor Hill(0x3f, 0x9e, 0x4f);
inline const QColor Sun(0xf7, 0xc1, 0x3b);
inline const QColor Paper(0xfb, 0xfb, 0xf8);
inline const QColor Blue(0x2f, 0x7d, 0xd1);
inline const QColor Green(0x2e, 0xa4, 0x4f);
inline const QColor Red(0xd9, 0x3b, 0x3b);
inline const QColor Amber(0xe8, 0xa3, 0x1c);
inline const QColor Grey(0x8a, 0x93, 0x9e);

using IconDrawing = std::function<void(QPainter&)>;

// Renders a drawing made on the 32 x 32 plan at the sizes tool bars ask for.
QIcon RenderIcon(const IconDrawing& draw);
// The same drawing as one picture of side x side pixels.
QImage RenderIconImage(const IconDrawing& draw, int side);
QPen Outline(qreal width = 1.4);
// A framed photograph: sky, a sun and two hills.
void Photo(QPainter& p, const QRectF& r);
// A round badge in the lower right corner carrying a small white sign.
void Badge(QPainter& p, const QColor& colour, const std::function<void(QPainter&)>& sign);
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width = 2.6);
// A shaded disc with a letter.
void Circle(QPainter& p, const QColor& colour, const QString& sign);
