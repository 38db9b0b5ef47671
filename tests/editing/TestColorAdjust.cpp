// The colour dialog's operations on small pictures with expected pixels written here.

#include "editing/ColorAdjust.h"
#include "editing/FftFilter.h"

#include <QtTest>

#include <functional>

namespace {
using Adjust = std::function<QImage(const QImage&)>;

// Builds a one-pixel-high RGB32 image from the colours listed, left to right.
QImage Row(std::initializer_list<QRgb> pixels) {
    QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (QRgb p : pixels)
        image.setPixel(x++, 0, p);
    return image;
}

// Red rises by 15 per column (up to 225) and green by 20 per row (up to 220), while blue mixes
// both, so neighbouring pixels differ and an unwanted change shows up.
QImage Pattern() {
    QImage image(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 15, y * 20, (x * y * 7) % 256));
    return image;
}

// Black where x + y is even and white where it is odd: (0, 0) is black and (1, 0) is white.
QImage Checker(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// Allows each colour channel to differ by up to by, 1 by default for rounding; alpha is not
// compared.
bool Near(QRgb a, QRgb b, int by = 1) {
    return qAbs(qRed(a) - qRed(b)) <= by && qAbs(qGreen(a) - qGreen(b)) <= by && qAbs(qBlue(a) - qBlue(b)) <= by;
}
} // namespace

// Registers the std::function type so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Adjust)

class TestColorAdjust : public QObject {
    Q_OBJECT
private slots:
    void neutralSettingsChangeNothing_data();
    void neutralSettingsChangeNothing();
    void knownPixels_data();
    void knownPixels();
    void onlyTheSelectionChanges();
    void fftLowPassBlursHighPassKeepsTheMean();
};

void TestColorAdjust::neutralSettingsChangeNothing_data() {
    // Each operation at its neutral setting must return an image equal to its input.
    QTest::addColumn<Adjust>("adjust");
    QTest::newRow("contrast") << Adjust([](const QImage& p) { return AdjustContrastBrightness(p, 0, 0); });
    QTest::newRow("HSV") << Adjust([](const QImage& p) { return AdjustHsv(p, 0, 0, 0); });
    QTest::newRow("HSL") << Adjust([](const QImage& p) { return AdjustHsl(p, 0, 0, 0); });
    QTest::newRow("RGB") << Adjust([](const QImage& p) { return AdjustRgb(p, 0, 0, 0); });
    QTest::newRow("gamma") << Adjust([](const QImage& p) { return GammaCorrect(p, 1.0); });
    QTest::newRow("sharpen") << Adjust([](const QImage& p) { return Sharpen(p, 0); });
}

void TestColorAdjust::neutralSettingsChangeNothing() {
    QFETCH(Adjust, adjust);
    QCOMPARE(adjust(Pattern()), Pattern());
}

