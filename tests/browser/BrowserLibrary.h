#pragma once
// A fresh library in a temporary folder, opened as the program opens it (Global and DM), with
// helpers that file real enciphered pictures into it.

#include "shell/UnitGlobal.h"
#include "store/CategoryTable.h"
#include "store/DbQuery.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "store/Schema.h"
#include "store/UnitDM.h"

#include <QTemporaryDir>
#include <QTest>

struct BrowserLibrary {
    QTemporaryDir dir;

    BrowserLibrary() {
        Global = new TGlobal(prefsFile());
        CreateLibrary(LibraryFile(dir.path()));
        DM = new TDM;
        QString reason;
        if (!DM->Open(dir.path(), &reason)) qFatal("library does not open: %s", qPrintable(reason));
    }
    ~BrowserLibrary() {
        delete DM;
        DM = nullptr;
        delete Global; // the window's close may have done so already
        Global = nullptr;
    }
    QString prefsFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }
    DbConnection& conn() { return DM->Conn; }

    // A holder row with a picture of one colour; sizeX is its "size in KB" text.
    int addPicture(int tid, const QString& title, QSize size = QSize(160, 120), QColor colour = Qt::darkCyan,
                   const QString& sizeX = QStringLiteral("12.5")) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return addPicture(tid, title, image, sizeX);
    }
    int addPicture(int tid, const QString& title, const QImage& image,
                   const QString& sizeX = QStringLiteral("12.5")) {
        const EncodedPicture encoded = EncodePicture(image, SizeLimit{}, Global->PicKey);
        PicRow row;
        row.TID = tid;
        row.PicName = title;
        row.SizeX = sizeX;
        row.WidthX = encoded.width;
        row.HeightX = encoded.height;
        row.ColorX = QStringLiteral("16777216(24B)");
        row.Memo1 = title + QStringLiteral(" memo");
        return InsertPicture(conn(), row, encoded.picData, encoded.smallPic);
    }
    void setColumn(int id, const QString& column, const QVariant& value) {
        conn().exec(QStringLiteral("UPDATE Pic SET %1 = ? WHERE ID = ?").arg(column), {value, id});
    }
};
