/*
 * Shows a modal percentage dialog; Ask seeds it with the current zoom and returns the typed value
 * only on OK.
 */
#include "viewer/UnitFrmScale.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TFrmScale::TFrmScale(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("缩放"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("比例"), this));
    Edit1 = new QDoubleSpinBox(this);
    // 0 ... 100000 with two decimals, so Ask can return 0 or a fraction.
    Edit1->setRange(0, 100000);
    Edit1->setDecimals(2);
    Edit1->setValue(100);
    layout->addWidget(Edit1, 1);
    layout->addWidget(new QLabel(QStringLiteral("%"), this));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(357, 57);
}

std::optional<double> TFrmScale::Ask(QWidget* parent, int zoomPct) {
    TFrmScale dialog(parent);
    dialog.Edit1->setValue(zoomPct);
    // Selected so typing replaces the seeded zoom.
    dialog.Edit1->selectAll();
    // Anything but Accepted gives std::nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Edit1->value();
}
