#pragma once
// Small pictures kept in tests/data, and a colour comparison loose enough for lossy codecs.

#include <QColor>
#include <QFile>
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
