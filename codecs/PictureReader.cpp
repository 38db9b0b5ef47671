/*
 * Turns a file, or its bytes, into a SourcePicture by sending it to the reader for its detected
 * format. Most readers report their own samples and bits. For BMP, PNG, PCX, DCX, GIF and TGA the
 * result passes through WithDeclaredDepth, which replaces those two fields with the header's
 * values when decoding succeeded. Readers that return an empty optional for variants they do not
 * take fall back on GraphicsMagick, as do DICOM and fax, which only it reads.
 */
#include "codecs/PictureReader.h"

#include "codecs/BmpReader.h"
#include "codecs/ExifOrientation.h"
#include "codecs/GifReader.h"
#include "codecs/HeifCodec.h"
#include "codecs/IconReader.h"
#include "codecs/Jp2Codec.h"
#include "codecs/JpegCodec.h"
#include "codecs/MagickCodec.h"
#include "codecs/PcxReader.h"
#include "codecs/PictureFormat.h"
#include "codecs/PngChunks.h"
#include "codecs/PngReader.h"
#include "codecs/PnmReader.h"
#include "codecs/PsdReader.h"
#include "codecs/TgaReader.h"
#include "codecs/TiffReader.h"
#include "codecs/WbmpReader.h"
#include "codecs/WebpCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// A result with only the error set; every other field keeps its default.
SourcePicture Failure(const QString& error) {
    SourcePicture result;
    result.error = error;
    return result;
}

SourcePicture ReadJpeg(const QByteArray& bytes) {
    JpegDecoded decoded = DecodeJpeg(bytes);
    if (!decoded.ok()) return Failure(decoded.error);
    SourcePicture result;
    // The pixels are decoded as stored and then turned by the orientation read from the same
    // bytes; jpegBytes holds the input as given.
    result.image = TurnUpright(decoded.image, JpegExifOrientation(bytes));
    result.samplesPerPixel = decoded.source.components;
    result.bitsPerSample = 8;
    result.jpegBytes = bytes;
    result.metadata = decoded.source.metadata;
    return result;
}

SourcePicture ReadIconFile(const QByteArray& bytes) {
    const IconImage icon = ReadIcon(bytes);
    if (!icon.ok()) return Failure(icon.error);
    SourcePicture result;
    // Transparency is flattened over white, so three 8-bit samples are reported.
    result.image = OnWhite(icon.image);
    result.samplesPerPixel = 3;
    result.bitsPerSample = 8;
    return result;
}

// Cursors and icons under other names keep their transparency.
SourcePicture ReadIconAsIs(const QByteArray& bytes) {
    const IconImage icon = ReadIcon(bytes);
    if (!icon.ok()) return Failure(icon.error);
    SourcePicture result;
    result.image = icon.image;
    result.samplesPerPixel = 4;
    result.bitsPerSample = 8;
    return result;
}

// Formats whose readers widen what they read take the depth the header declares.
SourcePicture WithDeclaredDepth(SourcePicture result, PictureFormat format, const QByteArray& bytes) {
    // A failed result keeps its error, and an unknown declared depth keeps what the reader
    // reported.
    if (const SampleDepth declared = DeclaredDepth(format, bytes); result.ok() && declared.known()) {
        result.samplesPerPixel = declared.samples;
        result.bitsPerSample = declared.bits;
    }
    return result;
}

SourcePicture ReadWithMagick(const QByteArray& bytes, PictureFormat format) {
    // A 4-bit BMP that comes back widened still reports one sample of 4 bits.
    return WithDeclaredDepth(DecodeWithMagick(bytes, MagickCoderName(format)), format, bytes);
}

SourcePicture ReadPng(const QByteArray& bytes) {
    // The chunk walk runs first so libpng never sees an oversized chunk; eXIf is always left out
    // of the reduced bytes, so EXIF comes from the walk's copy.
    const PngForDecoder png = PixelChunksOnly(bytes);
    if (!png.ok()) return Failure(png.error);
    SourcePicture picture = DecodePng(png.bytes);
    if (!png.exif.isEmpty()) picture.metadata.exif = ExifFromTiff(png.exif);
    // The depth is read from the original bytes' IHDR.
    return WithDeclaredDepth(std::move(picture), PictureFormat::Png, bytes);
}

