#pragma once
// Reading and decoding the picture the viewer shows. What is shown first is decoded at the
// smallest DCT scale that still covers its place on screen; the full picture follows on a worker
// thread. The neighbour can be read ahead: its decoded picture is used only when the row still
// holds the same bytes when it is shown.

#include "store/DbConnection.h"
#include "store/PicTable.h"

#include <QFuture>
#include <QImage>
#include <QSize>

#include <optional>

struct ShownRow {
    PicRow row;        // the row's own texts, for the status bar and the properties
    QByteArray stored; // the enciphered picture it shows (its holder's for a link)
};

// Nothing when the row or a link's holder is gone. Throws DbError when the database fails.
std::optional<ShownRow> ReadShownRow(DbConnection& conn, int id);

struct DecodedPicture {
    QImage image;    // Format_RGB32; a reduced stand-in when `size` is larger
    QSize size;      // the picture's own size
    QByteArray jpeg; // a stand-in's deciphered stream, for DecodeFullPicture
    QString error;   // why it did not decode
    bool ok() const { return error.isEmpty(); }
    bool reduced() const { return ok() && image.size() != size; }
};

// Decodes at the smallest scale whose result is at least `cover` (an empty cover: full size),
// deciphering and decoding side by side.
DecodedPicture DecodeShownPicture(const QByteArray& stored, const QString& picKey, QSize cover = QSize());
// The full picture of a reduced stand-in, from the stream it kept (its `jpeg`): the same pixels as decoding
// the stored bytes in full.
DecodedPicture DecodeFullPicture(const QByteArray& standInJpeg);

// One picture read ahead and decoded in full on a worker thread.
class PictureAhead {
public:
    void Start(int id, const QByteArray& stored, const QString& picKey);
    // The decoded picture when it was read ahead for this row and the row still holds `stored`;
    // waits for the worker when it has not finished yet.
    std::optional<DecodedPicture> Take(int id, const QByteArray& stored);
    int Id() const { return id_; }
    void Clear();

private:
    int id_ = 0;
    QByteArray stored_;
    QFuture<DecodedPicture> future_;
};
