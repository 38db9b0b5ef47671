/*
 * Encodes a picture by the lower-cased extension of its target path and writes the bytes as a new
 * file. JPEG, WebP, HEIF and JPEG 2000 go to their own encoders. Every other accepted extension is
 * looked up in one table of GraphicsMagick coders, which IsExportSuffix also consults, so what is
 * accepted and what can be encoded agree.
 */
#include "codecs/PictureWriter.h"

#include "codecs/HeifCodec.h"
#include "codecs/Jp2Codec.h"
#include "codecs/JpegCodec.h"
#include "codecs/MagickCodec.h"
#include "shell/FileWrite.h"
#include "codecs/WebpCodec.h"

#include <QFileInfo>

namespace {

// The GraphicsMagick coder of each export extension it writes.
const char* MagickWriter(const QString& suffix) {
    static const QHash<QString, const char*> coders = {
        {"png", "PNG"}, {"bmp", "BMP"}, {"tif", "TIFF"}, {"tiff", "TIFF"}, {"gif", "GIF"}, {"pcx", "PCX"},
        {"tga", "TGA"}, {"ppm", "PPM"}, {"pxm", "PPM"},  {"pgm", "PGM"},   {"pbm", "PBM"}, {"dcx", "DCX"},
    };
    // Unknown extensions give nullptr; the keys are lower case, so callers lower the suffix first.
    return coders.value(suffix, nullptr);
}

EncodedFile Encode(const QImage& image, const QString& suffix) {
    if (suffix == "jpg" || suffix == "jpeg") {
        JpegEncoded jpeg = EncodeJpeg(image, ExportJpegQuality);
        return {std::move(jpeg.data), jpeg.error};
    }
    // The lossy formats share the JPEG quality of 80.
    if (suffix == "webp") return EncodeWebp(image, ExportJpegQuality);
    if (suffix == "heic") return EncodeHeif(image, HeifCompression::Hevc, ExportJpegQuality);
    if (suffix == "avif") return EncodeHeif(image, HeifCompression::Av1, ExportJpegQuality);
    if (suffix == "jp2" || suffix == "j2k")
        return EncodeJp2(image, suffix == "jp2" ? Jp2Container::Jp2 : Jp2Container::Codestream);
    // Only reached with a suffix that IsExportSuffix accepted, so the coder is not null here.
    return EncodeWithMagick(image, MagickWriter(suffix));
}

} // namespace

bool IsExportSuffix(const QString& suffix) {
    const QString ext = suffix.toLower();
    static const QStringList ownEncoders = {"jpg", "jpeg", "jp2", "j2k", "webp", "heic", "avif"};
    return ownEncoders.contains(ext) || MagickWriter(ext);
}

QString WritePicture(const QImage& image, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!IsExportSuffix(suffix))
        return QStringLiteral("no picture format for the extension \"%1\"").arg(suffix);
    // The whole file is encoded in memory first, so a failed encode writes nothing.
    const EncodedFile encoded = Encode(image, suffix);
    if (!encoded.error.isEmpty()) return encoded.error;
    return WriteNewFile(path, encoded.data);
}
