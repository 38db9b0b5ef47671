/*
 * Draws the viewer's toolbar icons as vector shapes on a 32-by-32 grid and turns them into QIcon
 * objects. DrawingOf maps each ViewerIcon kind to a lambda that paints it, and ViewerToolIcon
 * hands that lambda to RenderIcon. Several kinds share the small helpers here (magnifier, marquee,
 * turn, flip) and the colours, Photo, Arrow and Outline from the icon painting header. A kind with
 * no case gets an empty drawing.
 */
#include "viewer/ViewerIcons.h"

#include "browser/IconPainting.h"

#include <QPainterPath>

namespace {

// Round caps and joins keep short strokes soft at icon size; the width defaults to 2.4 grid units.
QPen Line(const QColor& colour, qreal width = 2.4) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The handle is drawn first, so the paper-filled lens covers its inner end. The minus bar is
// always drawn; the vertical bar is added only when in is true, which turns it into a plus.
void Magnifier(QPainter& p, bool in) {
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(29, 29));
    p.setPen(Line(Ink, 2));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(13, 13), 10, 10);
    p.setPen(Line(Blue, 2.6));
    p.drawLine(QPointF(8, 13), QPointF(18, 13));
    if (in) p.drawLine(QPointF(13, 8), QPointF(13, 18));
}

// A light blue fill at alpha 90 of 255 lets what lies under a selection shape show through its
// dashed outline.
void Marquee(QPainter& p, const QPainterPath& shape) {
    p.setBrush(QColor(124, 184, 240, 90));
    p.setPen(QPen(Ink, 1.6, Qt::DashLine));
    p.drawPath(shape);
}

// Qt arc angles are in sixteenths of a degree. For left the arc starts at 30° and sweeps 120°
// counter-clockwise to 150° near (4.7, 7), where the arrow ends at (4, 10). For right it starts at
// 150° and sweeps 120° clockwise, mirroring this.
void Turn(QPainter& p, bool left) {
    Photo(p, QRectF(8, 10, 18, 16));
    p.setPen(Line(Amber, 2.6));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(3, 2, 26, 20);
    p.drawArc(arc, left ? 30 * 16 : 150 * 16, left ? 120 * 16 : -120 * 16);
    Arrow(p, left ? QPointF(9, 5) : QPointF(23, 5), left ? QPointF(4, 10) : QPointF(28, 10), Amber, 2.6);
}

// Two triangles mirror each other about x 16, blue on the left and paper on the right. For the
// vertical flip the painter turns 90° about the centre (16, 16), so the mirror line lies across.
// save and restore keep that turn from reaching later drawing.
void Flip(QPainter& p, bool horizontal) {
    p.save();
    if (!horizontal) {
        p.translate(16, 16);
        p.rotate(90);
        p.translate(-16, -16);
    }
    QPainterPath a, b;
    a.addPolygon(QPolygonF{QPointF(14, 6), QPointF(14, 26), QPointF(3, 26)});
    b.addPolygon(QPolygonF{QPointF(18, 6), QPointF(18, 26), QPointF(29, 26)});
    p.setPen(Outline());
    p.setBrush(Blue);
    p.drawPath(a);
    p.setBrush(Paper);
    p.drawPath(b);
    p.restore();
}

