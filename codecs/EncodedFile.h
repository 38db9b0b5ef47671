#pragma once
// The bytes of a picture file an encoder wrote, or why it wrote none.

#include <QByteArray>
#include <QString>

struct EncodedFile {
    QByteArray data;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
