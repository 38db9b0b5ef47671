#pragma once
// Pictures the tests write with libjpeg directly, for what the encoder cannot be asked for from a
// QImage.

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <jpeglib.h>

// How libjpeg is asked to write a stream: the samples handed in and the colour space stored.
struct LibjpegStream {
    int width = 0;
    int height = 0;
    J_COLOR_SPACE input = JCS_RGB;
    int components = 3;
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool adobeMarker = false;
    int quality = 75;
    QByteArray exif = {}; // an APP1 payload written after the frame's headers, when not empty
    QByteArray icc = {};  // a profile in APP2 chunks, when not empty
};

// A stream written by libjpeg itself, `row` (width * components samples) repeated down the picture.
inline QByteArray LibjpegBytes(const LibjpegStream& s, std::vector<JSAMPLE> row) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(s.width);
    cinfo.image_height = JDIMENSION(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, s.stored);
    cinfo.write_Adobe_marker = s.adobeMarker;
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!s.exif.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(s.exif.constData()),
                          unsigned(s.exif.size()));
    if (!s.icc.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(s.icc.constData()), unsigned(s.icc.size()));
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

// A four-component JPEG: plain CMYK, or YCCK (the Adobe transform) when asked. Cyan ramps across,
// yellow stays, so the picture is not flat.
inline QByteArray CmykJpegBytes(int width, int height, J_COLOR_SPACE stored = JCS_CMYK) {
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 4] = JSAMPLE(x * 255 / qMax(width - 1, 1));
        row[size_t(x) * 4 + 2] = 180;
    }
    return LibjpegBytes({.width = width,
                         .height = height,
                         .input = JCS_CMYK,
                         .components = 4,
                         .stored = stored,
                         .adobeMarker = true},
                        std::move(row));
}
