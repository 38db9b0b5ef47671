/*
 * Builds the colour dialog's pages on top of PreviewDialog. For each page, NewPage makes the page
 * and its form, every control added to that form passes through Watched, and AddPage registers the
 * page with a lambda that takes the picture and mask and returns one adjustment from the editing
 * library. The lambdas hold the control pointers, not their values, so each run reads the settings
 * as they stand at that moment.
 */
#include "viewer/UnitFrmColor.h"

#include "editing/ColorAdjust.h"
#include "editing/FftFilter.h"
#include "viewer/PageControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

TFrmColor::TFrmColor(const QImage& picture, const QImage& mask, bool lockPreview, QWidget* parent)
    : PreviewDialog(picture, mask, lockPreview, parent) {
    setWindowTitle(QStringLiteral("颜色调整"));
    // Set by each NewPage call below to the new page's form, so every AddSlider or addRow goes to
    // the page made last.
    QFormLayout* form = nullptr;

    QWidget* contrast = NewPage(form);
    QSpinBox* c = Watched(AddSlider(form, QStringLiteral("对比度"), -100, 100, 0));
    QSpinBox* b = Watched(AddSlider(form, QStringLiteral("亮度"), -100, 100, 0));
    AddPage(QStringLiteral("对比度"), contrast, [c, b](const QImage& p, const QImage& m) {
        return AdjustContrastBrightness(p, c->value(), b->value(), m);
    });

    QWidget* hsv = NewPage(form);
    QSpinBox* h1 = Watched(AddSlider(form, QStringLiteral("色调"), -180, 180, 0));
    QSpinBox* s1 = Watched(AddSlider(form, QStringLiteral("饱和度"), -100, 100, 0));
    QSpinBox* v1 = Watched(AddSlider(form, QStringLiteral("明度"), -100, 100, 0));
    AddPage(QStringLiteral("HSV"), hsv, [h1, s1, v1](const QImage& p, const QImage& m) {
        return AdjustHsv(p, h1->value(), s1->value(), v1->value(), m);
    });

    QWidget* hsl = NewPage(form);
    QSpinBox* h2 = Watched(AddSlider(form, QStringLiteral("色调"), -180, 180, 0));
    QSpinBox* s2 = Watched(AddSlider(form, QStringLiteral("饱和度"), -100, 100, 0));
    QSpinBox* l2 = Watched(AddSlider(form, QStringLiteral("亮度"), -100, 100, 0));
    AddPage(QStringLiteral("HSL"), hsl, [h2, s2, l2](const QImage& p, const QImage& m) {
        return AdjustHsl(p, h2->value(), s2->value(), l2->value(), m);
    });

    QWidget* rgb = NewPage(form);
    QSpinBox* r = Watched(AddSlider(form, QStringLiteral("红"), -255, 255, 0));
    QSpinBox* g = Watched(AddSlider(form, QStringLiteral("绿"), -255, 255, 0));
    QSpinBox* bl = Watched(AddSlider(form, QStringLiteral("蓝"), -255, 255, 0));
    AddPage(QStringLiteral("RGB"), rgb, [r, g, bl](const QImage& p, const QImage& m) {
        return AdjustRgb(p, r->value(), g->value(), bl->value(), m);
    });

    QWidget* equalize = NewPage(form);
    // Equalisation has no settings: its page holds only this label, and its lambda reads no
    // control.
    form->addRow(new QLabel(QStringLiteral("按所选区域的直方图均衡每个颜色通道。")));
    AddPage(QStringLiteral("均衡化"), equalize,
            [](const QImage& p, const QImage& m) { return Equalize(p, m); });

    QWidget* fft = NewPage(form);
    auto* pass = Watched(new QComboBox);
    pass->addItems({QStringLiteral("低通 (柔化)"), QStringLiteral("高通 (细节)")});
    form->addRow(QStringLiteral("滤波"), pass);
    QSpinBox* cutoff = Watched(AddSlider(form, QStringLiteral("截止频率 (%)"), 1, 100, 20));
    AddPage(QStringLiteral("FFT"), fft, [pass, cutoff](const QImage& p, const QImage& m) {
        // Index 0, the first item, is the low-pass filter and any other index the high-pass one;
        // the cutoff is passed as a fraction, so the default 20 becomes 0.2.
        return FftFilter(p, pass->currentIndex() == 0 ? FftPass::LowPass : FftPass::HighPass,
                         cutoff->value() / 100.0, m);
    });

    QWidget* gamma = NewPage(form);
    // The percentage is passed as a factor: 10 ... 500 becomes 0.1 ... 5.0, and the default 100
    // gives 1.0.
    QSpinBox* gv = Watched(AddSlider(form, QStringLiteral("伽马 (%)"), 10, 500, 100));
    AddPage(QStringLiteral("伽马校正"), gamma,
            [gv](const QImage& p, const QImage& m) { return GammaCorrect(p, gv->value() / 100.0, m); });

    QWidget* sharpen = NewPage(form);
    QSpinBox* amount = Watched(AddSlider(form, QStringLiteral("强度"), 0, 500, 100));
    AddPage(QStringLiteral("锐化"), sharpen,
            [amount](const QImage& p, const QImage& m) { return Sharpen(p, amount->value(), m); });
    SettingsChanged();
}
