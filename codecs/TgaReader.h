#pragma once
// Targa pictures read row by row straight into the picture: colour-mapped, true-colour and grey,
// plain or run-length coded, 8, 15, 16, 24 and 32 bits a pixel, stored from either corner. A general
// image library would hold 16-bit samples of every pixel first. A file cut short or damaged is
// refused, never drawn in part.

#include "codecs/SourcePicture.h"

// Samples and bits are left to the caller, who reads them from the header.
SourcePicture ReadTga(const QByteArray& bytes);
