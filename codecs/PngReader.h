#pragma once
// PNG pictures read with libpng straight into the rows of the picture: 8 bits a sample whatever the
// file stores (16-bit samples are scaled, palettes and grey expanded), so the picture itself is the
// only large allocation. A general image library would hold 16-bit samples of every pixel first.

#include "codecs/SourcePicture.h"

// `png` is what the chunk walk (PixelChunksOnly) leaves. Samples and bits are left to the caller,
// who reads them from the header. Safe on several threads at once.
SourcePicture DecodePng(const QByteArray& png);
