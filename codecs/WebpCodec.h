#pragma once
// WebP through libwebp: still pictures, lossy or lossless, with or without transparency, and the
// first frame of an animation. Safe on several threads at once.

#include "codecs/EncodedFile.h"
#include "codecs/SourcePicture.h"

// Samples are 3, or 4 with transparency; 8 bits each.
SourcePicture DecodeWebp(const QByteArray& bytes);

// Lossy at `quality` (0 to 100); transparency kept where the picture has it.
EncodedFile EncodeWebp(const QImage& image, int quality);
