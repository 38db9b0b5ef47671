/*
 * Carries out the picture commands against the database: deleting rows together with the links
 * that name them, copying, linking or moving rows into a category, and exporting. A picture is
 * read as its row, then its stored data, then the deciphered JPEG stream, then a header check, and
 * both the clipboard image and every export build on ReadPictureJpeg. A folder export collects
 * each picture's outcome in one ExportResult instead of stopping at the first failure.
 */
#include "browser/PictureCommands.h"

#include "codecs/JpegCodec.h"
#include "codecs/PictureWriter.h"
#include "shell/FailureText.h"
#include "shell/FileWrite.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/DbQuery.h"
#include "store/SafeFileName.h"

#include <QDir>
#include <QFileInfo>

QList<int> DeletePictures(DbConnection& conn, const QList<int>& ids) {
    QList<int> gone;
    for (int id : ids) {
        // Links are collected before the delete, which removes them too, so that their IDs can
        // still be reported to the list.
        QList<int> links;
        {
            // The query has its own block, so it is destroyed before DeletePicture uses the same
            // connection.
            DbQuery query(conn, QStringLiteral("SELECT ID FROM Pic WHERE LinkID = ?"), {id});
            while (query.next())
                links << int(query.integer(0));
        }
        // Links are reported only when the row itself was deleted; an ID with no row adds nothing.
        if (DeletePicture(conn, id) > 0) gone << id << links;
    }
    return gone;
}

int CopyMovePicture(DbConnection& conn, int id, int destination, CmOperation operation) {
    switch (operation) {
    case CmOperation::Copy:
        return CopyPicture(conn, id, destination);
    case CmOperation::Link:
        return InsertLink(conn, id, destination);
    case CmOperation::Move:
        // A move reports the row's own ID when exactly one row changed, and 0 otherwise.
        return MovePicture(conn, id, destination) == 1 ? id : 0;
    }
    return 0;
}

StoredJpeg ReadPictureJpeg(DbConnection& conn, int id) {
    const std::optional<PicRow> row = ReadPicRow(conn, id);
    if (!row) return {{}, QStringLiteral("no such picture"), QString()};
    const std::optional<QByteArray> stored = ReadPicData(conn, *row);
    // The holder row gone, or a stream that does not decipher to a JPEG.
    const QString name = row->PicName.isEmpty() ? QString::number(id) : row->PicName;
    // A missing holder leaves the stream empty, which then fails the header check below, so both
    // cases end in the same read-failure text naming the picture.
    StoredJpeg result{stored ? DecryptPicStream(*stored) : QByteArray(), QString(), name};
    if (!ReadJpegHeader(result.jpeg).ok()) result.error = PictureReadFailureText(name);
    return result;
}

QImage ReadPictureImage(DbConnection& conn, int id, QString* error) {
    const StoredJpeg stored = ReadPictureJpeg(conn, id);
    JpegDecoded decoded;
    // Decoding runs only when the stream passed the header check. The error handed back is the
    // read failure, or else the decoder's own.
    if (stored.ok()) decoded = DecodeJpeg(stored.jpeg);
    if (error) *error = stored.ok() ? decoded.error : stored.error;
    return stored.ok() ? InSrgb(decoded.image, decoded.source.metadata.icc) : QImage();
}

QStringList ExportFilters() {
    static const char* const filters[][2] = {
        {"JPEG Bitmap (JPG)", "jpg"},
        {"CompuServe Bitmap (GIF)", "gif"},
        {"TIFF Bitmap (TIF)", "tif"},
        {"PaintBrush (PCX)", "pcx"},
        {"Portable Network Graphics (PNG)", "png"},
        {"Windows Bitmap (BMP)", "bmp"},
        {"OS/2 Bitmap (BMP)", "bmp"},
        {"Targa Bitmap (TGA)", "tga"},
        {"Portable PixMap (PXM)", "pxm"},
        {"Portable PixMap (PPM)", "ppm"},
        {"Portable GreyMap (PGM)", "pgm"},
        {"Portable Bitmap (PBM)", "pbm"},
        {"JPEG2000 (JP2)", "jp2"},
        {"JPEG2000 Code Stream (J2K)", "j2k"},
        {"Multipage PCX (DCX)", "dcx"},
        {"WebP (WEBP)", "webp"},
        {"HEIF Image (HEIC)", "heic"},
        {"AVIF Image (AVIF)", "avif"},
    };
    QStringList list;
    // Each pair becomes one filter: {"JPEG Bitmap (JPG)", "jpg"} gives "JPEG Bitmap (JPG)
    // (*.jpg)". Both BMP entries share the suffix bmp.
    for (const auto& [name, suffix] : filters)
        list << QStringLiteral("%1 (*.%2)").arg(QLatin1String(name), QLatin1String(suffix));
    return list;
}

QString ExportFileName(const PicRow& row) {
    // For row 42 the name is "42_", then the made-safe title, then ".JPG". The ID prefix keeps the
    // names apart when two rows share a title.
    return QString::number(row.ID) + QLatin1Char('_') + SafeFileName(row.PicName) + QStringLiteral(".JPG");
}

QString ExportPicture(DbConnection& conn, int id, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The extension is checked before anything is read, so an unsupported format costs no database
    // access.
    if (!IsExportSuffix(suffix)) return QStringLiteral("“%1”不是可以导出的图片格式").arg(path);
    const StoredJpeg stored = ReadPictureJpeg(conn, id);
    if (!stored.ok()) return stored.error;
    const bool asStored = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    // Decoded whole even when the stream is written as it is: a picture cut short or damaged is
    // never handed out as if it were complete. The smallest scale still reads every block.
    const JpegDecoded decoded = DecodeJpeg(stored.jpeg, asStored ? QSize(1, 1) : QSize());
    if (!decoded.ok()) return PictureReadFailureText(stored.name);
    // The stored stream as it is: a second JPEG pass would only lose detail.
    // Other formats are written without a profile, so in sRGB.
    return asStored ? WriteNewFile(path, stored.jpeg)
                    : WritePicture(InSrgb(decoded.image, decoded.source.metadata.icc), path);
}

void ExportPictureToFolder(DbConnection& conn, int id, const QDir& folder, ExportResult& result) {
    QString error;
    try {
        const std::optional<PicRow> row = ReadPicRow(conn, id);
        const QString path = row ? folder.filePath(ExportFileName(*row)) : QString();
        error = row ? ExportPicture(conn, id, path) : QStringLiteral("no such picture");
        if (error.isEmpty()) result.written << path;
    } catch (const DbError& e) {
        // Database failures are caught per picture, so ExportPictures goes on with the next ID
        // after one fails.
        error = LibraryFailureText(e, conn.path());
    }
    if (!error.isEmpty()) result.failures << QStringLiteral("%1: %2").arg(id).arg(error);
}

ExportResult ExportPictures(DbConnection& conn, const QList<int>& ids, const QString& folder) {
    ExportResult result;
    // The folder is made absolute once, before the loop, so every file path is built from the same
    // directory.
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    for (int id : ids)
        ExportPictureToFolder(conn, id, dir, result);
    return result;
}
