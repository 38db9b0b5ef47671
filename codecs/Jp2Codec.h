#pragma once
// JPEG 2000 through openjpeg: JP2 files and bare codestreams (.j2k .jpc .j2c). openjpeg's error
// messages end at this boundary as the error text. Safe on several threads at once.

#include "codecs/EncodedFile.h"
#include "codecs/SourcePicture.h"

enum class Jp2Container { Jp2, Codestream };

// Grey, grey + alpha, RGB, RGBA, YCbCr (subsampled or not) and CMYK sources, any precision, come out
// as 8-bit RGB32 or ARGB32. Samples and bits are the source's components and precision.
SourcePicture DecodeJp2(const QByteArray& bytes, Jp2Container container);

// Lossless, 8 bits per component: grey for Format_Grayscale8, RGBA when the picture has alpha,
// otherwise RGB.
EncodedFile EncodeJp2(const QImage& image, Jp2Container container);
