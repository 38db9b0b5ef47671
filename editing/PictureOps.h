#pragma once
// The editing operations of the viewer's tool bar as plain functions: a picture in, a new picture
// out. Operations that act on a selection take its mask (see Selection.h); a null mask means the
// whole picture. A null result means the picture could not be made (no memory for its size).

#include <QColor>
#include <QImage>
#include <QRect>

// Degrees, positive counter-clockwise. Multiples of 90 turn exactly (sides swap, no pixel lost);
// other angles grow the canvas to the turned picture's bounding box, smooth the picture and fill
// the uncovered corners with `fill`. 0 (and 360) gives the picture back unchanged.
QImage RotatePicture(const QImage& picture, double degrees, QColor fill = Qt::white);
// The size RotatePicture gives.
QSize RotatedSize(QSize picture, double degrees);

QImage FlipHorizontal(const QImage& picture); // each row mirrored
QImage FlipVertical(const QImage& picture);   // rows in reverse order

// Grey g = (21 R + 71 G + 8 B) div 100 in all three channels. A 1-bit picture stays as it is.
QImage ToGrey(const QImage& picture, const QImage& mask = QImage());

// The automatic threshold: the grey value of the whole picture's whole-number channel means.
int BlackWhiteThreshold(const QImage& picture);
// A 1-bit picture (Format_Mono, 0 black, 1 white): white where the grey value reaches the
// threshold. The whole picture, whatever the selection; threshold -1 is the automatic one.
QImage ToBlackWhite(const QImage& picture, int threshold = -1);

// Each channel pushed away from its whole-picture mean m by f = 1 + amount / 10:
// v' = m + (v - m) f, clipped to 0 ... 255, in the selection only.
QImage Contrast(const QImage& picture, int amount, const QImage& mask = QImage());

// The canvas grown by `width` on every side, the margin in `colour`.
QImage AddBorder(const QImage& picture, int width, QColor colour);
// The size AddBorder gives.
QSize BorderedSize(QSize picture, int width);

// The part of the picture inside `rect` (clipped to the picture); null when nothing is left.
QImage CropPicture(const QImage& picture, const QRect& rect);

// `pasted` stretched to `bounds` and laid in through the mask's shape. With a null mask the
// pasted picture replaces the whole picture and `bounds` is not used.
QImage PasteInto(const QImage& picture, const QImage& pasted, const QImage& mask, const QRect& bounds);
// The size PasteInto gives.
QSize PastedSize(QSize picture, QSize pasted, const QImage& mask);

// A layer laid over the picture, stretched to `where` and clipped to the picture.
QImage MergeLayer(const QImage& picture, const QImage& layer, const QRect& where);