void TestColorAdjust::knownPixels_data() {
    QTest::addColumn<Adjust>("adjust");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage>("expected");
    const QRgb red = qRgb(255, 0, 0);
    // Brightness 100 takes every channel to 255, even one that starts at 0.
    QTest::newRow("brightness clips") << Adjust([](const QImage& p) { return AdjustContrastBrightness(p, 0, 100); })
                                      << Row({qRgb(100, 0, 200)}) << Row({qRgb(255, 255, 255)});
    QTest::newRow("no contrast is mid-grey")
        << Adjust([](const QImage& p) { return AdjustContrastBrightness(p, -100, 0); }) << Row({qRgb(10, 90, 250)})
        << Row({qRgb(128, 128, 128)});
    // Turning the hue by 120 degrees takes pure red to pure green.
    QTest::newRow("hue turned a third") << Adjust([](const QImage& p) { return AdjustHsv(p, 120, 0, 0); })
                                        << Row({red}) << Row({qRgb(0, 255, 0)});
    QTest::newRow("no value is black") << Adjust([](const QImage& p) { return AdjustHsv(p, 0, 0, -100); })
                                       << Row({red}) << Row({qRgb(0, 0, 0)});
    // Without saturation, HSV keeps red's full value and gives white, while HSL keeps its
    // lightness and gives mid-grey.
    QTest::newRow("HSV without saturation") << Adjust([](const QImage& p) { return AdjustHsv(p, 0, -100, 0); })
                                            << Row({red}) << Row({qRgb(255, 255, 255)});
    QTest::newRow("HSL without saturation") << Adjust([](const QImage& p) { return AdjustHsl(p, 0, -100, 0); })
                                            << Row({red}) << Row({qRgb(128, 128, 128)});
    QTest::newRow("full lightness") << Adjust([](const QImage& p) { return AdjustHsl(p, 0, 0, 100); }) << Row({red})
                                    << Row({qRgb(255, 255, 255)});
    // Each channel is clipped to 0..255: 5 - 10 gives 0 and 100 + 300 gives 255.
    QTest::newRow("RGB shifts clip") << Adjust([](const QImage& p) { return AdjustRgb(p, 10, -10, 300); })
                                     << Row({qRgb(100, 5, 100)}) << Row({qRgb(110, 0, 255)});
    // Gamma 2 maps 64 to 255 * sqrt(64 / 255), about 127.7, within 1 of 128; 0 and 255 stay.
    QTest::newRow("gamma 2") << Adjust([](const QImage& p) { return GammaCorrect(p, 2.0); })
                             << Row({qRgb(64, 0, 255)}) << Row({qRgb(128, 0, 255)});
    // Levels 50, 50, 100, 200: the darkest stays black, the rest spread by their share.
    QTest::newRow("equalisation") << Adjust([](const QImage& p) { return Equalize(p); })
                                  << Row({qRgb(50, 50, 50), qRgb(50, 50, 50), qRgb(100, 100, 100),
                                          qRgb(200, 200, 200)})
                                  << Row({qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 255)});
    // Next to the step the darker pixel drops by 20 and the brighter one rises by 20; the end
    // pixels, whose neighbours match them, stay.
    QTest::newRow("sharpen a step") << Adjust([](const QImage& p) { return Sharpen(p, 100); })
                                    << Row({qRgb(90, 90, 90), qRgb(90, 90, 90), qRgb(150, 150, 150),
                                            qRgb(150, 150, 150)})
                                    << Row({qRgb(90, 90, 90), qRgb(70, 70, 70), qRgb(170, 170, 170),
                                            qRgb(150, 150, 150)});
}

// Compares every pixel of the single row within Near's tolerance of 1; a failure prints the
// pixel's index and its value in hex.
void TestColorAdjust::knownPixels() {
    QFETCH(Adjust, adjust);
    QFETCH(QImage, picture);
    QFETCH(QImage, expected);
    const QImage out = adjust(picture);
    QCOMPARE(out.size(), expected.size());
    for (int x = 0; x < out.width(); ++x)
        QVERIFY2(Near(out.pixel(x, 0), expected.pixel(x, 0)),
                 qPrintable(QStringLiteral("pixel %1: %2").arg(x).arg(out.pixel(x, 0), 8, 16)));
}

void TestColorAdjust::onlyTheSelectionChanges() {
    // The mask selects one pixel: row 3, column 4, which is pixel (4, 3).
    QImage mask(Pattern().size(), QImage::Format_Grayscale8);
    mask.fill(0);
    mask.scanLine(3)[4] = 255;
    // Only the selected pixel matches the unmasked adjustment; its neighbour and the corner keep
    // their original colour.
    const QImage out = AdjustRgb(Pattern(), 40, 40, 40, mask);
    QCOMPARE(out.pixel(4, 3), AdjustRgb(Pattern(), 40, 40, 40).pixel(4, 3));
    QCOMPARE(out.pixel(5, 3), Pattern().pixel(5, 3));
    QCOMPARE(out.pixel(0, 0), Pattern().pixel(0, 0));
}

void TestColorAdjust::fftLowPassBlursHighPassKeepsTheMean() {
    // The checker is all highest frequency: a narrow low pass leaves its mean.
    const QImage blurred = FftFilter(Checker(16), FftPass::LowPass, 0.2);
    // The filter keeps the picture's size.
    QCOMPARE(blurred.size(), QSize(16, 16));
    for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(7, 9)})
        QVERIFY2(Near(blurred.pixel(p), qRgb(128, 128, 128), 3), qPrintable(QString::number(blurred.pixel(p), 16)));
    // A flat picture has nothing but its mean, which the high pass keeps.
    QImage flat(10, 6, QImage::Format_RGB32);
    flat.fill(qRgb(90, 150, 30));
    const QImage high = FftFilter(flat, FftPass::HighPass, 0.3);
    // The flat picture keeps its colour within 1.
    QVERIFY(Near(high.pixel(3, 3), qRgb(90, 150, 30)));
    // The high pass keeps the checker's detail.
    QVERIFY(Near(FftFilter(Checker(16), FftPass::HighPass, 0.05).pixel(1, 0), qRgb(255, 255, 255), 20));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestColorAdjust)
#include "TestColorAdjust.moc"
