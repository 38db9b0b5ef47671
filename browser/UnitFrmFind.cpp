/*
 * Builds the find dialog: a button row on top, then a grid holding a title box, five remark boxes
 * and two date ranges, each range a tick box above its from and to boxes. The grid uses row 0 for
 * the title, rows 1 to 5 for the remarks, rows 6 and 7 for the added range and rows 8 and 9 for
 * the modified range. Fields copies every widget into a FindFields value: the remarks go to texts
 * 0 to 4 and the title to texts 5. OK accepts and Cancel rejects. Reset empties the texts and
 * unticks both ranges but leaves the dates.
 */
#include "browser/UnitFrmFind.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QDateEdit* dateBox(QWidget* parent) {
    auto* box = new QDateEdit(QDate::currentDate(), parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd")); // as the list shows its times
    return box;
}

// A tick box with its from and to boxes below it.
void addRange(QGridLayout* grid, int row, QCheckBox* tick, QDateEdit* from, QDateEdit* to) {
    // The tick box spans all four columns, so its from and to boxes line up on the row below.
    grid->addWidget(tick, row, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("从")), row + 1, 0);
    grid->addWidget(from, row + 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("到")), row + 1, 2);
    grid->addWidget(to, row + 1, 3);
}
} // namespace

TFrmFind::TFrmFind(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("查找"));
    setFixedSize(313, 358);
    FormCreate();
}

void TFrmFind::FormCreate() {
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    BtnReset = new QPushButton(QStringLiteral("重置"), this);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    // As the default button, OK is pressed when Enter is typed in any of the line edits.
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(BtnReset);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    auto* grid = new QGridLayout;
    T6 = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("标题")), 0, 0);
    grid->addWidget(T6, 0, 1, 1, 3);
    // Remark i goes on grid row i+1 under the label for i+1; for example, i = 0 puts "备注1" on row
    // 1, directly below the title.
    for (int i = 0; i < 5; ++i) {
        T[size_t(i)] = new QLineEdit(this);
        grid->addWidget(new QLabel(QStringLiteral("备注%1").arg(i + 1)), i + 1, 0);
        grid->addWidget(T[size_t(i)], i + 1, 1, 1, 3);
    }
    // The date boxes start on today's date; the ranges start switched off.
    C1 = new QCheckBox(QStringLiteral("加入的日期范围"), this);
    D1 = dateBox(this);
    D2 = dateBox(this);
    // The added range takes rows 6 and 7, just below the fifth remark on row 5.
    addRange(grid, 6, C1, D1, D2);
    C2 = new QCheckBox(QStringLiteral("修改的日期范围"), this);
    DD1 = dateBox(this);
    DD2 = dateBox(this);
    addRange(grid, 8, C2, DD1, DD2);
    layout->addLayout(grid);
    layout->addStretch();

    T6->setFocus(); // the title is typed straight away; Enter there presses OK
    connect(BtnReset, &QPushButton::clicked, this, &TFrmFind::BtnResetClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

FindFields TFrmFind::Fields() const {
    FindFields fields;
    // T holds the five remark boxes, so they fill texts 0 to 4, and the title goes into the last
    // slot.
    for (size_t i = 0; i < T.size(); ++i)
        fields.texts[i] = T[i]->text();
    fields.texts[5] = T6->text();
    fields.addedRange = C1->isChecked();
    fields.addedFrom = D1->date();
    // The dates are copied even when the range is unticked; addedRange tells the caller whether to
    // use them.
    fields.addedTo = D2->date();
    fields.modifiedRange = C2->isChecked();
    fields.modifiedFrom = DD1->date();
    fields.modifiedTo = DD2->date();
    return fields;
}

void TFrmFind::BtnResetClick() {
    for (QLineEdit* edit : T)
        edit->clear();
    T6->clear();
    // The date boxes are not reset, so they keep whatever was last chosen.
    C1->setChecked(false);
    C2->setChecked(false);
}
