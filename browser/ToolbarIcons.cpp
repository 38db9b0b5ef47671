/*
 * Builds the toolbar, program and category icons as painting functions, drawn with coordinates up
 * to 32 and handed to RenderIcon or RenderIconImage, which turn them into icons or images.
 * DrawingOf maps each ToolIcon to a lambda that combines the shared helpers Photo, Badge, Arrow
 * and Circle with the local shapes Clipboard, Gear and Cylinder. ProgramIcon and CategoryIcon keep
 * their icon in a function-local static, built on the first call and returned after that.
 * ProgramIconImage renders again on every call.
 */
#include "browser/ToolbarIcons.h"

#include "browser/IconPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

void Clipboard(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xc4, 0x8a, 0x4a));
    p.drawRoundedRect(QRectF(5, 4, 20, 26), 2.5, 2.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 8, 14, 19));
    p.setBrush(Grey);
    // The clip is drawn last so it overlaps the top edge of the board.
    p.drawRoundedRect(QRectF(10, 2, 10, 5), 1.5, 1.5);
}

void Gear(QPainter& p) {
    QPainterPath gear;
    const QPointF c(16, 16);
    const int teeth = 8;
    // The outline runs through 16 segments, each covering π/8 of the circle. Even segments lie at
    // radius 13.5 and form the teeth, odd ones lie at radius 10 and form the gaps. For example, i
    // = 0 spans -π/16 to π/16 and puts a tooth to the right of the centre.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const qreal r = i % 2 == 0 ? 13.5 : 10.0;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 4.5, 4.5);
    // With the odd-even fill rule, the circle of radius 4.5 added inside the outline is left
    // unfilled as the axle hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Outline(1.2));
    p.setBrush(Grey.lighter(115));
    p.drawPath(gear);
}

void Cylinder(QPainter& p, const QRectF& r) {
    const qreal lid = 5;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + lid / 2);
    body.lineTo(r.left(), r.bottom() - lid / 2);
    // Starting at 180 degrees and sweeping 180 degrees counter-clockwise traces the lower half of
    // the bottom ellipse, which rounds off the body's base.
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    body.closeSubpath();
    p.setPen(Outline(1.2));
    p.setBrush(Blue.lighter(130));
    p.drawPath(body);
    p.setBrush(Blue.lighter(160));
    // The lid ellipse is drawn after the body so it covers the body's straight top edge.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
    p.setBrush(Qt::NoBrush);
    for (qreal y : {r.top() + r.height() / 3, r.top() + r.height() * 2 / 3})
        p.drawArc(QRectF(r.left(), y - lid / 2, r.width(), lid), 180 * 16, 180 * 16);
}

IconDrawing DrawingOf(ToolIcon kind) {
    switch (kind) {
    case ToolIcon::Add:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 4, 24, 20));
            Badge(p, Green, [](QPainter& q) {
                q.drawLine(QPointF(24, 20), QPointF(24, 28));
                q.drawLine(QPointF(20, 24), QPointF(28, 24));
            });
        };
    case ToolIcon::Delete:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 4, 24, 20));
            Badge(p, Red, [](QPainter& q) {
                q.drawLine(QPointF(21, 21), QPointF(27, 27));
                q.drawLine(QPointF(27, 21), QPointF(21, 27));
            });
        };
    case ToolIcon::Export:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 8, 20, 17));
            Arrow(p, QPointF(14, 16), QPointF(29, 5), Blue, 3);
        };
    case ToolIcon::CopyMove:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 2, 18, 15));
            Photo(p, QRectF(12, 14, 18, 15));
            Arrow(p, QPointF(6, 21), QPointF(9, 27), Amber, 2.2);
        };
    case ToolIcon::ToClipboard:
        return [](QPainter& p) {
            Clipboard(p);
            Photo(p, QRectF(14, 15, 16, 13));
        };
    case ToolIcon::Paste:
        return [](QPainter& p) {
            Clipboard(p);
            Arrow(p, QPointF(15, 11), QPointF(15, 24), Green, 3);
        };
    case ToolIcon::Find:
        return [](QPainter& p) {
            Photo(p, QRectF(2, 2, 22, 18));
            p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(23, 23), QPointF(29, 29));
            p.setPen(QPen(Ink, 2));
            p.setBrush(QColor(255, 255, 255, 170));
            p.drawEllipse(QPointF(18, 18), 7, 7);
        };
    case ToolIcon::Sort:
        return [](QPainter& p) {
            p.setPen(Outline(1.1));
            const QColor bars[] = {Sky, Blue.lighter(120), Blue};
            for (int i = 0; i < 3; ++i) {
                p.setBrush(bars[i]);
                p.drawRoundedRect(QRectF(3, 5 + i * 8, 8 + i * 6, 6), 1.5, 1.5);
            }
            Arrow(p, QPointF(26, 4), QPointF(26, 28), Amber, 3);
        };
    case ToolIcon::View:
        return [](QPainter& p) {
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col)
                    Photo(p, QRectF(2 + col * 15, 3 + row * 14, 13, 12));
        };
    case ToolIcon::Settings:
        return [](QPainter& p) { Gear(p); };
    case ToolIcon::Compact:
        return [](QPainter& p) {
            Cylinder(p, QRectF(7, 6, 18, 22));
            Arrow(p, QPointF(16, 0.5), QPointF(16, 9), Red, 2.6);
            Arrow(p, QPointF(16, 31.5), QPointF(16, 24), Red, 2.6);
        };
    case ToolIcon::Help:
        return [](QPainter& p) { Circle(p, Blue, QStringLiteral("?")); };
    case ToolIcon::About:
        return [](QPainter& p) { Circle(p, Green, QStringLiteral("i")); };
    }
    // A value outside the listed kinds gets a drawing that paints nothing, so the icon comes out
    // empty.
    return [](QPainter&) {};
}

} // namespace

QIcon ToolbarIcon(ToolIcon kind) {
    return RenderIcon(DrawingOf(kind));
}

namespace {
// Two photographs, one lying askew on the other.
void DrawProgramIcon(QPainter& p) {
    // Rotating about (16, 16) by translating there and back tilts the back photograph about the
    // centre. save and restore keep the rotation off the front photograph, which is drawn second
    // so it lies on top.
    p.save();
    p.translate(16, 16);
    p.rotate(-12);
    p.translate(-16, -16);
    Photo(p, QRectF(4, 6, 24, 19));
    p.restore();
    Photo(p, QRectF(3, 8, 26, 21));
}
} // namespace

QIcon ProgramIcon() {
    // Rendered once on the first call; later calls return the same icon.
    static const QIcon icon = RenderIcon(DrawProgramIcon);
    return icon;
}

QImage ProgramIconImage(int side) {
    return RenderIconImage(DrawProgramIcon, side);
}

QIcon CategoryIcon() {
    static const QIcon icon = RenderIcon([](QPainter& p) {
        QPainterPath folder;
        // The outline runs from the tab at the top left (4,6 to 12,6, stepping down to 15,10)
        // round the body. The rounded rectangle painted next covers its lower part as the front
        // flap.
        folder.moveTo(2, 8);
        folder.lineTo(2, 27);
        folder.lineTo(30, 27);
        folder.lineTo(30, 10);
        folder.lineTo(15, 10);
        folder.lineTo(12, 6);
        folder.lineTo(4, 6);
        folder.closeSubpath();
        p.setPen(Outline(1.3));
        p.setBrush(Amber);
        p.drawPath(folder);
        p.setBrush(Sun);
        p.drawRoundedRect(QRectF(2, 13, 28, 14), 1.5, 1.5);
    });
    return icon;
}
