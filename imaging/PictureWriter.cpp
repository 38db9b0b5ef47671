/*
 * Picks an encoder from the target path's lowercased extension. JPEG and JPEG 2000 have codecs of
 * their own, and each other listed extension goes to GraphicsMagick by coder name. The bytes are
 * written through QSaveFile, so the target is replaced only after every byte is written and
 * committed. Failures come back as text, and an empty string means success.
 */
#include "imaging/PictureWriter.h"

#include "imaging/Jp2Codec.h"
#include "imaging/JpegCodec.h"
#include "imaging/MagickCodec.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

struct Encoded {
    QByteArray data;
    QString error;
};

// The GraphicsMagick coder of each export extension it writes.
const char* MagickWriter(const QString& suffix) {
    // Keys are lowercase, so callers lowercase the suffix first; an unknown suffix yields nullptr.
    static const QHash<QString, const char*> coders = {
        {"png", "PNG"}, {"bmp", "BMP"}, {"tif", "TIFF"}, {"tiff", "TIFF"}, {"gif", "GIF"}, {"pcx", "PCX"},
        {"tga", "TGA"}, {"ppm", "PPM"}, {"pxm", "PPM"},  {"pgm", "PGM"},   {"pbm", "PBM"}, {"dcx", "DCX"},
    };
    return coders.value(suffix, nullptr);
}

Encoded Encode(const QImage& image, const QString& suffix) {
    if (suffix == "jpg" || suffix == "jpeg") {
        JpegEncoded jpeg = EncodeJpeg(image, ExportJpegQuality);
        return {std::move(jpeg.data), jpeg.error};
    }
    if (suffix == "jp2" || suffix == "j2k") {
        // "jp2" writes the JP2 file container, and "j2k" writes a bare codestream.
        Jp2Encoded jp2 = EncodeJp2(image, suffix == "jp2" ? Jp2Container::Jp2 : Jp2Container::Codestream);
        return {std::move(jp2.data), jp2.error};
    }
    // Encode is reached only after IsExportSuffix has accepted the suffix, so the coder name here
    // is not null.
    MagickEncoded other = EncodeWithMagick(image, MagickWriter(suffix));
    return {std::move(other.data), other.error};
}

} // namespace

bool IsExportSuffix(const QString& suffix) {
    const QString ext = suffix.toLower();
    // A non-null coder pointer counts as true.
    return ext == "jpg" || ext == "jpeg" || ext == "jp2" || ext == "j2k" || MagickWriter(ext);
}

QString WritePicture(const QImage& image, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!IsExportSuffix(suffix))
        return QStringLiteral("no picture format for the extension \"%1\"").arg(suffix);
    const Encoded encoded = Encode(image, suffix);
    if (!encoded.error.isEmpty()) return encoded.error;
    QSaveFile file(path);
    // A short write counts as a failure. A QSaveFile that is never committed leaves the existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded.data) != encoded.data.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}
