/*
 * Builds the resize dialog and wires its controls to a ResizeFields object, which writes the width
 * and height boxes through the two setters given to it. Each preview resamples the result view's
 * current picture to the typed size with the chosen filter; reset puts the handed-over picture
 * back and previews once more. ApplyResize and ResetBtnClick share fields_.Updating: while it is
 * set, ApplyResize does nothing and reports success. OK previews and accepts only when the size
 * was not refused.
 */
#include "viewer/UnitFrmResize.h"

#include "browser/CommandScope.h"
#include "pictureview/PictureView.h"
#include "editing/Resample.h"
#include "shell/ShowMsg.h"
#include "viewer/TooLargeRefusal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// A JPEG holds at most 65500 pixels a side.
constexpr int MaxSide = 65500;

// Zero is allowed, and ApplyResize leaves the picture alone while either side is 0.
QSpinBox* SideBox(QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, MaxSide);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return box;
}
} // namespace

TFrmResize::TFrmResize(const QImage& picture, QWidget* parent) : QDialog(parent), picture_(picture) {
    setWindowTitle(QStringLiteral("更改大小"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    // The two views side by side with the buttons at their right; the settings under the views.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("原图"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("结果"), this), 0, 1);
    ImageEnView1 = new PictureView(this);
    ImageEnView2 = new PictureView(this);
    for (PictureView* view : {ImageEnView1, ImageEnView2})
        view->setFixedSize(263, 200);
    grid->addWidget(ImageEnView1, 1, 0);
    grid->addWidget(ImageEnView2, 1, 1);

    auto* buttons = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    PeviewButton = new QPushButton(QStringLiteral("预览"), this);
    for (QPushButton* button : {Button1, Button2, PeviewButton}) {
        button->setFixedWidth(76);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 2);

    auto* sizeGroup = new QGroupBox(QStringLiteral("尺寸"), this);
    auto* sizeGrid = new QGridLayout(sizeGroup);
    sizeGrid->setContentsMargins(6, 2, 6, 4);
    sizeGrid->setVerticalSpacing(2);
    Edit1 = SideBox(sizeGroup);
    Edit2 = SideBox(sizeGroup);
    ResetBtn = new QPushButton(QStringLiteral("重置"), sizeGroup);
    CheckBox1 = new QCheckBox(QStringLiteral("保持比例"), sizeGroup);
    CheckBox1->setChecked(true);
    sizeGrid->addWidget(new QLabel(QStringLiteral("宽"), sizeGroup), 0, 0);
    sizeGrid->addWidget(Edit1, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("高"), sizeGroup), 1, 0);
    sizeGrid->addWidget(Edit2, 1, 1);
    sizeGrid->addWidget(ResetBtn, 0, 2);
    sizeGrid->addWidget(CheckBox1, 1, 2);
    auto* filterGroup = new QGroupBox(QStringLiteral("过滤"), this);
    auto* filterLayout = new QVBoxLayout(filterGroup);
    filterLayout->setContentsMargins(6, 2, 6, 4);
    ComboBox1 = new QComboBox(filterGroup);
    ComboBox1->addItems(ResampleFilterNames());
    filterLayout->addWidget(ComboBox1);
    filterLayout->addStretch();
    grid->addWidget(sizeGroup, 2, 0);
    grid->addWidget(filterGroup, 2, 1);

    // The result view: click to zoom, drag to scroll, white around the picture.
    ImageEnView2->SetMouseMode(PictureView::MouseMode::ZoomScroll);
    ImageEnView2->SetScrollBarsShown(true);
    ImageEnView2->SetBackground(Qt::white);
    ImageEnView2->AttachNavigator(ImageEnView1);
    connect(ImageEnView2, &PictureView::ViewChanged, this, &TFrmResize::ShowZoomHint);

    // setValue emits textChanged when the value changes, so writes made by fields_ come back to it
    // through the connections below.
    fields_.SetWidth = [this](int w) { Edit1->setValue(w); };
    fields_.SetHeight = [this](int h) { Edit2->setValue(h); };
    fields_.OrigW = picture.width();
    fields_.OrigH = picture.height();
    connect(Edit1, &QSpinBox::textChanged, this, [this](const QString& text) { fields_.WidthEdited(text); });
    connect(Edit2, &QSpinBox::textChanged, this, [this](const QString& text) { fields_.HeightEdited(text); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool keep) { fields_.KeepProportion = keep; });
    connect(Button1, &QPushButton::clicked, this, &TFrmResize::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(PeviewButton, &QPushButton::clicked, this, &TFrmResize::PeviewButtonClick);
    connect(ResetBtn, &QPushButton::clicked, this, &TFrmResize::ResetBtnClick);
    // The fields start filled, so OK right away hands back the picture as it was.
    ImageEnView2->SetPicture(picture_);
    fields_.Fill();
    setFixedSize(637, 330);
}

QImage TFrmResize::Result() const {
    return ImageEnView2->State().Picture();
}

void TFrmResize::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first time: coming back from another window keeps the typed size and the preview.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

// Repeats the constructor's start at the first show, and also sets 100 % zoom, the first filter
// and the focus on the width with its text selected, so typing replaces it.
void TFrmResize::FormActivate() {
    ImageEnView2->SetPicture(picture_);
    ImageEnView2->SetZoom(100);
    fields_.Fill();
    ComboBox1->setCurrentIndex(0);
    Edit1->setFocus();
    Edit1->selectAll();
}

void TFrmResize::ShowZoomHint() {
    ImageEnView2->setToolTip(ZoomHint(ImageEnView2->Zoom()));
}

bool TFrmResize::ApplyResize() {
    // A call made while the flag is set returns true without resampling.
    if (fields_.Updating) return true;
    const QSize size(SideNumber(Edit1->text()), SideNumber(Edit2->text()));
    // Only a size with both sides above 0 is checked; a true RefuseTooLarge ends the call with
    // false and nothing changed.
    if (size.width() > 0 && size.height() > 0 && RefuseTooLarge(size)) return false;
    fields_.Updating = true;
    if (size.width() > 0 && size.height() > 0) {
        QImage resized;
        {
            CommandScope scope(this);
            // Resamples the result view's picture, not picture_, so previews build on each other:
            // 2000 x 1000 previewed at 1000 x 500 and then at 500 x 250 is resampled twice. The
            // CommandScope lives only for this call.
            resized = Resample(Result(), size, ResampleFilter(ComboBox1->currentIndex()));
        }
        // A null image stands for a failed resample: the message is shown, the result view keeps
        // its picture and the method still returns true.
        if (resized.isNull())
            ShowMsg(QStringLiteral("内存不足，图片未改变"));
        else
            ImageEnView2->SetPicture(resized);
    }
    fields_.Updating = false;
    return true;
}

void TFrmResize::ResetBtnClick() {
    ImageEnView2->SetPicture(picture_);
    ImageEnView2->SetZoom(100);
    // Updating is raised while the filter and fields are put back, then lowered so the closing
    // ApplyResize runs on the filled sizes against picture_, which the view holds again.
    fields_.Updating = true;
    ComboBox1->setCurrentIndex(0);
    fields_.Fill();
    Edit1->setFocus();
    fields_.Updating = false;
    ApplyResize();
}

void TFrmResize::Button1Click() {
    // A refused size keeps the dialog open.
    if (ApplyResize()) accept();
}
