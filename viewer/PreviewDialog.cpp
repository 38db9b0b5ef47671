/*
 * Hosts pages of settings that subclasses add with AddPage; each page has an operation and,
 * optionally, the size its result will have. The constructor keeps a small copy of the picture and
 * mask. RefreshPreview runs Applied on that copy, and accept runs it on the full picture after
 * checking the final size. applies() decides which pages run: the current tab, plus every page
 * whose spin boxes or combo boxes differ from their values at AddPage. While the lock box is
 * checked, each tab switch and each change to a watched control refreshes the preview at once.
 */
#include "viewer/PreviewDialog.h"

#include "shell/ShowMsg.h"
#include "viewer/TooLargeRefusal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The previews work on a copy no larger than this, so that every change shows at once.
constexpr int PreviewSide = 240;

QLabel* PictureLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(PreviewSide, PreviewSide);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}
} // namespace

PreviewDialog::PreviewDialog(const QImage& picture, const QImage& mask, bool lockPreview, QWidget* parent)
    : QDialog(parent), picture_(picture), mask_(mask) {
    // Fits the picture into the PreviewSide square while keeping its shape, at least 1×1 so a very
    // thin picture still has a size. Example: 960×480 gives 240×120.
    const QSize shown =
        picture.size().scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio).expandedTo({1, 1});
    // Pictures already within the square are previewed as they are.
    const bool shrink = picture.width() > PreviewSide || picture.height() > PreviewSide;
    small_ = shrink ? picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : picture;
    if (!mask.isNull())
        smallMask_ = shrink ? mask.scaled(shown, Qt::IgnoreAspectRatio, Qt::FastTransformation) : mask;

    pages_ = new QTabWidget(this);
    before_ = PictureLabel(this);
    after_ = PictureLabel(this);
    before_->setObjectName(QStringLiteral("before"));
    after_->setObjectName(QStringLiteral("after"));
    before_->setPixmap(QPixmap::fromImage(small_));
    lock_ = new QCheckBox(QStringLiteral("锁定预览"), this);
    lock_->setChecked(lockPreview);
    auto* preview = new QPushButton(QStringLiteral("预览"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);

    auto* grid = new QGridLayout(this);
    grid->addWidget(pages_, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("原图"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("结果"), this), 1, 1);
    grid->addWidget(before_, 2, 0);
    grid->addWidget(after_, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lock_);
    bottom->addWidget(preview);
    bottom->addStretch();
    bottom->addWidget(buttons);
    grid->addLayout(bottom, 3, 0, 1, 2);

    connect(pages_, &QTabWidget::currentChanged, this, &PreviewDialog::SettingsChanged);
    connect(lock_, &QCheckBox::toggled, this, &PreviewDialog::SettingsChanged);
    connect(preview, &QPushButton::clicked, this, &PreviewDialog::RefreshPreview);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreviewDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreviewDialog::reject);
    // The result view shows the unchanged picture until the first refresh.
    after_->setPixmap(QPixmap::fromImage(small_));
}

bool PreviewDialog::LockPreview() const {
    return lock_->isChecked();
}

void PreviewDialog::AddPage(const QString& title, QWidget* controls, PageOperation operation,
                            PageResultSize resultSize) {
    // Records each control's value at the moment the page is added, so a page's controls must be
    // created and set before AddPage.
    std::vector<std::pair<QSpinBox*, int>> boxes;
    for (QSpinBox* box : controls->findChildren<QSpinBox*>())
        boxes.emplace_back(box, box->value());
    std::vector<std::pair<QComboBox*, int>> lists;
    for (QComboBox* list : controls->findChildren<QComboBox*>())
        lists.emplace_back(list, list->currentIndex());
    // Compares current values with the recorded ones, so a control that is changed and then
    // changed back no longer counts.
    auto changed = [boxes, lists] {
        return std::any_of(boxes.begin(), boxes.end(), [](auto& b) { return b.first->value() != b.second; }) ||
               std::any_of(lists.begin(), lists.end(),
                           [](auto& l) { return l.first->currentIndex() != l.second; });
    };
    operations_.push_back({std::move(operation), changed, std::move(resultSize)});
    pages_->addTab(controls, title);
}

QImage PreviewDialog::Applied(const QImage& picture, const QImage& mask) const {
    QImage out = picture;
    // Pages run in the order they were added, each on the previous output; a null result stops the
    // chain and is returned.
    for (size_t i = 0; i < operations_.size() && !out.isNull(); ++i)
        if (applies(i)) out = operations_[i].operation(out, mask);
    return out;
}

bool PreviewDialog::applies(size_t page) const {
    // A tab's index equals its page's place in operations_, because AddPage appends to both
    // together.
    return int(page) == pages_->currentIndex() || operations_[page].changed();
}

QWidget* PreviewDialog::NewPage(QFormLayout*& form) {
    auto* widget = new QWidget;
    form = new QFormLayout(widget);
    return widget;
}

QSpinBox* PreviewDialog::Watched(QSpinBox* box) {
    connect(box, &QSpinBox::valueChanged, this, &PreviewDialog::SettingsChanged);
    return box;
}

QComboBox* PreviewDialog::Watched(QComboBox* box) {
    connect(box, &QComboBox::currentIndexChanged, this, &PreviewDialog::SettingsChanged);
    return box;
}

void PreviewDialog::SettingsChanged() {
    // Without the lock, changes wait for the preview button.
    if (lock_->isChecked()) RefreshPreview();
}

void PreviewDialog::RefreshPreview() {
    // With no pages there is nothing to apply.
    if (operations_.empty()) return;
    const QImage shown = Applied(small_, smallMask_);
    // At the scale of the picture beside it, so the two compare.
    after_->setPixmap(QPixmap::fromImage(shown));
}

void PreviewDialog::accept() {
    // With no pages, OK acts as cancel and Result() stays null.
    if (operations_.empty()) return QDialog::reject();
    QSize size = picture_.size();
    // Predicts the final size through the same pages Applied will run, so an oversized result is
    // refused before any full-size work.
    for (size_t i = 0; i < operations_.size(); ++i)
        if (applies(i) && operations_[i].resultSize) size = operations_[i].resultSize(size);
    // A refusal leaves the dialog open.
    if (RefuseTooLarge(size)) return;
    result_ = Applied(picture_, mask_);
    if (result_.isNull()) {
        // A null result is taken as memory running out; the dialog stays open and the picture is
        // unchanged.
        ShowMsg(QStringLiteral("内存不足，图片未改变"));
        return;
    }
    QDialog::accept();
}
