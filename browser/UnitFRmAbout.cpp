/*
 * Builds the modal about box: the program icon, the title in a larger bold font, a version label,
 * and a selectable description that also ends in the version, above an OK button that accepts the
 * dialog. ProgramVersionText asks GetFileVersion for the four numbers of the running executable
 * and joins them with dots. The constructor creates LVer before it calls FormCreate, which fills
 * that label.
 */
#include "browser/UnitFRmAbout.h"

#include "browser/ToolbarIcons.h"
#include "shell/AppTitle.h"
#include "shell/UnitLib.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString ProgramVersionText() {
    int major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

// With CustomizeWindowHint and only WindowTitleHint, the window has a title bar without the
// default system buttons.
TFrmAbout::TFrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(325, 243);

    auto* icon = new QLabel;
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* name = new QLabel(AppTitle);
    QFont bold = name->font();
    bold.setBold(true);
    // The title is 1.2 times the label's point size, so a 9-point font becomes 10.8.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    name->setFont(bold);
    LVer = new QLabel;
    LVer->setObjectName(QStringLiteral("LVer"));
    auto* contact =
        new QLabel(QStringLiteral("一个私人图片库：分类保存、缩略图浏览、查找与编辑，图片加密存放在本机。\n\n"
                                  "Morvane 项目 ") +
                   ProgramVersionText());
    contact->setWordWrap(true);
    contact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(LVer);
    text->addSpacing(8);
    // Stretch 1 gives the description any spare height, so the wrapped text keeps the name and
    // version at the top.
    text->addWidget(contact, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(10);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    // This must come after LVer is created, because FormCreate writes straight into it.
    FormCreate();
}

void TFrmAbout::FormCreate() {
    LVer->setText(QStringLiteral("版本号:") + ProgramVersionText());
}
