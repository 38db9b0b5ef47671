/*
 * Turns pictures into the enciphered JPEG and thumbnail pair stored with a row, and back into
 * images. Opaque first lays any alpha over white. Pictures beyond the enabled SizeLimit are
 * stretched down and encoded at ShrunkQuality, the rest at StoredQuality, and Sealed enciphers
 * both streams. A JPEG source within the limit is transcoded while ThumbnailRows catches only the
 * rows the thumbnail takes, so it is never decoded into a full image. Decoding deciphers with the
 * key, decodes and converts into sRGB; previews decode near the box size first.
 */
#include "store/PicRecord.h"

#include "codecs/JpegCodec.h"
#include "shell/PicStreamDecipher.h"
#include "shell/UnitLib.h"

#include <QPainter>

#include <cstring>

namespace {

QImage WhiteSquare() {
    QImage square(ThumbSide, ThumbSide, QImage::Format_RGB32);
    square.fill(Qt::white);
    return square;
}

// The stretch drawing of the platform: rows and columns dropped or repeated, no smoothing.
QImage Stretched(const QImage& picture, int width, int height) {
    // The fast transformation picks whole rows and columns, which ThumbnailRows relies on to
    // predict which source rows are taken.
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Draws onto the white square so that transparent parts come out white.
QImage OnWhiteSquare(const QImage& part, int left, int top) {
    QImage square = WhiteSquare();
    QPainter painter(&square);
    painter.drawImage(left, top, part);
    return square;
}

// JPEG has no alpha: transparent parts are laid over white, as the thumbnail shows them. White is
// drawn behind the picture in its own pixels, so a large picture is not held twice.
QImage Opaque(QImage picture) {
    if (!picture.hasAlphaChannel()) return std::move(picture).convertToFormat(QImage::Format_RGB32);
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    // DestinationOver paints white only beneath existing pixels. Afterwards every pixel is opaque,
    // premultiplied equals plain, and the buffer is relabelled RGB32 without a copy.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(picture.rect(), Qt::white);
    painter.end();
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

EncodedPicture Failed(const QString& why) {
    EncodedPicture out;
    out.error = why;
    return out;
}

// Enciphers the stored picture's JPEG and makes, encodes and enciphers its thumbnail.
EncodedPicture Sealed(const QByteArray& jpeg, QSize size, const QImage& thumbnail, const QString& picKey) {
    // The thumbnail is encoded first, so its failure returns before either stream is enciphered.
    const JpegEncoded small = EncodeJpeg(thumbnail, ThumbQuality);
    if (!small.ok()) return Failed(small.error);
    EncodedPicture out;
    out.picData = EncryptPicStream(jpeg, picKey);
    out.smallPic = EncryptPicStream(small.data, picKey);
    out.width = size.width();
    out.height = size.height();
    out.thumbnail = thumbnail;
    return out;
}

// The thumbnail carries no profile: its pixels are the ones shown.
QImage ThumbnailOf(const QImage& picture, const PhotoMetadata& metadata) {
    return InSrgb(MakeThumbnail(picture), metadata.icc);
}

EncodedPicture EncodeAt(const QImage& picture, int quality, const QImage& thumbnail, const QString& picKey,
                        const PhotoMetadata& metadata) {
    const JpegEncoded jpeg = EncodeJpeg(picture, quality, JpegEncodeColor::YCbCr, metadata);
    if (!jpeg.ok()) return Failed(jpeg.error);
    return Sealed(jpeg.data, picture.size(), thumbnail, picKey);
}

StoredImage Missing(const QString& why = QString()) {
    StoredImage out;
    out.error = why.isEmpty() ? QStringLiteral("missing picture") : QStringLiteral("missing picture: ") + why;
    return out;
}

} // namespace

QImage MakeThumbnail(const QImage& picture) {
    if (picture.isNull()) return WhiteSquare();
    const TRect rect = FitRect(ThumbSide, ThumbSide, picture.width(), picture.height(), 0);
    return OnWhiteSquare(Stretched(picture, rect.width(), rect.height()), rect.Left, rect.Top);
}

ThumbnailRows::ThumbnailRows(QSize size) {
    const TRect rect = FitRect(ThumbSide, ThumbSide, size.width(), size.height(), 0);
    place_ = QRect(rect.Left, rect.Top, rect.width(), rect.height());
    // Which rows the stretch takes, found by stretching a column that holds its own row numbers.
    QImage numbers(1, size.height(), QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        *reinterpret_cast<QRgb*>(numbers.scanLine(y)) = QRgb(y);
    const QImage taken = Stretched(numbers, 1, place_.height());
    for (int y = 0; y < taken.height(); ++y)
        sources_.push_back(int(*reinterpret_cast<const QRgb*>(taken.constScanLine(y)) & 0xFFFFFF));
    // taken_ keeps the full width; thumbnail() does the horizontal stretch.
    taken_ = QImage(size.width(), place_.height(), QImage::Format_RGB32);
}

// A source row is copied into every output row that took it, so an enlarged picture's row may fill
// several, and rows not taken are ignored.
void ThumbnailRows::add(int y, const QRgb* row) {
    for (int i = 0; i < int(sources_.size()); ++i)
        if (sources_[size_t(i)] == y) std::memcpy(taken_.scanLine(i), row, size_t(taken_.width()) * sizeof(QRgb));
}

QImage ThumbnailRows::thumbnail() const {
    return OnWhiteSquare(Stretched(taken_, place_.width(), place_.height()), place_.left(), place_.top());
}

QString ColorXText(int samplesPerPixel, int bitsPerSample) {
    const int depth = samplesPerPixel * bitsPerSample;
    // The colour count of 31 bits and more does not fit the 32-bit number it was written with.
    if ((samplesPerPixel == 4 && bitsPerSample == 8) || depth >= 31)
        return QStringLiteral("真彩色(%1B)").arg(depth);
    return QStringLiteral("%1(%2B)").arg(qint64(1) << qMax(depth, 0)).arg(depth);
}

bool SizeLimit::exceeds(QSize picture) const {
    // A disabled limit never applies; otherwise either side over its bound is enough.
    return enabled && (picture.width() > LimitW || picture.height() > LimitH);
}

QSize LimitedSize(QSize picture, const SizeLimit& limit) {
    if (!limit.exceeds(picture)) return picture;
    // A 10000 × 1 picture fitted into a 1000-wide limit would round its height to 0, so each side
    // is kept at least 1.
    const TRect rect = FitRect(limit.LimitW, limit.LimitH, picture.width(), picture.height(), 2);
    // A very long, thin picture would truncate to no pixels at all.
    return QSize(qMax(rect.width(), 1), qMax(rect.height(), 1));
}

QImage ShrinkToLimit(const QImage& picture, const SizeLimit& limit) {
    const QSize size = LimitedSize(picture.size(), limit);
    // A picture within the limit is returned as it is, with no scaling.
    if (size == picture.size()) return picture;
    return Stretched(picture, size.width(), size.height());
}

EncodedPicture EncodePicture(QImage picture, const SizeLimit& limit, const QString& picKey,
                             const PhotoMetadata& metadata) {
    if (picture.isNull()) return Failed(QStringLiteral("no picture"));
    const QImage opaque = Opaque(std::move(picture));
    // The thumbnail is made from the picture as stored, shrunk or not.
    if (!limit.exceeds(opaque.size()))
        return EncodeAt(opaque, StoredQuality, ThumbnailOf(opaque, metadata), picKey, metadata);
    const QImage shrunk = ShrinkToLimit(opaque, limit);
    return EncodeAt(shrunk, ShrunkQuality, ThumbnailOf(shrunk, metadata), picKey, metadata);
}

EncodedPicture EncodeJpegSource(const QByteArray& jpegBytes, const SizeLimit& limit, const QString& picKey) {
    const JpegHeader header = ReadJpegHeader(jpegBytes);
    if (!header.ok()) return Failed(header.error);
    // Over the limit the source is fully decoded and re-encoded through EncodePicture. Within it,
    // the stream is transcoded and the thumbnail's rows are caught as they pass.
    if (limit.exceeds(QSize(header.info.width, header.info.height))) {
        const JpegDecoded decoded = DecodeJpeg(jpegBytes);
        if (!decoded.ok()) return Failed(decoded.error);
        return EncodePicture(decoded.image, limit, picKey, decoded.source.metadata);
    }
    ThumbnailRows thumbnail(QSize(header.info.width, header.info.height));
    const JpegEncoded jpeg = TranscodeJpeg(jpegBytes, StoredQuality,
                                           [&thumbnail](int y, const QRgb* row) { thumbnail.add(y, row); });
    if (!jpeg.ok()) return Failed(jpeg.error);
    // The stored size is the transcoded stream's, and the caught rows are turned into sRGB with
    // the source's profile.
    return Sealed(jpeg.data, QSize(jpeg.width, jpeg.height), InSrgb(thumbnail.thumbnail(), header.info.metadata.icc),
                  picKey);
}

EncodedPicture EncodeEditedPicture(const QImage& picture, const QString& picKey, const PhotoMetadata& metadata) {
    if (picture.isNull()) return Failed(QStringLiteral("no picture"));
    const QImage opaque = Opaque(picture);
    // The edited picture is in sRGB and is converted into the metadata's profile before encoding,
    // while the thumbnail is made from the sRGB pixels directly.
    const JpegEncoded jpeg =
        EncodeJpeg(FromSrgb(opaque, metadata.icc), StoredQuality, JpegEncodeColor::YCbCr, metadata);
    if (!jpeg.ok()) return Failed(jpeg.error);
    // The stored sizes are what the stored stream says, read back from its header.
    const JpegHeader header = ReadJpegHeader(jpeg.data);
    if (!header.ok()) return Failed(header.error);
    return Sealed(jpeg.data, QSize(header.info.width, header.info.height), MakeThumbnail(opaque), picKey);
}

StoredImage DecodeStoredPicture(const QByteArray& stored, const QString& picKey, QSize cover) {
    if (stored.isEmpty()) return Missing();
    JpegDecoded decoded = DecodeJpeg(DecryptPicStream(stored, picKey), cover);
    if (!decoded.ok()) return Missing(decoded.error);
    StoredImage out;
    out.image = InSrgb(std::move(decoded.image), decoded.source.metadata.icc);
    return out;
}

StoredImage DecodeStoredThumbnail(const QByteArray& stored, const QString& picKey) {
    StoredImage out = DecodeStoredPicture(stored, picKey);
    // A stored thumbnail of any other size is stretched to the ThumbSide square.
    if (out.ok() && out.image.size() != QSize(ThumbSide, ThumbSide))
        out.image = Stretched(out.image, ThumbSide, ThumbSide);
    return out;
}

StoredImage MakePreview(const QByteArray& stored, const QString& picKey, int boxW, int boxH) {
    if (stored.isEmpty()) return Missing();
    const QByteArray jpeg = DecryptPicStream(stored, picKey);
    const JpegHeader header = ReadJpegHeader(jpeg);
    if (!header.ok()) return Missing(header.error);
    const int width = header.info.width, height = header.info.height;
    // A box or picture side of zero or less gives a missing preview, not a fitted one.
    if (boxW <= 0 || boxH <= 0 || width <= 0 || height <= 0)
        return Missing(QStringLiteral("no room for the preview"));
    const bool fits = width <= boxW && height <= boxH;
    // A picture that already fits the box and one that does not are fitted with different FitRect
    // modes.
    const TRect rect = FitRect(boxW, boxH, width, height, fits ? 1 : 2);
    const QSize shown(qMax(rect.width(), 1), qMax(rect.height(), 1));
    JpegDecoded decoded = DecodeJpeg(jpeg, shown);
    if (!decoded.ok()) return Missing(decoded.error);
    StoredImage out;
    // The DCT scale already averaged most of the way down; the last step is small and smoothed.
    out.image = decoded.image.size() == shown
                    ? std::move(decoded.image)
                    : decoded.image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.image = InSrgb(std::move(out.image), header.info.metadata.icc);
    return out;
}

PhotoMetadata StoredMetadata(const QByteArray& stored, const QString& picKey) {
    if (stored.isEmpty()) return {};
    // Only the front of the stream, which holds the header, is deciphered.
    PicStreamDecipher plain(stored, picKey);
    const JpegHeader header =
        ReadJpegHeader(JpegArrivingStream{plain.Plain(), [&plain](qsizetype have) { return plain.Arrived(have); }});
    // An unreadable header gives empty metadata rather than an error.
    return header.ok() ? header.info.metadata : PhotoMetadata();
}
