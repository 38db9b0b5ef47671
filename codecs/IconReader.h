#pragma once
// Icons and cursors through Qt's "ico" reader, which keeps the alpha of 32-bit icons.

#include <QByteArray>
#include <QImage>
#include <QString>

struct IconImage {
    QImage image; // the largest picture of the directory, Format_ARGB32
    QString error;
    bool ok() const { return error.isEmpty(); }
};

IconImage ReadIcon(const QByteArray& bytes);

// The icon drawn over a white bitmap of its own size, so its transparent parts come out white.
QImage OnWhite(const QImage& icon);
