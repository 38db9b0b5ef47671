#pragma once
// The resize dialog: the picture as handed over (also the navigator of the result), the result
// view, the size fields that keep the proportions, the filter, preview, reset, OK and cancel.
// Each preview resamples what the result view shows; reset starts again from the picture.

#include "viewer/ResizeFields.h"

#include <QDialog>
#include <QImage>

class PictureView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class TFrmResize : public QDialog {
    Q_OBJECT
public:
    explicit TFrmResize(const QImage& picture, QWidget* parent = nullptr);

    // The result view's picture: what OK hands back.
    QImage Result() const;

    // False when the size asked for was refused.
    bool ApplyResize();
    void ResetBtnClick();
    void PeviewButtonClick() { ApplyResize(); }
    void Button1Click();

    PictureView *ImageEnView1, *ImageEnView2;
    QSpinBox *Edit1, *Edit2;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox1;
    QPushButton *Button1, *Button2, *PeviewButton, *ResetBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void ShowZoomHint();

    QImage picture_;
    ResizeFields fields_;
    bool activated_ = false;
};
