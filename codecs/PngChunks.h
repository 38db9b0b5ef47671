#pragma once
// A walk over a PNG's chunk headers before any decoder sees the file. libpng allocates a chunk's
// whole declared length before it reads it, outside every limit we can set on the library that
// calls it, so a few bytes claiming a 2 GB text chunk would cost 2 GB. Here a chunk that claims more
// than the file holds is refused, and chunks that do not change the pixels are left behind, but for
// what the photo carries besides: its colour profile (iCCP, kept for the decoder, which inflates
// it within its own limit) and its EXIF block (eXIf, taken out here, wherever it stands).

#include <QByteArray>
#include <QString>

struct PngForDecoder {
    QByteArray bytes; // the critical chunks, tRNS and iCCP, in their order; the input itself when nothing was dropped
    QByteArray exif;  // the first eXIf chunk's TIFF structure; empty when none
    QString error;
    bool ok() const { return error.isEmpty(); }
};

PngForDecoder PixelChunksOnly(const QByteArray& png);
