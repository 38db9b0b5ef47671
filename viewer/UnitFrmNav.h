#pragma once
// The navigator: the whole picture of the viewer with a rectangle of the part the viewer shows;
// dragging the rectangle scrolls the viewer. Closing only hides it.

#include <QWidget>

class PictureView;

class TFrmNav : public QWidget {
    Q_OBJECT
public:
    explicit TFrmNav(QWidget* owner);
    void AttachTo(PictureView* viewer);

    PictureView* Navigator;
};
