#pragma once
// The checks every reader's tables make: a good file gives the expected picture, a damaged one is
// refused with a message.

#include "codecs/PictureReader.h"
#include "store/PicRecord.h"
#include "tests/TestData.h"

// What is wrong with `picture`: it must be read, have the size, the transparency and every pixel of
// `expected` exactly, and the ColorX text `colorX`. Empty when all is well.
inline QString PictureFault(const SourcePicture& picture, const QImage& expected, const QString& colorX) {
    if (!picture.ok()) return picture.error;
    if (picture.image.size() != expected.size()) return QStringLiteral("another size");
    if (picture.image.hasAlphaChannel() != expected.hasAlphaChannel())
        return QStringLiteral("transparency differs");
    if (const QString text = ColorXText(picture.samplesPerPixel, picture.bitsPerSample); text != colorX)
        return QStringLiteral("ColorX %1").arg(text);
    return FirstDifference(picture.image, expected, 0);
}

// What is wrong with how `bytes`, read as a file with the extension `suffix`, was refused: they must
// give no picture and a message naming `format` that contains `why`. Empty when all is well.
inline QString RefusalFault(const QByteArray& bytes, const QString& suffix, const QString& format,
                            const QString& why) {
    const SourcePicture picture = ReadPictureBytes(bytes, suffix);
    if (picture.ok() || !picture.image.isNull()) return QStringLiteral("read, not refused");
    if (!picture.error.startsWith(QStringLiteral("cannot read %1 picture: ").arg(format)) ||
        !picture.error.contains(why))
        return QStringLiteral("unexpected message: ") + picture.error;
    return {};
}
