#pragma once
// Reading and writing through GraphicsMagick. The coder is always named by the caller, never guessed
// by the library from the bytes, so no file can reach a coder outside our list or an outside
// program. Magick++ exceptions end at this boundary as error texts. Safe on several threads at once.

#include "codecs/EncodedFile.h"
#include "codecs/SourcePicture.h"

// The first call starts the library and bounds it: pictures beyond PictureMaxSide or
// PictureMaxPixels are refused from their header, pixel memory is capped, and nothing spills to disk.
void EnsureMagick();

// The first picture of the source. Samples and bits are the library's own description, which is
// widened for some formats (see DeclaredDepth).
SourcePicture DecodeWithMagick(const QByteArray& bytes, const char* coder);

// 8 bits per sample; alpha kept where the picture has it and the format can hold it.
EncodedFile EncodeWithMagick(const QImage& image, const char* coder);
