#pragma once
// New pictures for large results. Memory the size of a camera's picture, taken fresh, costs more to
// fault in page by page than the operation that fills it; in huge pages it is a few dozen faults.

#include <QImage>

// Like QImage(size, format), its pixels unset; null when there is no memory for it.
QImage NewPicture(QSize size, QImage::Format format);