// Readers of our own take the common kinds of their format and leave the rare ones to GraphicsMagick.
SourcePicture OrWithMagick(std::optional<SourcePicture> read, PictureFormat format, const QByteArray& bytes) {
    if (read) return WithDeclaredDepth(std::move(*read), format, bytes);
    return ReadWithMagick(bytes, format);
}

// A multi-page PaintBrush file: the first page is a PCX picture where the page table's first entry says.
SourcePicture ReadDcx(const QByteArray& bytes) {
    // The first page offset sits at 4, after the signature; under 8 bytes it is taken as 0, which
    // the next test refuses.
    const qint64 first = bytes.size() >= 8 ? qFromLittleEndian<quint32>(bytes.constData() + 4) : 0;
    std::optional<SourcePicture> read;
    // An offset inside the signature and offset fields, or past the end, leaves `read` empty, so
    // GraphicsMagick gets the whole file.
    if (first >= 8 && first < bytes.size())
        read = ReadPcx(QByteArray::fromRawData(bytes.constData() + first, bytes.size() - first));
    return OrWithMagick(std::move(read), PictureFormat::Dcx, bytes);
}

SourcePicture ReadTiff(const QByteArray& bytes) {
    // Neither path changes the depth, since DeclaredDepth knows nothing of TIFF.
    if (std::optional<SourcePicture> read = DecodeTiff(bytes)) return std::move(*read);
    return ReadWithMagick(bytes, PictureFormat::Tiff);
}

} // namespace

SourcePicture ReadPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // Checked before readAll, so a file over 1 GiB is never loaded.
    if (file.size() > PictureMaxFileBytes)
        return Failure(QStringLiteral("%1 is too large to read").arg(path));
    const QByteArray bytes = file.readAll();
    // A read failing partway shows in the device's error state, not in the returned bytes.
    if (file.error() != QFileDevice::NoError)
        return Failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return ReadPictureBytes(bytes, QFileInfo(path).suffix());
}

SourcePicture ReadPictureBytes(const QByteArray& bytes, const QString& suffix) {
    // Tested before detection, so a .ico file goes to the icon reader and is drawn over white
    // whatever its bytes look like.
    if (suffix.toLower() == QLatin1String("ico")) return ReadIconFile(bytes);
    switch (const PictureFormat format = DetectPictureFormat(bytes, suffix)) {
    case PictureFormat::Unknown:
        return Failure(UnsupportedPicture);
    case PictureFormat::Jpeg:
        return ReadJpeg(bytes);
    case PictureFormat::Jp2:
        return DecodeJp2(bytes, Jp2Container::Jp2);
    case PictureFormat::J2k:
        return DecodeJp2(bytes, Jp2Container::Codestream);
    case PictureFormat::Icon:
        return ReadIconAsIs(bytes);
    case PictureFormat::Png:
        return ReadPng(bytes);
    case PictureFormat::Tiff:
        return ReadTiff(bytes);
    case PictureFormat::Psd:
        return ReadPsd(bytes);
    case PictureFormat::Pnm:
        return ReadPnm(bytes);
    case PictureFormat::Bmp:
        return OrWithMagick(ReadBmp(bytes), PictureFormat::Bmp, bytes);
    case PictureFormat::Pcx:
        return OrWithMagick(ReadPcx(bytes), PictureFormat::Pcx, bytes);
    case PictureFormat::Dcx:
        return ReadDcx(bytes);
    case PictureFormat::Gif:
        // GIF and TGA get no GraphicsMagick fallback here; only their depth is corrected.
        return WithDeclaredDepth(ReadGif(bytes), PictureFormat::Gif, bytes);
    case PictureFormat::Tga:
        return WithDeclaredDepth(ReadTga(bytes), PictureFormat::Tga, bytes);
    case PictureFormat::Wbmp:
        return ReadWbmp(bytes);
    case PictureFormat::Webp:
        return DecodeWebp(bytes);
    case PictureFormat::Heif:
        return DecodeHeif(bytes);
    // Reached for DICOM and fax.
    default:
        return ReadWithMagick(bytes, format);
    }
}
