#pragma once
// The find dialog: six texts and two date ranges. It is made once and only hidden when closed,
// so every field keeps the value of the last search.

#include "browser/FindConditions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TFrmFind : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFind(QWidget* parent = nullptr);

    // The fields as the conditions are built from them.
    FindFields Fields() const;

    QPushButton* BtnReset = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QLineEdit* T6 = nullptr;       // title
    std::array<QLineEdit*, 5> T{}; // T1..T5: remarks 1..5
    QCheckBox* C1 = nullptr;       // added range
    QDateEdit* D1 = nullptr;
    QDateEdit* D2 = nullptr;
    QCheckBox* C2 = nullptr; // modified range
    QDateEdit* DD1 = nullptr;
    QDateEdit* DD2 = nullptr;

public slots:
    // Empties the texts and unticks both ranges; the dates stay.
    void BtnResetClick();

private:
    void FormCreate();
};
