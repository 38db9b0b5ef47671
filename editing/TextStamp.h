#pragma once
// The pixels of a stamped line of text: the text layer's picture and the rectangle it is shown and
// merged in. The layer itself lives on the picture view; this is only what is drawn on it.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The text a new stamp starts with.
inline const QString StampStartText = QStringLiteral("点击右键操作文字");

// A stamp font of `pixels` character height. "宋体" (the name the font dialog starts with) is
// resolved to an installed Song-style CJK face, or any CJK face when none is, so that Chinese text
// shows as glyphs. Needs a QGuiApplication.
QFont StampFont(const QString& family, int pixels, bool bold);
// The font a viewer window starts with: "宋体" 16 pixels bold.
QFont DefaultStampFont();
inline QColor DefaultStampColor() {
    return Qt::black;
}

// The stamp needs room for a line of text; smaller pictures are refused.
constexpr QSize MinStampSize(90, 50);
bool CanStampText(QSize picture);

// Fills `layer` with white, draws `text` unsmoothed in `colour` turned `angle` degrees
// counter-clockwise about the starting point of the centred unturned line, then makes the white
// transparent. `layer` becomes premultiplied ARGB, or null when there is no memory for it.
void DrawRotatedText(QImage& layer, const QFont& font, const QColor& colour, int angle, const QString& text);

// A text layer's picture for a picture of `size`.
QImage TextLayerPicture(QSize size, const QFont& font, const QColor& colour, int angle, const QString& text);

// Where a freshly built layer is shown and merged: at `position`, 10 pixels smaller than the
// picture each way (the user's own resizing is not kept across rebuilds).
QRect TextLayerRect(QPoint position, QSize picture);

// `text` stamped into `picture` as the viewer saves a freshly built layer placed at `position`;
// null when the picture is too small for a stamp or there is no memory for the layer.
QImage StampText(const QImage& picture, QPoint position, const QFont& font, const QColor& colour, int angle,
                 const QString& text);
