#pragma once
// A picture as read from a source file, with the depth the file itself stores, which becomes the
// row's ColorX text. Every reader in codecs/ returns one; failures are values, not throws.

#include "codecs/PhotoMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Sources larger than this are refused before their pixels are decoded.
constexpr qint64 PictureMaxPixels = 100'000'000;
constexpr int PictureMaxSide = 65500; // the largest side a stored JPEG can have

// Whether the readers take a picture of this size: they refuse anything larger, so an edit whose
// result would not be read back is refused before it is made.
inline bool ReadableSize(QSize size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= PictureMaxSide &&
           size.height() <= PictureMaxSide && qint64(size.width()) * size.height() <= PictureMaxPixels;
}

// The error text of a file no reader here recognises.
inline const QString UnsupportedPicture = QStringLiteral("unsupported format");

struct SourcePicture {
    // Format_RGB32, or Format_ARGB32 (Format_ARGB32_Premultiplied from readers that hand out
    // premultiplied colours) when the source has transparency; null on error
    QImage image;
    int samplesPerPixel = 0;
    int bitsPerSample = 0;
    QByteArray jpegBytes; // the file's bytes when it is a JPEG, so its colour model can carry over
    // What the file carries besides the pixels, where its reader gives it; the pixels are in the
    // profile's colour space.
    PhotoMetadata metadata;
    QString error;
    bool ok() const { return error.isEmpty(); }
    bool isJpeg() const { return !jpegBytes.isEmpty(); }
};

// The failure of the reader of one format: "cannot read <format> picture: <why>".
inline SourcePicture UnreadablePicture(const char* format, const QString& why) {
    SourcePicture result;
    result.error = QStringLiteral("cannot read %1 picture: %2").arg(QLatin1String(format), why);
    return result;
}
