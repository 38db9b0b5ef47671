/*
 * Reads a row's stored bytes and decodes them for display. For a JPEG, DecodeShownPicture hands
 * the decoder the deciphered bytes with a callback that reports how many have arrived, so
 * deciphering and decoding run side by side. A reduced result keeps the whole deciphered stream
 * for DecodeFullPicture. PictureAhead runs DecodeShownPicture without a cover on a worker thread
 * for one row, and gives the result only to a Take with the same id and bytes.
 */
#include "viewer/ShownPicture.h"

#include "codecs/JpegCodec.h"
#include "codecs/PictureReader.h"
#include "shell/PicStreamDecipher.h"
#include "shell/UnitLib.h"

#include <QtConcurrent/QtConcurrentRun>

std::optional<ShownRow> ReadShownRow(DbConnection& conn, int id) {
    std::optional<PicRow> row = ReadPicRow(conn, id);
    if (!row) return std::nullopt;
    std::optional<QByteArray> stored = ReadPicData(conn, *row);
    if (!stored) return std::nullopt;
    return ShownRow{*row, *stored};
}

namespace {
// The working copy is in sRGB, as shown; the save takes it back into the stored profile.
DecodedPicture FromJpeg(JpegDecoded decoded) {
    DecodedPicture out;
    out.error = decoded.error;
    out.image = InSrgb(std::move(decoded.image), decoded.source.metadata.icc);
    // The source's own size, which differs from the image's after a reduced decode; reduced()
    // compares the two.
    out.size = QSize(decoded.source.width, decoded.source.height);
    return out;
}

bool StartsAsJpeg(PicStreamDecipher& plain) {
    // Needs at least two deciphered bytes, and those bytes must be the JPEG start-of-image marker
    // FF D8.
    return plain.Arrived(0) >= 2 && uchar(plain.Plain()[0]) == 0xFF && uchar(plain.Plain()[1]) == 0xD8;
}
} // namespace

DecodedPicture DecodeShownPicture(const QByteArray& stored, const QString& picKey, QSize cover) {
    if (stored.isEmpty()) {
        DecodedPicture out;
        out.error = QStringLiteral("missing picture");
        return out;
    }
    PicStreamDecipher plain(stored, picKey);
    if (!StartsAsJpeg(plain)) {
        // Our rows hold JPEG; anything else is recognised from its bytes, read in full.
        DecodedPicture out;
        SourcePicture source = ReadPictureBytes(plain.Whole(), QString());
        out.error = source.error;
        if (!source.ok()) return out;
        // Converted to the format DecodedPicture promises; this path always decodes at full size,
        // so size equals the image's.
        out.image = source.image.convertToFormat(QImage::Format_RGB32);
        out.size = out.image.size();
        return out;
    }
    // The lambda holds plain by reference, which stays valid because DecodeJpeg returns before
    // plain leaves scope.
    const JpegArrivingStream stream{plain.Plain(), [&plain](qsizetype have) { return plain.Arrived(have); }};
    DecodedPicture out = FromJpeg(DecodeJpeg(stream, cover));
    // Only a reduced picture keeps the deciphered stream, for the later full decode.
    if (out.reduced()) out.jpeg = plain.Whole();
    return out;
}

DecodedPicture DecodeFullPicture(const QByteArray& standInJpeg) {
    return FromJpeg(DecodeJpeg(standInJpeg));
}

void PictureAhead::Start(int id, const QByteArray& stored, const QString& picKey) {
    // A repeated Start for the same row and bytes keeps the decode already running.
    if (id == id_ && stored == stored_) return;
    Clear();
    id_ = id;
    stored_ = stored;
    // The bytes and the key are captured by value, for use on the worker thread.
    future_ = QtConcurrent::run([stored, picKey] { return DecodeShownPicture(stored, picKey); });
}

std::optional<DecodedPicture> PictureAhead::Take(int id, const QByteArray& stored) {
    if (id != id_ || stored != stored_ || !future_.isValid()) return std::nullopt;
    // result() blocks until the worker has finished.
    DecodedPicture picture = future_.result();
    Clear();
    // A failed decode gives nothing, the same as a miss.
    if (!picture.ok()) return std::nullopt;
    return picture;
}

void PictureAhead::Clear() {
    id_ = 0;
    stored_.clear();
    // Back to the empty state, in which the future is invalid and Take returns nothing.
    future_ = {};
}
