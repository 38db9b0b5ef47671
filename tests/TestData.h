#pragma once
// Small pictures kept in tests/data, and colour comparisons loose enough for lossy codecs.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QtGlobal>

inline QByteArray TestDataFile(const QString& name) {
    QFile file(QStringLiteral(MORVANE_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}

inline bool NearColour(QRgb pixel, QColor colour, int tolerance) {
    return qAbs(qRed(pixel) - colour.red()) < tolerance && qAbs(qGreen(pixel) - colour.green()) < tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) < tolerance;
}

// Where two pictures of one size first differ by more than `tolerance` in a colour, or at all in
// transparency (two clear pixels are alike whatever their colours); empty when they do not.
inline QString FirstDifference(const QImage& ours, const QImage& theirs, int tolerance) {
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            const bool bothClear = qAlpha(a) == 0 && qAlpha(b) == 0;
            if (qAlpha(a) == qAlpha(b) && (bothClear || NearColour(a, QColor::fromRgb(b), tolerance + 1)))
                continue;
            return QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16);
        }
    }
    return {};
}
