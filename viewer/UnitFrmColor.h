#pragma once
// The colour dialog of the viewer's "颜色调整" command: Contrast (with brightness), HSV, HSL, RGB,
// equalisation, FFT, gamma correction and sharpen pages over the preview frame.

#include "viewer/PreviewDialog.h"

class TFrmColor : public PreviewDialog {
    Q_OBJECT
public:
    TFrmColor(const QImage& picture, const QImage& mask, bool lockPreview, QWidget* parent = nullptr);
};
