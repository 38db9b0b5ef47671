#pragma once
// The custom-zoom dialog: a percentage, OK and cancel.

#include <QDialog>

#include <optional>

class QDoubleSpinBox;

class TFrmScale : public QDialog {
    Q_OBJECT
public:
    explicit TFrmScale(QWidget* parent = nullptr);
    // The value confirmed with OK; nothing when cancelled.
    static std::optional<double> Ask(QWidget* parent, int zoomPct);

    QDoubleSpinBox* Edit1;
};
