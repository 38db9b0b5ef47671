#include "browser/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

// One palette for every icon, so the toolbar reads as one set.
const QColor Ink(0x2f, 0x3b, 0x4c);
const QColor Sky(0x7c, 0xb8, 0xf0);
const QColor Hill(0x3f, 0x9e, 0x4f);
const QColor Sun(0xf7, 0xc1, 0x3b);
const QColor Paper(0xfb, 0xfb, 0xf8);
const QColor Blue(0x2f, 0x7d, 0xd1);
const QColor Green(0x2e, 0xa4, 0x4f);
const QColor Red(0xd9, 0x3b, 0x3b);
const QColor Amber(0xe8, 0xa3, 0x1c);
const QColor Grey(0x8a, 0x93, 0x9e);

using Drawing = std::function<void(QPainter&)>;

// Icons are drawn on a 32 x 32 plan and rendered at each size asked for.
QImage RenderImage(const Drawing& draw, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);
    draw(p);
    return image;
}

QIcon Render(const Drawing& draw) {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(RenderImage(draw, side)));
    return icon;
}

QPen Outline(qreal width = 1.4) {
    return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A framed photograph: sky, a sun and two hills.
void Photo(QPainter& p, const QRectF& r) {
    p.setPen(Outline());
    p.setBrush(Paper);
    p.drawRoundedRect(r, 2, 2);
    const QRectF inner = r.adjusted(2.5, 2.5, -2.5, -2.5);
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
    p.drawEllipse(QPointF(24, 24), 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    sign(p);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width = 2.6) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const qreal angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal head = 5.0;
    const QPointF a = to - QPointF(std::cos(angle - 0.6) * head, std::sin(angle - 0.6) * head);
    const QPointF b = to - QPointF(std::cos(angle + 0.6) * head, std::sin(angle + 0.6) * head);
    p.drawPolyline(QPolygonF{a, to, b});
}

void Clipboard(QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(0xc4, 0x8a, 0x4a));
    p.drawRoundedRect(QRectF(5, 4, 20, 26), 2.5, 2.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 8, 14, 19));
    p.setBrush(Grey);
    p.drawRoundedRect(QRectF(10, 2, 10, 5), 1.5, 1.5);
}

void Circle(QPainter& p, const QColor& colour, const QString& sign) {
    p.setPen(QPen(colour.darker(130), 1.4));
    QRadialGradient shade(QPointF(12, 10), 18);
    shade.setColorAt(0, colour.lighter(140));
    shade.setColorAt(1, colour);
    p.setBrush(shade);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    font.setPixelSize(19);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, sign);
}

void Gear(QPainter& p) {
    QPainterPath gear;
    const QPointF c(16, 16);
    const int teeth = 8;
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
    body.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    body.lineTo(r.right(), r.top() + lid / 2);
    body.closeSubpath();
    p.setPen(Outline(1.2));
    p.setBrush(Blue.lighter(130));
    p.drawPath(body);
    p.setBrush(Blue.lighter(160));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
    p.setBrush(Qt::NoBrush);
    for (qreal y : {r.top() + r.height() / 3, r.top() + r.height() * 2 / 3})
        p.drawArc(QRectF(r.left(), y - lid / 2, r.width(), lid), 180 * 16, 180 * 16);
}

Drawing DrawingOf(ToolIcon kind) {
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
    return [](QPainter&) {};
}

// Two photographs, one lying askew on the other.
void DrawProgramIcon(QPainter& p) {
    p.save();
    p.translate(16, 16);
    p.rotate(-12);
    p.translate(-16, -16);
    Photo(p, QRectF(4, 6, 24, 19));
    p.restore();
    Photo(p, QRectF(3, 8, 26, 21));
}

} // namespace

QIcon ToolbarIcon(ToolIcon kind) {
    return Render(DrawingOf(kind));
}

QIcon ProgramIcon() {
    static const QIcon icon = Render(DrawProgramIcon);
    return icon;
}

QImage ProgramIconImage(int side) {
    return RenderImage(DrawProgramIcon, side);
}

QIcon CategoryIcon() {
    static const QIcon icon = Render([](QPainter& p) {
        QPainterPath folder;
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
