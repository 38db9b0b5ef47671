#pragma once
// TIFF files as libtiff writes them, for the reader's tests.

#include <QFile>
#include <QImage>

#include <tiffio.h>

#include <vector>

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

// Grey, or grey and unassociated alpha, as 32-bit floats from 0 to 1: a kind the RGBA interface
// leaves to another reader. `level(x, y)` and `alpha(x, y)` are 8-bit values.
inline void WriteFloatTiff(const QString& path, QSize size, int (*level)(int x, int y), int (*alpha)(int x, int y)) {
    const int samples = alpha ? 2 : 1;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) qFatal("cannot write %s", qPrintable(path));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(32));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    std::vector<float> row(size_t(size.width()) * size_t(samples));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            row[size_t(x * samples)] = float(level(x, y)) / 255.0f;
            if (alpha) row[size_t(x * samples + 1)] = float(alpha(x, y)) / 255.0f;
        }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y));
    }
    TIFFClose(tiff);
}
