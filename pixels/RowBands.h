#pragma once
// Pixel work split into bands of rows that the caller and the processing threads take in turn; one
// thread means no hand-over at all.

#include "pixels/LargePicture.h"

#include <QImage>

#include <functional>

// Threads the operations use: every core by default.
int ProcessingThreads();
// 0 goes back to every core. The benchmarks compare one thread with all of them.
void SetProcessingThreads(int threads);

// Runs work(first, end) over [0, rows) in contiguous bands, one per thread, and returns when all are
// done.
void ForRowBands(int rows, const std::function<void(int first, int end)>& work);
// The same in bands of about `bandRows` rows that the threads take in turn, for work done many times
// a second: a thread that the machine keeps waiting then holds up one short band, not half the rows.
void ForShortRowBands(int rows, int bandRows, const std::function<void(int first, int end)>& work);

// f applied to every pixel of an RGB32 picture, in row bands; null when there is no memory.
template <class F> QImage MapPixels(const QImage& src, F f) {
    QImage out = NewPicture(src.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    const int width = out.width();
    uchar* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    ForRowBands(out.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < width; ++x)
                row[x] = f(in[x]);
        }
    });
    return out;
}
