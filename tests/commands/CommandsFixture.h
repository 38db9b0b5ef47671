#pragma once
// A library with real pictures: enciphered JPEG rows as the importer stores them.

#include "store/CategoryTable.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "tests/store/LibraryFixture.h"

#include <QColor>
#include <QFile>

inline int AddImage(DbConnection& conn, int tid, const QString& title, const QImage& image) {
    const EncodedPicture encoded = EncodePicture(image, SizeLimit(), Global->PicKey);
    PicRow row;
    row.TID = tid;
    row.PicName = title;
    row.WidthX = encoded.width;
    row.HeightX = encoded.height;
    return InsertPicture(conn, row, encoded.picData, encoded.smallPic);
}

inline int AddPicture(DbConnection& conn, int tid, const QString& title, QColor colour = Qt::darkCyan,
                      QSize size = QSize(64, 48)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return AddImage(conn, tid, title, image);
}

// Pictures that JPEG cannot squeeze much, so that each row spans many pages of the file.
inline void AddNoisePictures(DbConnection& conn, int count) {
    for (int i = 0; i < count; ++i) {
        QImage noise(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                noise.setPixel(x, y, qRgb((x * 7 + i) % 256, (y * 13) % 256, (x * y) % 256));
        AddImage(conn, 1, QString::number(i), noise);
    }
}

// Overwrites bytes inside the page in the middle of the file, as a failing disk might.
inline bool DamageMiddlePage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    f.seek(f.size() / 2 / 4096 * 4096 + 500);
    return f.write(QByteArray(32, '\x77')) == 32;
}
