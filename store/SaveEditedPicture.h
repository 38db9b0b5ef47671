#pragma once
// The viewer's save: the edited working copy written back into the row it was read from.

#include "store/DbConnection.h"

#include <QDateTime>
#include <QImage>
#include <QString>

struct EditedSave {
    QImage thumbnail; // the stored 100 x 100 square, for the main list
    QString error;    // why nothing was written; empty when the row was saved
    bool ok() const { return error.isEmpty(); }
};

// Encodes the picture (in sRGB, as shown) at quality 80 with the EXIF block and profile of the
// picture the row holds, makes the thumbnail as the import does at 90, enciphers both and
// writes PicData, SmallPic, LinkID = 0, WidthX, HeightX, ModifyDate = `now` and SizeX in one
// transaction. A link row becomes a holder of its own; its former holder is not touched. On any
// failure the row stays exactly as it was. Main thread, on the library's connection.
EditedSave SaveEditedPicture(DbConnection& conn, int id, const QImage& picture, const QString& picKey,
                             const QDateTime& now = QDateTime::currentDateTime());
