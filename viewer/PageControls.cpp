/*
 * Builds one form row of a slider and a spin box over the same range, each driving the other.
 */
#include "viewer/PageControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>

QSpinBox* AddSlider(QFormLayout* form, const QString& label, int minimum, int maximum, int value) {
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal);
    auto* number = new QSpinBox;
    slider->setRange(minimum, maximum);
    number->setRange(minimum, maximum);
    slider->setValue(value);
    number->setValue(value);
    // The two connections form a loop, but setValue emits valueChanged only on a real change, so
    // the echo stops after one step.
    QObject::connect(slider, &QSlider::valueChanged, number, &QSpinBox::setValue);
    QObject::connect(number, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    row->addWidget(slider, 1);
    row->addWidget(number);
    form->addRow(label, row);
    // The spin box takes typed values, and its valueChanged also reports slider moves.
    return number;
}
