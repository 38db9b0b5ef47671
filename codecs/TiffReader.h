#pragma once
// TIFF pictures read through libtiff's RGBA interface straight into the rows of the picture: 8 bits
// a sample whatever the file stores, palettes, grey, ink and YCbCr converted on the way, a row at a
// time from strips of any size, one tile at a time from tiles. A general image library would hold
// 16-bit samples of every pixel first. The picture is turned upright by its orientation tag. Only the
// first page is read.

#include "codecs/SourcePicture.h"

#include <optional>

// Nothing when the RGBA interface cannot take the picture (floating-point samples, odd bit depths,
// 16-bit ink and the like), so another reader may try; otherwise the picture or why it could not be read.
// Samples and bits are those the header declares (a palette counts as one sample of its index bits).
std::optional<SourcePicture> DecodeTiff(const QByteArray& tiff);
