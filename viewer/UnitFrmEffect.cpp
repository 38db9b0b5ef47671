/*
 * Builds the effect dialog's pages on PreviewDialog the same way as the colour dialog: NewPage,
 * controls through Watched, and AddPage with a lambda that reads those controls when it runs.
 * Settings that depend on the picture's size are turned into pixels inside the lambdas, from the
 * picture each call receives. The rotate page alone passes a second lambda that maps a size to the
 * turned size, and its filter ignores the mask.
 */
#include "viewer/UnitFrmEffect.h"

#include "editing/Effects.h"
#include "editing/PictureOps.h"
#include "viewer/PageControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QSpinBox>

TFrmEffect::TFrmEffect(const QImage& picture, const QImage& mask, bool lockPreview, QWidget* parent)
    : PreviewDialog(picture, mask, lockPreview, parent) {
    setWindowTitle(QStringLiteral("特效"));
    QFormLayout* form = nullptr;

    // User filter: a 3 x 3 kernel, starting as the one that changes nothing.
    QWidget* user = NewPage(form);
    auto* grid = new QGridLayout;
    QList<QSpinBox*> cells;
    // Cell i sits at row i / 3 and column i % 3, so i == 4 is the centre; with the divisor at 1
    // and the bias at 0 the kernel starts as the identity.
    for (int i = 0; i < 9; ++i) {
        auto* cell = Watched(new QSpinBox);
        cell->setRange(-99, 99);
        cell->setValue(i == 4 ? 1 : 0);
        grid->addWidget(cell, i / 3, i % 3);
        cells << cell;
    }
    form->addRow(QStringLiteral("矩阵"), grid);
    auto* divisor = Watched(new QSpinBox);
    // setRange clamps the spin box's starting 0 up to 1, so the divisor is never zero.
    divisor->setRange(1, 999);
    form->addRow(QStringLiteral("除数"), divisor);
    auto* bias = Watched(new QSpinBox);
    bias->setRange(-255, 255);
    form->addRow(QStringLiteral("偏移"), bias);
    AddPage(QStringLiteral("自定义滤镜"), user, [cells, divisor, bias](const QImage& p, const QImage& m) {
        // Read in the same order the cells were made, row by row.
        QList<int> kernel;
        for (QSpinBox* cell : cells)
            kernel << cell->value();
        return UserFilter(p, kernel, divisor->value(), bias->value(), m);
    });

    QWidget* bump = NewPage(form);
    QSpinBox* azimuth = Watched(AddSlider(form, QStringLiteral("光源方向"), 0, 360, 135));
    QSpinBox* elevation = Watched(AddSlider(form, QStringLiteral("光源高度"), 1, 90, 45));
    QSpinBox* depth = Watched(AddSlider(form, QStringLiteral("深度"), 1, 255, 60));
    AddPage(QStringLiteral("凹凸贴图"), bump, [azimuth, elevation, depth](const QImage& p, const QImage& m) {
        return BumpMap(p, azimuth->value(), elevation->value(), depth->value(), m);
    });

    // Lens and wave settings are shares of the picture, so the preview shows what the result gets.
    QWidget* lens = NewPage(form);
    QSpinBox* lx = Watched(AddSlider(form, QStringLiteral("中心 X (%)"), 0, 100, 50));
    QSpinBox* ly = Watched(AddSlider(form, QStringLiteral("中心 Y (%)"), 0, 100, 50));
    QSpinBox* radius = Watched(AddSlider(form, QStringLiteral("半径 (%)"), 1, 100, 40));
    QSpinBox* refraction = Watched(AddSlider(form, QStringLiteral("折射 (%)"), 100, 500, 200));
    AddPage(QStringLiteral("透镜"), lens, [lx, ly, radius, refraction](const QImage& p, const QImage& m) {
        const QPointF centre(p.width() * lx->value() / 100.0, p.height() * ly->value() / 100.0);
        // The radius is a share of half the shorter side: 640 x 480 at 40 % gives 480 * 40 / 200 =
        // 96 pixels, and refraction 200 % becomes 2.0.
        return Lens(p, centre, qMin(p.width(), p.height()) * radius->value() / 200.0,
                    refraction->value() / 100.0, m);
    });

    QWidget* wave = NewPage(form);
    QSpinBox* amplitude = Watched(AddSlider(form, QStringLiteral("振幅 (‰)"), 0, 100, 10));
    QSpinBox* wavelength = Watched(AddSlider(form, QStringLiteral("波长 (%)"), 1, 100, 10));
    QSpinBox* phase = Watched(AddSlider(form, QStringLiteral("相位"), 0, 360, 0));
    AddPage(QStringLiteral("波浪"), wave, [amplitude, wavelength, phase](const QImage& p, const QImage& m) {
        // Integer arithmetic on the longer side: with side 1000, amplitude 10 ‰ gives 10 pixels
        // and wavelength 10 % gives 100; qMax keeps the wavelength at 1 or more, since side 5 at
        // 10 % would give 0.
        const int side = qMax(p.width(), p.height());
        return Wave(p, side * amplitude->value() / 1000, qMax(1, side * wavelength->value() / 100),
                    phase->value(), m);
    });

    QWidget* morph = NewPage(form);
    auto* op = Watched(new QComboBox);
    op->addItems({QStringLiteral("腐蚀"), QStringLiteral("膨胀"), QStringLiteral("开运算"),
                  QStringLiteral("闭运算"), QStringLiteral("中值")});
    form->addRow(QStringLiteral("滤镜"), op);
    QSpinBox* size = Watched(AddSlider(form, QStringLiteral("窗口大小"), 1, 15, 3));
    size->setSingleStep(2);
    AddPage(QStringLiteral("形态滤镜"), morph, [op, size](const QImage& p, const QImage& m) {
        // The single step of 2 keeps the size odd from 3 to 15, and | 1 turns a typed even size
        // odd, so 4 becomes 5; the combo's index is cast to MorphOp, so the item order must follow
        // that enum.
        return Morph(p, MorphOp(op->currentIndex()), size->value() | 1, m);
    });

    // The turn acts on the whole picture: its canvas grows, which a selection cannot hold.
    QWidget* rotate = NewPage(form);
    QSpinBox* angle = Watched(AddSlider(form, QStringLiteral("角度"), 0, 360, 0));
    AddPage(
        QStringLiteral("旋转"), rotate,
        [angle](const QImage& p, const QImage&) { return RotatePicture(p, angle->value()); },
        [angle](QSize p) { return RotatedSize(p, angle->value()); });
    SettingsChanged();
}
