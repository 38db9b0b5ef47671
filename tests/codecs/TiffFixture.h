#pragma once
// TIFF files as libtiff writes them, for the reader's tests.

#include <QFile>
#include <QImage>

#include <tiffio.h>

// An RGB or RGBA TIFF (8 or 16 bits, unassociated alpha) with the orientation tag given, in strips
// of `rowsPerStrip` rows (0: the whole picture in one); `image` is Format_RGB888, Format_RGBA8888 or
// Format_RGBA64.
inline void WriteTiff(const QString& path, const QImage& image, int orientation, int rowsPerStrip = 1,
                      uint16_t compression = COMPRESSION_NONE) {
    const bool alpha = image.hasAlphaChannel();
    const int bits = image.format() == QImage::Format_RGBA64 ? 16 : 8;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) qFatal("cannot write %s", qPrintable(path));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(alpha ? 4 : 3));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip > 0 ? rowsPerStrip : image.height()));
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    for (int y = 0; y < image.height(); ++y)
        TIFFWriteScanline(tiff, const_cast<uchar*>(image.constScanLine(y)), uint32_t(y));
    TIFFClose(tiff);
}
