#pragma once
// Source pictures written by the tests with the real codecs, and a fresh library to import into.

#include "codecs/JpegCodec.h"
#include "tests/TestPictures.h"
#include "tests/store/LibraryFixture.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <unistd.h>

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

// QFile cannot name a file whose name is not UTF-8, so such files are written by their bytes.
inline bool WriteRaw(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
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
