#pragma once
// HEIC and AVIF (both HEIF containers) through libheif and the codecs it comes with. The primary
// picture is read, turned and mirrored as the file says; of an image sequence that is its still.
// Safe on several threads at once.

#include "codecs/EncodedFile.h"
#include "codecs/SourcePicture.h"

// Samples are 3, or 4 with transparency; bits are the luma depth the file declares (8, 10, 12).
SourcePicture DecodeHeif(const QByteArray& bytes);

enum class HeifCompression { Hevc, Av1 }; // HEIC, AVIF

// Lossy at `quality` (0 to 100), 8 bits, transparency kept where the picture has it.
EncodedFile EncodeHeif(const QImage& image, HeifCompression compression, int quality);
