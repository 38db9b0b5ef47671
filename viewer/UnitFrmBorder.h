#pragma once
// The border dialog: the border's width (1 ... 100) and colour. The viewer keeps one and shows it
// again, so it opens with the width and colour chosen last. A double-click on a colour confirms.

#include <QColor>
#include <QDialog>

class HsvBox;
class QPushButton;
class QSpinBox;

class TFrmBorder : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBorder(QWidget* parent = nullptr);

    int BorderWidth() const;
    QColor Colour() const;

    QSpinBox* Edit1;
    QPushButton *BtnOK, *BtnCancel;
    HsvBox* HSVBox1;
};
