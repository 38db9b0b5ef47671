/*
 * The destination dialog of copy, copy link and move, with a category tree and three radio
 * buttons. The constructor builds the layout and calls FormCreate, which fills the tree from the
 * library and restores the last category and operation from the preferences. Every close goes
 * through done, which saves both through FormClose before the dialog ends. The caller reads
 * Destination and Operation after exec returns; a DbError from reading the categories leaves the
 * constructor, and BtnCopyClick catches it.
 */
#include "browser/UnitFrmcm.h"

#include "browser/UnitCategoryTree.h"
#include "shell/UnitLib.h"
#include "store/UnitDM.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

TFrmCM::TFrmCM(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("目的地"));
    setFixedSize(435, 400);
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    R1 = new QRadioButton(QStringLiteral("复制"), this);
    R2 = new QRadioButton(QStringLiteral("复制链接"), this);
    R3 = new QRadioButton(QStringLiteral("移动"), this);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QWidget* w : {static_cast<QWidget*>(R1), static_cast<QWidget*>(R2), static_cast<QWidget*>(R3)})
        strip->addWidget(w);
    strip->addStretch();
    strip->addWidget(BtnOK);
    strip->addWidget(BtnCancel);
    layout->addLayout(strip);
    Tree1 = new TCategoryTree(this);
    layout->addWidget(Tree1);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate reads the library inside the constructor, so a failed read means the dialog is
    // never made, not that it shows an empty tree.
    FormCreate();
}

void TFrmCM::FormCreate() {
    // The dialog's rows are ordered by ID, unlike the main window's: siblings show in the order
    // they were made.
    std::vector<Category> categories = ListCategories(DM->Conn);
    std::sort(categories.begin(), categories.end(),
              [](const Category& a, const Category& b) { return a.ID < b.ID; });
    Tree1->Reload(categories, ReadRegInt(QStringLiteral("LastDest")));
    // Without a remembered category, or when it is gone, the first row is current.
    if (Tree1->CurrentID() == 0 && !categories.empty()) Tree1->SelectID(categories.front().ID);
    // The value 1 checks R1 and 2 checks R2; any other value, an unset one included, checks R3, so
    // exactly one button is always checked.
    switch (ReadRegInt(QStringLiteral("LastDestR"))) {
    case 1:
        R1->setChecked(true);
        break;
    case 2:
        R2->setChecked(true);
        break;
    default:
        R3->setChecked(true);
    }
}

void TFrmCM::FormClose() {
    try {
        // The ID is written even when it is 0. The next FormCreate then finds no current node and
        // falls back to the first row.
        WriteRegStr(QString::number(Tree1->CurrentID()), QStringLiteral("LastDest"));
        WriteRegStr(QString::number(int(Operation())), QStringLiteral("LastDestR"));
    } catch (const std::runtime_error&) {
        // An unwritable preference file costs only the remembered choice.
    }
}

void TFrmCM::done(int result) {
    // QDialog's accept and reject both end in done, so OK, Cancel and Escape all save the choices
    // before the dialog closes.
    FormClose();
    QDialog::done(result);
}

int TFrmCM::Destination() const {
    return Tree1->CurrentID();
}

CmOperation TFrmCM::Operation() const {
    if (R1->isChecked()) return CmOperation::Copy;
    if (R2->isChecked()) return CmOperation::Link;
    // Move is also the answer when neither R1 nor R2 is checked.
    return CmOperation::Move;
}
