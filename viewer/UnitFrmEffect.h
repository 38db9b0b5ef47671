#pragma once
// The effect dialog of the viewer's "特效" command: user filter, bump map, lens, wave, morphology
// filters and rotate pages over the preview frame.

#include "viewer/PreviewDialog.h"

class TFrmEffect : public PreviewDialog {
    Q_OBJECT
public:
    TFrmEffect(const QImage& picture, const QImage& mask, bool lockPreview, QWidget* parent = nullptr);
};
