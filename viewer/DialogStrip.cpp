/*
 * Lays out a dialog with a fixed-height strip on top and the body below. The strip holds an empty
 * settings row for the caller, a stretch, and ok and cancel buttons that accept and reject the
 * dialog. The body takes all remaining height within its own margins, and the three strip pieces
 * are returned for the caller to fill or adjust.
 */
#include "viewer/DialogStrip.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DialogStrip LayOutStripOver(QDialog* dialog, int height, QWidget* body, QMargins bodyMargins) {
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(dialog);
    strip->setFixedHeight(height);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 2, 8, 2);
    DialogStrip out{new QHBoxLayout, new QPushButton(QStringLiteral("确定"), strip),
                    new QPushButton(QStringLiteral("取消"), strip)};
    stripLayout->addLayout(out.settings);
    stripLayout->addStretch();
    stripLayout->addWidget(out.ok);
    stripLayout->addWidget(out.cancel);
    out.ok->setDefault(true);
    QObject::connect(out.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(out.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(strip);
    auto* bodyLayout = new QHBoxLayout;
    bodyLayout->setContentsMargins(bodyMargins);
    bodyLayout->addWidget(body);
    // Stretch factor 1 gives the body any extra height, while the strip keeps its fixed height.
    layout->addLayout(bodyLayout, 1);
    return out;
}
