#pragma once
// The picture a JPEG 2000 file declares, read from its SIZ marker before openjpeg sees the bytes:
// openjpeg builds its structures for every tile while it reads the header, so a few bytes that
// declare tens of thousands of tiles cost hundreds of megabytes before any size can be checked.

#include "codecs/Jp2Codec.h"

// openjpeg keeps about 8 KB for each tile and 1 KB more for each of its components before it decodes
// anything; a header whose tiling would take more than this (in KB) is refused.
constexpr qint64 Jp2MaxTilingKilobytes = 32 * 1024;

// Empty when the declared picture is within the pixel limits and its tiling is sane; otherwise why
// the file is refused.
QString RefuseJp2Header(const QByteArray& bytes, Jp2Container container);
