#pragma once
// Writing a picture to a file of the export formats, chosen by the file's extension (any case):
// .jpg .jpeg, .webp, .heic and .avif (quality 80), .png .bmp .tif .tiff .gif .pcx .tga .ppm .pgm .pbm .pxm (a PPM)
// .dcx, and .jp2 .j2k (lossless). Safe on several threads at once.

#include <QImage>
#include <QString>

constexpr int ExportJpegQuality = 80;

// Whether WritePicture knows the extension (without the dot).
bool IsExportSuffix(const QString& suffix);

// Empty on success, else why nothing was written. The file is replaced whole or not at all.
QString WritePicture(const QImage& image, const QString& path);
