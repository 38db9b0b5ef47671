#pragma once
// Controls of the preview pages: a labelled slider with a number box, kept in step.

#include <QString>

class QFormLayout;
class QSpinBox;

// Adds "label [slider][number]" to the form; the number box is the value to read and connect to.
QSpinBox* AddSlider(QFormLayout* form, const QString& label, int minimum, int maximum, int value);
