#pragma once
// Source pictures written by the tests with the real codecs, and a fresh library to import into.

#include "imaging/JpegCodec.h"
#include "tests/store/LibraryFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <jpeglib.h>

// Horizontal and vertical ramps, so that a shifted or scaled picture does not encode the same.
inline QImage Ramp(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(width - 1, 1), y * 255 / qMax(height - 1, 1), 96));
    return image.convertToFormat(format);
}

inline QImage Solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QString WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("fixture not written: %s", qPrintable(path));
    return path;
}

inline QString WritePng(const QString& path, const QImage& image) {
    if (!image.save(path, "PNG")) qFatal("fixture not written: %s", qPrintable(path));
    return path;
}

inline QByteArray JpegBytes(const QImage& image, JpegEncodeColor color = JpegEncodeColor::YCbCr) {
    const JpegEncoded jpeg = EncodeJpeg(image, 85, color);
    if (!jpeg.ok()) qFatal("fixture not encoded: %s", qPrintable(jpeg.error));
    return jpeg.data;
}

inline QString WriteJpeg(const QString& path, const QImage& image) {
    return WriteBytes(path, JpegBytes(image));
}

// Plain CMYK (no YCCK transform), which the encoder cannot be asked for from a QImage.
inline QByteArray CmykJpegBytes(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 4] = uchar(x * 255 / qMax(width - 1, 1));
        row[size_t(x) * 4 + 2] = 180;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    free(out);
    return bytes;
}

// A small real JPEG whose frame header claims another size.
inline QByteArray JpegHeaderClaiming(int width, int height) {
    QByteArray bytes = JpegBytes(Solid(16, 16, Qt::gray));
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}
