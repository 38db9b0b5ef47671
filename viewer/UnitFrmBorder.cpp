#include "viewer/UnitFrmBorder.h"

#include "viewer/DialogStrip.h"
#include "viewer/HsvBox.h"
#include "viewer/ResizeFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TFrmBorder::TFrmBorder(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Without a title of its own the window manager would show the program's name.
    setWindowTitle(QStringLiteral("边框"));
    HSVBox1 = new HsvBox(this);
    const DialogStrip strip = LayOutStripOver(this, 41, HSVBox1, QMargins(8, 4, 8, 8));
    BtnOK = strip.ok;
    BtnCancel = strip.cancel;
    strip.settings->addWidget(new QLabel(QStringLiteral("边框宽度"), this));
    Edit1 = new QSpinBox(this);
    Edit1->setRange(1, 100);
    Edit1->setValue(5);
    strip.settings->addWidget(Edit1);
    connect(HSVBox1, &HsvBox::DoubleClicked, this, &QDialog::accept);
    setFixedSize(351, 216);
}

int TFrmBorder::BorderWidth() const {
    // A field left without a number counts as 1.
    return qMax(1, SideNumber(Edit1->text()));
}

QColor TFrmBorder::Colour() const {
    return HSVBox1->Color();
}
