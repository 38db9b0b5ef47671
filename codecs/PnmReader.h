#pragma once
// Portable bitmaps, grey maps and pixmaps (P1 to P6, plain and raw) read straight into the rows of
// the picture, every sample scaled to 8 bits. A general image library would hold 16-bit samples of
// every pixel first.

#include "codecs/SourcePicture.h"

// Samples and bits describe the file: one bit for bitmaps and maximum value 1, else 8 or 16 bits
// by the maximum value; one sample for grey maps and for pixmaps whose every pixel is grey.
SourcePicture ReadPnm(const QByteArray& bytes);
