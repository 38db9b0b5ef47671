#pragma once
// Wireless bitmaps (type 0: one bit a pixel, 1 for white) read row by row straight into the picture.
// A general image library would hold 16-bit samples of every pixel first.

#include "codecs/SourcePicture.h"

// One sample of one bit. A file cut short or of another type is refused.
SourcePicture ReadWbmp(const QByteArray& bytes);
