#pragma once
// The commands on selected pictures, without windows: delete, copy / link / move into another
// category, export to files, and the picture for the clipboard. Database failures throw DbError.

#include "store/DbConnection.h"
#include "store/PicTable.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Deletes each row and every link that names it. Returns the IDs that are gone: the rows
// themselves and their links, so the list can drop their items too.
QList<int> DeletePictures(DbConnection& conn, const QList<int>& ids);

// The destination dialog's operations, numbered as the remembered choice "LastDestR".
enum class CmOperation { Copy = 1, Link = 2, Move = 3 };
// Copy: an independent duplicate of the row (a copy of a link is a link to the same holder).
// Link: a new row without pictures naming the holder. Move: only TID changes.
// Returns the new row's ID (the row's own for a move), or 0 when there is no row `id`.
int CopyMovePicture(DbConnection& conn, int id, int destination, CmOperation operation);

// The picture a row shows, deciphered: a JPEG stream, taken from the holder for a link.
struct StoredJpeg {
    QByteArray jpeg;
    QString error; // empty on success
    QString name;  // the row's title (its ID when it has none), for messages
    bool ok() const { return error.isEmpty(); }
};
StoredJpeg ReadPictureJpeg(DbConnection& conn, int id);
// The same, decoded in sRGB as shown (the clipboard's picture); a null image with the reason on failure.
QImage ReadPictureImage(DbConnection& conn, int id, QString* error = nullptr);

// The save dialog's formats, JPEG first, as name filters ("JPEG Bitmap (JPG) (*.jpg)").
QStringList ExportFilters();
// The name a picture gets in an export of several: "ID_title.JPG", the title made safe.
QString ExportFileName(const PicRow& row);
// Writes one picture to `path`, the format chosen by the extension (see PictureWriter); a JPEG
// file gets the stored stream unchanged. Empty on success, else why nothing was written.
QString ExportPicture(DbConnection& conn, int id, const QString& path);

struct ExportResult {
    QStringList written;  // files written, in the order of the IDs
    QStringList failures; // "ID: reason", one per picture not written
};
// Writes one picture as ExportFileName inside `folder`, never outside it, and adds it to `result`
// as written or failed.
void ExportPictureToFolder(DbConnection& conn, int id, const QDir& folder, ExportResult& result);
// The same for each picture; a failing picture is passed over and the rest go on.
ExportResult ExportPictures(DbConnection& conn, const QList<int>& ids, const QString& folder);
