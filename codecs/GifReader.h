#pragma once
// The first picture of a GIF read with giflib, row by row straight into the picture through its
// colour table; interlaced rows are put in their places. A general image library would hold 16-bit
// samples of every pixel first.

#include "codecs/SourcePicture.h"

// The picture has the size of the first frame. Its transparent colour, if it names one, becomes
// transparent pixels. Samples and bits are left to the caller, who reads them from the header.
SourcePicture ReadGif(const QByteArray& bytes);