IconDrawing DrawingOf(ViewerIcon kind) {
    switch (kind) {
    case ViewerIcon::Full:
        return [](QPainter& p) {
            Photo(p, QRectF(6, 8, 20, 16));
            // Each arrow runs from 55 % of the way out from the centre to a corner. For (3, 3) it
            // starts at 16 − 13 × 0.55 ≈ 8.85 on both axes.
            for (QPointF c : {QPointF(3, 3), QPointF(29, 3), QPointF(29, 29), QPointF(3, 29)})
                Arrow(p, QPointF(16, 16) + (c - QPointF(16, 16)) * 0.55, c, Blue, 2.2);
        };
    case ViewerIcon::Explore:
        return [](QPainter& p) {
            // A 2-by-2 grid of 13×12 thumbnails, with columns at x 2 and 17 and rows at y 3 and
            // 17.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col)
                    Photo(p, QRectF(2 + col * 15, 3 + row * 14, 13, 12));
            Arrow(p, QPointF(28, 16), QPointF(8, 16), Red, 3);
        };
    case ViewerIcon::Navigator:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 4, 28, 24));
            p.setPen(QPen(Red, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(12, 11, 11, 9));
        };
    case ViewerIcon::Select0:
        return [](QPainter& p) {
            QPainterPath hand;
            hand.addPolygon(QPolygonF{QPointF(8, 4), QPointF(8, 24), QPointF(13, 19), QPointF(17, 28),
                                      QPointF(20, 27), QPointF(16, 18), QPointF(23, 18)});
            // addPolygon leaves its subpath open, so the outline is joined back to (8, 4) here.
            hand.closeSubpath();
            p.setPen(Outline());
            p.setBrush(Paper);
            p.drawPath(hand);
        };
    case ViewerIcon::Select1:
        return [](QPainter& p) {
            QPainterPath s;
            s.addRect(QRectF(4, 6, 24, 20));
            Marquee(p, s);
        };
    case ViewerIcon::Select2:
        return [](QPainter& p) {
            QPainterPath s;
            s.addEllipse(QRectF(3, 5, 26, 22));
            Marquee(p, s);
        };
    case ViewerIcon::Select3:
        return [](QPainter& p) {
            QPainterPath s;
            s.addPolygon(QPolygonF{QPointF(4, 10), QPointF(18, 3), QPointF(28, 14), QPointF(22, 28),
                                   QPointF(8, 24), QPointF(4, 10)});
            Marquee(p, s);
        };
    case ViewerIcon::Select4:
        return [](QPainter& p) {
            p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 28), QPointF(20, 13));
            p.setPen(Line(Sun, 2));
            // Even passes draw the vertical bar and odd passes the horizontal one, so the plus at
            // (23, 9) is drawn twice over.
            for (int i = 0; i < 4; ++i) {
                const QPointF c(23, 9);
                const QPointF d = i % 2 ? QPointF(5, 0) : QPointF(0, 5);
                p.drawLine(c - d, c + d);
            }
        };
    case ViewerIcon::Select5:
        return [](QPainter& p) {
            QPainterPath s;
            // A looping curve that ends in a straight tail down to (14, 29).
            s.moveTo(6, 16);
            s.cubicTo(4, 4, 26, 2, 27, 13);
            s.cubicTo(28, 24, 12, 26, 10, 20);
            s.cubicTo(9, 17, 14, 16, 15, 21);
            s.lineTo(14, 29);
            p.setPen(QPen(Ink, 1.8));
            p.setBrush(Qt::NoBrush);
            p.drawPath(s);
        };
    case ViewerIcon::Previous:
        return [](QPainter& p) { Arrow(p, QPointF(27, 16), QPointF(5, 16), Blue, 4); };
    case ViewerIcon::Next:
        return [](QPainter& p) { Arrow(p, QPointF(5, 16), QPointF(27, 16), Blue, 4); };
    case ViewerIcon::Play:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(Green);
            p.drawPolygon(QPolygonF{QPointF(9, 5), QPointF(27, 16), QPointF(9, 27)});
        };
    case ViewerIcon::ZoomIn:
        return [](QPainter& p) { Magnifier(p, true); };
    case ViewerIcon::ZoomOut:
        return [](QPainter& p) { Magnifier(p, false); };
    case ViewerIcon::Zoom:
        return [](QPainter& p) {
            Magnifier(p, false);
            p.setPen(Line(Blue, 2.6));
            // The % sign is centred in the square from 4 to 22, which has the lens centre (13, 13)
            // as its middle.
            p.drawText(QRectF(4, 4, 18, 18), Qt::AlignCenter, QStringLiteral("%"));
        };
    case ViewerIcon::PrintPreview:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(Grey);
            p.drawRoundedRect(QRectF(2, 12, 28, 12), 2, 2);
            p.setBrush(Paper);
            p.drawRect(QRectF(8, 3, 16, 10));
            p.drawRect(QRectF(8, 20, 16, 9));
        };
    case ViewerIcon::Ruler:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(QColor(0xf3, 0xe7, 0xb5));
            p.drawRect(QRectF(2, 10, 28, 12));
            // Ticks fall at x 5, 9, … 29. Those with x % 8 == 1 (9, 17 and 25) reach down to 17;
            // the others stop at 14.
            for (int x = 5; x < 30; x += 4)
                p.drawLine(QPointF(x, 10), QPointF(x, x % 8 == 1 ? 17 : 14));
        };
    case ViewerIcon::Properties:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(Paper);
            p.drawRect(QRectF(5, 3, 22, 26));
            p.setPen(Line(Grey, 2));
            // Four text lines, at y 9, 14, 19 and 24.
            for (int y = 9; y < 27; y += 5)
                p.drawLine(QPointF(9, y), QPointF(23, y));
        };
    case ViewerIcon::PasteInto:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 2, 26, 22));
            QPainterPath s;
            s.addRect(QRectF(12, 14, 16, 14));
            Marquee(p, s);
        };
    case ViewerIcon::RotateLeft:
        return [](QPainter& p) { Turn(p, true); };
    case ViewerIcon::RotateRight:
        return [](QPainter& p) { Turn(p, false); };
    case ViewerIcon::Rotate:
        return [](QPainter& p) {
            p.save();
            p.translate(16, 16);
            // Turning by −20° about the centre tilts the photo counter-clockwise, since y grows
            // downwards.
            p.rotate(-20);
            p.translate(-16, -16);
            Photo(p, QRectF(5, 7, 22, 18));
            p.restore();
        };
    case ViewerIcon::FlipH:
        return [](QPainter& p) { Flip(p, true); };
    case ViewerIcon::FlipV:
        return [](QPainter& p) { Flip(p, false); };
    case ViewerIcon::Resize:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 12, 16, 16));
            Arrow(p, QPointF(14, 18), QPointF(29, 3), Blue, 2.6);
        };
    case ViewerIcon::Border:
        return [](QPainter& p) {
            p.setPen(QPen(Amber, 4));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(4, 5, 24, 22));
            Photo(p, QRectF(8, 9, 16, 14));
        };
    case ViewerIcon::Reverse:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(Ink);
            // The chord from 90° spanning 180° fills the left half in ink, and the second chord
            // fills the right half with paper.
            p.drawChord(QRectF(4, 4, 24, 24), 90 * 16, 180 * 16);
            p.setBrush(Paper);
            p.drawChord(QRectF(4, 4, 24, 24), -90 * 16, 180 * 16);
        };
    case ViewerIcon::Grey:
        return [](QPainter& p) {
            p.setPen(Outline());
            for (int i = 0; i < 4; ++i) {
                // Four strips, 6.5 units wide from x 3 to 29, with HSV value 240, 180, 120 and 60,
                // so they run from light to dark.
                p.setBrush(QColor::fromHsv(0, 0, 240 - i * 60));
                p.drawRect(QRectF(3 + i * 6.5, 6, 6.5, 20));
            }
        };
    case ViewerIcon::BlackWhite:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(Paper);
            p.drawRect(QRectF(4, 6, 24, 20));
            p.setBrush(Ink);
            p.drawRect(QRectF(4, 6, 12, 10));
            // Ink in the top-left and bottom-right quarters makes a two-by-two checker.
            p.drawRect(QRectF(16, 16, 12, 10));
        };
    case ViewerIcon::Colour:
        return [](QPainter& p) {
            p.setPen(Qt::NoPen);
            const QColor colours[] = {Red, Green, Blue};
            const QPointF centres[] = {QPointF(16, 11), QPointF(11, 20), QPointF(21, 20)};
            for (int i = 0; i < 3; ++i) {
                QColor c = colours[i];
                // Alpha 170 lets the three discs blend where they overlap.
                c.setAlpha(170);
                p.setBrush(c);
                p.drawEllipse(centres[i], 8, 8);
            }
        };
    case ViewerIcon::Effects:
        return [](QPainter& p) {
            QPainterPath star;
            for (int i = 0; i < 10; ++i) {
                // Ten points every 36°, with the radius alternating between 13 and 5, starting at
                // −90°. The first point is the tip at (16, 3).
                const qreal r = i % 2 ? 5 : 13, a = i * M_PI / 5 - M_PI / 2;
                const QPointF pt(16 + r * std::cos(a), 16 + r * std::sin(a));
                // Only the first point starts the path; each later point extends it.
                i ? star.lineTo(pt) : star.moveTo(pt);
            }
            star.closeSubpath();
            p.setPen(Outline());
            p.setBrush(Sun);
            p.drawPath(star);
        };
    case ViewerIcon::Crop:
        return [](QPainter& p) {
            p.setPen(Line(Ink, 3));
            // Two L-shaped crop marks, each turned against the other.
            p.drawPolyline(QPolygonF{QPointF(8, 2), QPointF(8, 24), QPointF(30, 24)});
            p.drawPolyline(QPolygonF{QPointF(2, 8), QPointF(24, 8), QPointF(24, 30)});
        };
    case ViewerIcon::Text:
        return [](QPainter& p) {
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setBold(true);
            font.setPixelSize(26);
            p.setFont(font);
            p.setPen(Ink);
            p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
        };
    case ViewerIcon::Undo:
        return [](QPainter& p) {
            p.setPen(Line(Blue, 3));
            p.setBrush(Qt::NoBrush);
            // The arc starts at the top (90°) and sweeps 200° clockwise; the arrow at its top end
            // points left.
            p.drawArc(QRectF(6, 8, 22, 20), 90 * 16, -200 * 16);
            Arrow(p, QPointF(17, 8), QPointF(8, 8), Blue, 3);
        };
    case ViewerIcon::Restore:
        return [](QPainter& p) {
            Photo(p, QRectF(6, 8, 22, 18));
            Arrow(p, QPointF(20, 4), QPointF(3, 4), Red, 2.6);
        };
    case ViewerIcon::Save:
        return [](QPainter& p) {
            p.setPen(Outline());
            p.setBrush(Blue);
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            p.setBrush(Paper);
            // The top panel is paper and the bottom one grey, over a blue body.
            p.drawRect(QRectF(9, 4, 14, 9));
            p.setBrush(Grey);
            p.drawRect(QRectF(9, 18, 14, 10));
        };
    }
    // Reached only for a kind that no case handles, which yields a blank icon.
    return [](QPainter&) {};
}

} // namespace

// Each call builds the drawing afresh and renders it through RenderIcon.
QIcon ViewerToolIcon(ViewerIcon kind) {
    return RenderIcon(DrawingOf(kind));
}
