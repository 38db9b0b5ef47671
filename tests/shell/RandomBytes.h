#pragma once
// Repeatable noise for cipher tests: every byte value, no structure.

#include <QByteArray>
#include <QRandomGenerator>

inline QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}
