/*
 * Embeds a non-native QFontDialog, without its own buttons, as a plain child widget, and adds a
 * list of sixteen fixed colours with OK and cancel. SetChoice turns the font into the form the
 * chooser can select, in points and with a named style, and selects the colour's entry.
 * SelectedFont and SelectedColor read both back once the dialog closes.
 */
#include "viewer/TextFontDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The sixteen colours of the classic font dialog.
constexpr struct {
    const char* name;
    QRgb rgb;
} Colours[] = {
    {"黑色", 0x000000},   {"褐红色", 0x800000}, {"绿色", 0x008000},   {"橄榄色", 0x808000},
    {"深蓝色", 0x000080}, {"紫色", 0x800080},   {"深青色", 0x008080}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0},   {"红色", 0xFF0000},   {"酸橙色", 0x00FF00}, {"黄色", 0xFFFF00},
    {"蓝色", 0x0000FF},   {"紫红色", 0xFF00FF}, {"水绿色", 0x00FFFF}, {"白色", 0xFFFFFF},
};

// A flat 24×12 block of the colour, used as the list item's icon.
QIcon Swatch(QColor colour) {
    QPixmap swatch(24, 12);
    swatch.fill(colour);
    return QIcon(swatch);
}
} // namespace

TextFontDialog::TextFontDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("字体"));
    // The chooser lives inside this dialog, which adds the colour and the buttons.
    Fonts = new QFontDialog(this);
    // Qt::Widget turns the font dialog into a child widget laid out inside this one, not a
    // separate window.
    Fonts->setWindowFlags(Qt::Widget);
    // Not native, so the chooser is a Qt widget that can sit in the layout; this dialog supplies
    // the buttons.
    Fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    Colors = new QComboBox(this);
    for (const auto& colour : Colours)
        Colors->addItem(Swatch(QColor(colour.rgb)), QString::fromUtf8(colour.name), QColor(colour.rgb));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("颜色:"), this));
    colourRow->addWidget(Colors);
    colourRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
}

void TextFontDialog::SetChoice(const QFont& font, const QColor& colour) {
    QFont shown(font);
    // Pixels to points: pixels × 72 / dpi. Example: 16 px at 96 dpi becomes 12 pt.
    if (font.pixelSize() > 0) shown.setPointSizeF(font.pixelSize() * 72.0 / logicalDpiY());
    // The chooser finds the style by its name, and with the toolkit's texts translated it looks
    // for "粗体" among the face's own names ("Bold"); give it the face's name for the weight.
    if (shown.styleName().isEmpty()) {
        // QFontInfo gives the family actually matched, whose styles the database can list.
        const QString family = QFontInfo(shown).family();
        // Takes the first style whose weight and italic both match; with no match the style name
        // stays empty.
        for (const QString& style : QFontDatabase::styles(family))
            if (QFontDatabase::weight(family, style) == shown.weight() &&
                QFontDatabase::italic(family, style) == shown.italic()) {
                shown.setStyleName(style);
                break;
            }
    }
    Fonts->setCurrentFont(shown);
    // The colour must be one of the sixteen; otherwise findData gives −1 and the list shows no
    // entry.
    Colors->setCurrentIndex(Colors->findData(colour));
}

QFont TextFontDialog::SelectedFont() const {
    return Fonts->currentFont();
}

QColor TextFontDialog::SelectedColor() const {
    return Colors->currentData().value<QColor>();
}
