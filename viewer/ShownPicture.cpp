#include "viewer/ShownPicture.h"

#include "imaging/JpegCodec.h"
#include "imaging/PictureReader.h"
#include "shell/UnitLib.h"

#include <QtConcurrent/QtConcurrentRun>

std::optional<ShownRow> ReadShownRow(DbConnection& conn, int id) {
    std::optional<PicRow> row = ReadPicRow(conn, id);
    if (!row) return std::nullopt;
    std::optional<QByteArray> stored = ReadPicData(conn, *row);
    if (!stored) return std::nullopt;
    return ShownRow{*row, *stored};
}

DecodedPicture DecodeShownPicture(const QByteArray& stored, const QString& picKey, QSize cover) {
    DecodedPicture out;
    if (stored.isEmpty()) {
        out.error = QStringLiteral("missing picture");
        return out;
    }
    const QByteArray bytes = DecryptPicStream(stored, picKey);
    const JpegHeader header = ReadJpegHeader(bytes);
    if (!header.ok()) {
        // Our rows hold JPEG; anything else is recognised from its bytes, read in full.
        SourcePicture source = ReadPictureBytes(bytes, QString());
        if (!source.ok()) {
            out.error = header.error;
            return out;
        }
        out.image = source.image.convertToFormat(QImage::Format_RGB32);
        out.size = out.image.size();
        return out;
    }
    JpegDecoded decoded = DecodeJpeg(bytes, cover);
    if (!decoded.ok()) {
        out.error = decoded.error;
        return out;
    }
    out.image = std::move(decoded.image);
    out.size = QSize(header.info.width, header.info.height);
    return out;
}

QSize StoredPictureSize(const QByteArray& stored, const QString& picKey) {
    const JpegHeader header = ReadJpegHeader(DecryptPicStream(stored, picKey));
    return header.ok() ? QSize(header.info.width, header.info.height) : QSize();
}

void PictureAhead::Start(int id, const QByteArray& stored, const QString& picKey) {
    if (id == id_ && stored == stored_) return;
    Clear();
    id_ = id;
    stored_ = stored;
    future_ = QtConcurrent::run([stored, picKey] { return DecodeShownPicture(stored, picKey); });
}

std::optional<DecodedPicture> PictureAhead::Take(int id, const QByteArray& stored) {
    if (id != id_ || stored != stored_ || !future_.isValid()) return std::nullopt;
    DecodedPicture picture = future_.result();
    Clear();
    if (!picture.ok()) return std::nullopt;
    return picture;
}

void PictureAhead::Clear() {
    id_ = 0;
    stored_.clear();
    future_ = {};
}
