#pragma once
// Reading a source picture for the importer: the format is recognised from the file's bytes (the
// extension only decides the icon path and names the formats that have no signature). A plain
// function with no shared state; import workers call it on several threads at once.

#include "codecs/SourcePicture.h"

// The largest source file read into memory.
constexpr qint64 PictureMaxFileBytes = qint64(1) << 30;

// A ".ico" file (any case) is read as an icon and drawn over white; its depth is that of the
// 24-bit bitmap so made. JPEG sources are turned upright by their EXIF orientation and keep their
// bytes in jpegBytes. A format no reader here
// handles (video, metafiles, camera raw) gives the error UnsupportedPicture.
SourcePicture ReadPicture(const QString& path);
// The same for bytes already in memory; `suffix` is the file's extension without the dot.
SourcePicture ReadPictureBytes(const QByteArray& bytes, const QString& suffix);
