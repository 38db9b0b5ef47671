/*
 * Filters each colour channel of the picture in the frequency domain. Each of red, green and blue
 * is copied into a float plane and taken through a forward real-to-complex 2-D FFT. Its spectrum
 * is then weighted by a Gaussian gain, transformed back and rounded into the matching byte of the
 * output. One pair of FFTW plans serves all three channels through the same two buffers. Plans are
 * made and destroyed under a lock, and the result is merged with the selection mask.
 */
#include "editing/FftFilter.h"

#include "editing/Rgb32.h"
#include "editing/Selection.h"

#include <fftw3.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {
// FFTW's planner is not thread-safe; executing a plan is.
std::mutex plannerLock;

struct FftwDeleter {
    void operator()(void* p) const { fftwf_free(p); }
};
template <class T> using FftwBuffer = std::unique_ptr<T[], FftwDeleter>;
} // namespace

QImage FftFilter(const QImage& picture, FftPass pass, double cutoff, const QImage& mask) {
    const QImage src = Rgb32(picture);
    // A real-to-complex transform stores only the non-negative frequencies along a row, w / 2 + 1
    // of them: w = 5 gives 3, w = 6 gives 4.
    const int w = src.width(), h = src.height(), half = w / 2 + 1;
    if (w == 0 || h == 0) return src;
    // fftwf_malloc gives the alignment FFTW works best with; the deleter frees both buffers on
    // every return.
    FftwBuffer<float> plane(static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(w) * size_t(h))));
    FftwBuffer<fftwf_complex> spectrum(
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(half) * size_t(h))));
    QImage out(src.size(), QImage::Format_RGB32);
    if (!plane || !spectrum || out.isNull()) return QImage();
    fftwf_plan forward, backward;
    {
        std::lock_guard lock(plannerLock);
        // FFTW_ESTIMATE plans without writing into the arrays, so making the plans here does not
        // disturb the buffers.
        forward = fftwf_plan_dft_r2c_2d(h, w, plane.get(), spectrum.get(), FFTW_ESTIMATE);
        backward = fftwf_plan_dft_c2r_2d(h, w, spectrum.get(), plane.get(), FFTW_ESTIMATE);
    }
    // cutoff 0.2 gives sigma 0.1 cycles per pixel; out-of-range values are clamped to 0.001 ... 1
    // first.
    const double sigma = qBound(1e-3, cutoff, 1.0) * 0.5; // in cycles per pixel; 0.5 is the highest
    // A forward and a backward FFTW pass multiply by w h; this factor undoes that and is folded
    // into each gain.
    const float scale = 1.0f / float(w) / float(h);
    // Opaque black, so that each channel can be ORed into its own byte.
    out.fill(0xff000000);
    for (int channel = 0; channel < 3; ++channel) {
        // 16, 8, 0: red, green, blue.
        const int shift = 16 - 8 * channel;
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * size_t(w) + size_t(x)] = float((row[x] >> shift) & 0xff);
        }
        fftwf_execute(forward);
        for (int v = 0; v < h; ++v) {
            // Rows past h / 2 hold negative frequencies: with h = 4, v = 0, 1, 2, 3 give 0, 0.25,
            // 0.5 and -0.25.
            const double fv = double(v <= h / 2 ? v : v - h) / h;
            for (int u = 0; u < half; ++u) {
                const double fu = double(u) / w;
                // At a radius of one sigma from the zero frequency, the low-pass gain is
                // exp(-0.5), about 0.61.
                const double low = std::exp(-(fu * fu + fv * fv) / (2 * sigma * sigma));
                // High pass keeps the zero frequency, so the picture keeps its mean brightness.
                const double gain = pass == FftPass::LowPass ? low : (u == 0 && v == 0 ? 1.0 : 1.0 - low);
                fftwf_complex& c = spectrum[size_t(v) * size_t(half) + size_t(u)];
                c[0] *= float(gain) * scale;
                c[1] *= float(gain) * scale;
            }
        }
        // The complex-to-real pass overwrites the spectrum, which is harmless because the next
        // channel's forward pass refills it.
        fftwf_execute(backward);
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const long v = std::lround(plane[size_t(y) * size_t(w) + size_t(x)]);
                // Filtering can overshoot, so values are clamped to 0 ... 255 before they are ORed
                // in.
                row[x] |= QRgb(qBound(0L, v, 255L)) << shift;
            }
        }
    }
    {
        // Destroying plans takes the same lock as the planner.
        std::lock_guard lock(plannerLock);
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(backward);
    }
    return MergeSelected(src, std::move(out), mask);
}
