#pragma once
// Windows and OS/2 bitmaps read row by row straight into the picture: core, info, V4 and V5
// headers; 1, 4, 8, 16, 24 and 32 bits a pixel; palettes of any length, run-length coded 4 and
// 8-bit pictures, bit-field masks and top-down rows. A general image library would hold 16-bit
// samples of every pixel first. A file cut short or damaged is refused, never drawn in part.

#include "codecs/SourcePicture.h"

#include <optional>

// Nothing for the rare kinds this reader leaves to another (embedded JPEG or PNG, OS/2 Huffman or
// 24-bit runs, other bit counts); otherwise the picture or why it could not be read. Samples and
// bits are left to the caller, who reads them from the header.
std::optional<SourcePicture> ReadBmp(const QByteArray& bytes);
