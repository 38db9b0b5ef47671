// The seven resampling filters against their kernels, written out here once more.

#include "editing/PictureOps.h"
#include "editing/Resample.h"
#include "pixels/RowBands.h"

#include <QtTest>

#include <cmath>

namespace {
double Sinc(double x) {
    // The normalised sinc; at 0 it returns the limit 1 instead of dividing 0 by 0.
    return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
}

// The usual kernels of these names.
double Reference(ResampleFilter f, double x) {
    // Every kernel is symmetric, so only the distance from the centre matters.
    x = std::abs(x);
    switch (f) {
    case ResampleFilter::None:
        // Expected handles None as nearest pixel without calling this.
        return 0;
    case ResampleFilter::Triangle:
        return x < 1 ? 1 - x : 0;
    case ResampleFilter::Hermite:
        return x < 1 ? 2 * x * x * x - 3 * x * x + 1 : 0;
    case ResampleFilter::Bell:
        return x < 0.5 ? 0.75 - x * x : x < 1.5 ? 0.5 * (x - 1.5) * (x - 1.5) : 0;
    case ResampleFilter::BSpline:
        return x < 1 ? 0.5 * x * x * x - x * x + 2.0 / 3 : x < 2 ? (2 - x) * (2 - x) * (2 - x) / 6 : 0;
    case ResampleFilter::Lanczos3:
        return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    case ResampleFilter::Mitchell: // B = C = 1/3
        return x < 1   ? (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6
               : x < 2 ? (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6
                       : 0;
    }
    return 0;
}

// A step edge: 0 on the left half, 255 on the right, a few rows high.
QImage Step(int width) {
    // The edge falls between columns width / 2 - 1 and width / 2; for 12 it lies between 5 and 6.
    QImage image(width, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// Output sample i of the step resampled to `to` samples: centres mapped back, the kernel widened
// when shrinking, taps outside the picture left out and the rest weighed up to one.
double Expected(ResampleFilter f, int from, int to, int i, double support) {
    // When shrinking, the kernel is widened by 1 / scale: 40 to 14 gives scale 0.35 and stretch
    // about 2.86, so Lanczos3 reaches about 8.6 source pixels each way.
    const double scale = double(to) / from, stretch = scale < 1 ? 1 / scale : 1;
    // Pixel centres are matched: for 40 to 14, output 0 has its centre at 0.5 / 0.35 - 0.5 = 0.93
    // in the source.
    const double centre = (i + 0.5) / scale - 0.5;
    // Nearest pixel: for 12 to 31 the last output, i = 30, reads source int(30.5 / 2.58) = 11; the
    // min keeps the index inside the picture.
    if (f == ResampleFilter::None) return std::min(int((i + 0.5) / scale), from - 1) < from / 2 ? 0 : 255;
    double sum = 0, value = 0;
    for (int j = 0; j < from; ++j) {
        if (std::abs(j - centre) > support * stretch) continue;
        const double w = Reference(f, (j - centre) / stretch);
        sum += w;
        value += w * (j < from / 2 ? 0 : 255);
    }
    // Dividing by the sum of the taps kept makes the weights add up to one near the edges; the
    // clamp matters because Lanczos3 and Mitchell have negative lobes that overshoot past 0 and
    // 255.
    return std::clamp(value / sum, 0.0, 255.0);
}

QImage Pattern() {
    // Each channel repeats with a different period, so filters that weigh neighbours differently
    // give different pixels.
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 71) % 256, ((x ^ y) * 13) % 256));
    return image;
}
} // namespace

class TestResample : public QObject {
    Q_OBJECT
private slots:
    void stepEdgeFollowsTheKernel_data();
    void stepEdgeFollowsTheKernel();
    void filtersDiffer();
    void flatStaysFlat();
    void namesInAnyCase();
    void bandsGiveTheSamePixels();
};

void TestResample::stepEdgeFollowsTheKernel_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const QStringList names = ResampleFilterNames();
    for (int f = 0; f < names.size(); ++f) {
        // The index is cast to ResampleFilter, so the names must come in the enumeration's order.
        QTest::addRow("%s up", qPrintable(names[f])) << f << 12 << 31;
        QTest::addRow("%s down", qPrintable(names[f])) << f << 40 << 14;
    }
}

void TestResample::stepEdgeFollowsTheKernel() {
    QFETCH(int, filter);
    QFETCH(int, from);
    QFETCH(int, to);
    const ResampleFilter f = ResampleFilter(filter);
    const QImage out = Resample(Step(from), QSize(to, 3), f);
    QCOMPARE(out.size(), QSize(to, 3));
    for (int i = 0; i < to; ++i) {
        const double expected = Expected(f, from, to, i, FilterSupport(f));
        const int got = qRed(out.pixel(i, 1));
        // One level of tolerance covers rounding the result to 8 bits.
        if (std::abs(got - expected) > 1.0)
            QFAIL(qPrintable(QStringLiteral("sample %1: %2, kernel gives %3").arg(i).arg(got).arg(expected)));
        // All three rows are equal and grey, so row 0's green must match row 1's red.
        QCOMPARE(qGreen(out.pixel(i, 0)), got);
    }
}

void TestResample::filtersDiffer() {
    const QImage picture = Pattern();
    std::vector<QImage> results;
    for (int f = 0; f < ResampleFilterNames().size(); ++f)
        results.push_back(Resample(picture, QSize(53, 17), ResampleFilter(f)));
    for (size_t a = 0; a < results.size(); ++a)
        for (size_t b = a + 1; b < results.size(); ++b)
            QVERIFY2(results[a] != results[b], qPrintable(ResampleFilterNames()[int(a)] + " = " +
                                                           ResampleFilterNames()[int(b)]));
}

void TestResample::flatStaysFlat() {
    QImage flat(31, 9, QImage::Format_RGB32);
    flat.fill(qRgb(200, 17, 254));
    for (int f = 0; f < ResampleFilterNames().size(); ++f) {
        for (QSize size : {QSize(13, 4), QSize(70, 20)}) {
            QImage expected(size, QImage::Format_RGB32);
            expected.fill(qRgb(200, 17, 254));
            // Where every tap has the same colour, weights that add up to one give it back
            // exactly, both when shrinking and when enlarging.
            QCOMPARE(Resample(flat, size, ResampleFilter(f)), expected);
        }
    }
}

void TestResample::namesInAnyCase() {
    // Names are matched without regard to case; a name of no filter gives nullopt.
    QCOMPARE(ResampleFilterByName("lanczos3"), std::optional(ResampleFilter::Lanczos3));
    QCOMPARE(ResampleFilterByName("BSPLINE"), std::optional(ResampleFilter::BSpline));
    QCOMPARE(ResampleFilterByName("None"), std::optional(ResampleFilter::None));
    QCOMPARE(ResampleFilterByName("bicubic"), std::nullopt);
}

// Splitting the rows between threads must not change a pixel.
void TestResample::bandsGiveTheSamePixels() {
    QImage picture(301, 203, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    SetProcessingThreads(1);
    const QImage resampled1 = Resample(picture, QSize(150, 400), ResampleFilter::Lanczos3);
    const QImage rotated1 = RotatePicture(picture, 33);
    SetProcessingThreads(4);
    QCOMPARE(Resample(picture, QSize(150, 400), ResampleFilter::Lanczos3), resampled1);
    QCOMPARE(RotatePicture(picture, 33), rotated1);
    // The thread count goes back to 0 so the next test does not inherit 4.
    SetProcessingThreads(0);
}

QTEST_GUILESS_MAIN(TestResample)
#include "TestResample.moc"
