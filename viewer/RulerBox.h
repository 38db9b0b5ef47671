#pragma once
// The ruler above the picture: picture pixels at the current zoom, a tick every 10 and a label
// every 40, following the picture view's scrolling.

#include <QPointer>
#include <QWidget>

class PictureView;

class TRulerBox : public QWidget {
    Q_OBJECT
public:
    explicit TRulerBox(QWidget* parent = nullptr);
    void Follow(PictureView* view);
    QSize sizeHint() const override { return {100, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<PictureView> view_;
};
