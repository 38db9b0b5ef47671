/*
 * Builds the rotate dialog: a slider and a spin box kept at the same angle, with TickLabels
 * painting degrees under the slider's ticks. Each slider change turns preview_, a copy no larger
 * than 800 pixels a side, and fits the result into the view; Angle reports the slider's value.
 */
#include "viewer/UnitFrmRotate.h"

#include "editing/PictureOps.h"
#include "pictureview/PictureView.h"
#include "viewer/DialogStrip.h"

#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The degrees written under the track bar's ticks.
class TickLabels : public QWidget {
public:
    TickLabels(QSlider* slider, int every, QWidget* parent)
        : QWidget(parent), slider_(slider), every_(every) {
        setFixedHeight(fontMetrics().height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The handle's centre never reaches the ends of the bar.
        const int inset = slider_->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider_) / 2;
        const int span = width() - 2 * inset;
        // With every_ at 90 and the range 0 ... 360, labels go at 0, 90, 180, 270 and 360.
        for (int value = slider_->minimum(); value <= slider_->maximum(); value += every_) {
            // Integer mapping across the span: width 312 with an inset of 10 gives span 292, and
            // 90 lands at 10 + 292 * 90 / 360 = 83.
            const int x =
                inset + span * (value - slider_->minimum()) / (slider_->maximum() - slider_->minimum());
            const QString text = QString::number(value);
            const int w = fontMetrics().horizontalAdvance(text);
            // Centred on x but clamped into the widget, so the 0 and 360 labels stay whole at the
            // ends.
            p.drawText(qBound(0, x - w / 2, width() - w), fontMetrics().ascent(), text);
        }
    }

private:
    QSlider* slider_;
    int every_;
};

// Turning a large picture at every step of the track bar would lag; the preview is fitted anyway.
constexpr int PreviewSide = 800;
} // namespace

TFrmRotate::TFrmRotate(const QImage& picture, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("旋转"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    ImageEnView1 = new PictureView(this);
    const DialogStrip strip = LayOutStripOver(this, 49, ImageEnView1);
    BtnOK = strip.ok;
    BtnCancel = strip.cancel;
    auto* bar = new QWidget(this);
    // As wide as the strip leaves beside the number and the buttons, 312 at the most.
    bar->setMinimumWidth(180);
    bar->setMaximumWidth(312);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    TrackBar1 = new QSlider(Qt::Horizontal, bar);
    TrackBar1->setRange(0, 360);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setPageStep(30);
    TrackBar1->setSingleStep(1);
    barLayout->addWidget(TrackBar1);
    barLayout->addWidget(new TickLabels(TrackBar1, 90, bar));
    strip.settings->addWidget(bar);
    AngleBox = new QSpinBox(this);
    AngleBox->setRange(0, 360);
    AngleBox->setSuffix(QStringLiteral("°"));
    strip.settings->addWidget(AngleBox);
    connect(TrackBar1, &QSlider::valueChanged, AngleBox, &QSpinBox::setValue);
    // Linked both ways without a loop, since setValue with the current value emits no
    // valueChanged.
    connect(AngleBox, &QSpinBox::valueChanged, TrackBar1, &QSlider::setValue);

    // A 4000 x 3000 picture becomes 800 x 600; one within 800 on both sides is used as it is.
    preview_ = picture.width() > PreviewSide || picture.height() > PreviewSide
                   ? picture.scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                   : picture;
    // Unturned until the track bar first moves, fitted once the view has its size.
    ImageEnView1->SetPicture(picture);
    // Typing in the spin box moves the slider, so both ways of setting the angle redraw the
    // preview.
    connect(TrackBar1, &QSlider::valueChanged, this, &TFrmRotate::TrackBar1PropertiesChange);
    setFixedSize(453, 258);
}

void TFrmRotate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport has its real size only once shown, so the view's state takes it before Fit.
    ImageEnView1->State().SetViewSize(ImageEnView1->viewport()->size());
    ImageEnView1->Fit();
}

int TFrmRotate::Angle() const {
    return TrackBar1->value();
}

void TFrmRotate::TrackBar1PropertiesChange() {
    const QImage turned = RotatePicture(preview_, Angle());
    // If turning fails, the preview shown before stays.
    if (turned.isNull()) return;
    ImageEnView1->SetPicture(turned);
    ImageEnView1->Fit();
}
