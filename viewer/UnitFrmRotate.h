#pragma once
// The rotate dialog: a track bar of 0 ... 360 degrees above a preview that shows the picture as
// handed over turned by the track bar's position (counter-clockwise, white corners).

#include <QDialog>
#include <QImage>

class PictureView;
class QPushButton;
class QSlider;
class QSpinBox;

class TFrmRotate : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRotate(const QImage& picture, QWidget* parent = nullptr);

    // The track bar's position in degrees: what OK hands back.
    int Angle() const;
    void TrackBar1PropertiesChange();

    QSlider* TrackBar1;
    QSpinBox* AngleBox; // the track bar's position as a number, to read and to type
    QPushButton *BtnOK, *BtnCancel;
    PictureView* ImageEnView1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QImage preview_; // the picture, reduced to what the preview can show
};
