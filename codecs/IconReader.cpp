/*
 * Reads an icon or cursor directory by going through every picture that Qt's "ico" reader finds
 * and keeping the one with the most pixels, converted to ARGB32. A failure is reported with the
 * reader's own error text. OnWhite flattens such a picture onto an opaque white canvas.
 */
#include "codecs/IconReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

IconImage ReadIcon(const QByteArray& bytes) {
    IconImage result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // Directories hold one picture per size; the largest shows the most.
    const int count = std::max(reader.imageCount(), 1);
    // The reader already stands on the first picture, so only later ones need a jump. A failed
    // jump or a null frame ends the scan, and the largest picture found so far is kept.
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage frame = reader.read();
        if (frame.isNull()) break;
        if (qint64(frame.width()) * frame.height() > qint64(result.image.width()) * result.image.height())
            result.image = frame;
    }
    if (result.image.isNull())
        result.error = QStringLiteral("cannot read icon: %1").arg(reader.errorString());
    else
        result.image = result.image.convertToFormat(QImage::Format_ARGB32);
    return result;
}

QImage OnWhite(const QImage& icon) {
    QImage canvas(icon.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, icon);
    return canvas;
}
