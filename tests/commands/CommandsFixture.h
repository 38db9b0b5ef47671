#pragma once
// A library with real pictures: enciphered JPEG rows as the importer stores them.

#include "store/CategoryTable.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "tests/store/LibraryFixture.h"

#include <QColor>

inline int AddPicture(DbConnection& conn, int tid, const QString& title, QColor colour = Qt::darkCyan,
                      QSize size = QSize(64, 48)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const EncodedPicture encoded = EncodePicture(image, SizeLimit(), Global->PicKey);
    PicRow row;
    row.TID = tid;
    row.PicName = title;
    row.WidthX = encoded.width;
    row.HeightX = encoded.height;
    return InsertPicture(conn, row, encoded.picData, encoded.smallPic);
}
