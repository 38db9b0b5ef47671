#pragma once
// A filter in the frequency domain: each channel's spectrum weighted by a Gaussian about the zero
// frequency, through FFTW.

#include <QImage>

enum class FftPass { LowPass, HighPass };

// `cutoff` is the Gaussian's width as a share (0 ... 1] of the highest frequency. Low pass keeps
// the slow changes (a blur); high pass keeps the fine detail and the mean brightness. Acts on the
// selection (see Selection.h).
QImage FftFilter(const QImage& picture, FftPass pass, double cutoff, const QImage& mask = QImage());
