#pragma once
// A colour picker: a field of saturation (left to right) and value (bottom to top) for the hue
// chosen on the bar at its right. Black at first.

#include <QColor>
#include <QImage>
#include <QWidget>

class HsvBox : public QWidget {
    Q_OBJECT
public:
    explicit HsvBox(QWidget* parent = nullptr);

    QColor Color() const { return QColor::fromHsv(hue_, saturation_, value_); }
    void SetColor(const QColor& colour);

signals:
    void ColorChanged(const QColor& colour);
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect field() const;
    QRect hueBar() const;
    void pick(QPoint at);
    void paintField();

    int hue_ = 0, saturation_ = 0, value_ = 0;
    bool onBar_ = false; // the press that started the drag was on the hue bar
    QImage fieldImage_;
};
