#pragma once
// Quarter turns and flips: pixels moved, none computed. A large picture's turn costs mostly the
// memory it is written into, so each may write its result over `spare`, a picture about to be
// dropped (the undo step a new one replaces), when that has the result's size and format and
// nothing else holds it. Otherwise the result gets memory of its own; null when there is none.

#include <QImage>

// Whether `spare` can take a result of this size and format without a copy.
bool CanWriteInto(const QImage& spare, QSize size, QImage::Format format);

// `quarters` quarter turns counter-clockwise (negative: clockwise); 0 gives the picture back.
QImage TurnQuarters(const QImage& picture, int quarters, QImage spare = QImage());

// Qt::Horizontal mirrors each row, Qt::Vertical reverses the rows' order.
QImage Flip(const QImage& picture, Qt::Orientation orientation, QImage spare = QImage());
