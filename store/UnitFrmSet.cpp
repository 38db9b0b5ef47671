/*
 * Builds the settings dialog and the password-change dialog, and carries their input into the
 * library. The settings dialog fills fixed-position widgets from Global and from TbSet rows on
 * DM->Conn. On OK it collects them into a SettingsForm and asks for the current password when
 * protection is switched on for an unkeyed file. It then saves the rows, and rekeys the file when
 * the protection switch differs from DM->Key. The password button reuses one TConfirmDialog and
 * runs ChangePassword under a progress display, because a protected file is rekeyed as well.
 */
#include "store/UnitFrmSet.h"

#include "shell/FileWorkProgress.h"
#include "shell/ShowMsg.h"
#include "shell/UnitFrmLogin.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/LibrarySnapshot.h"
#include "store/Schema.h"
#include "store/SettingsSave.h"
#include "store/SettingsTable.h"
#include "store/UnitDM.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <limits>

namespace {
const char* const PasswordStyle = "lineedit-password-character: 9679";

// Masked entry for the three password fields; the style sheet sets the mask character.
QLineEdit* passwordField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMinimumWidth(180);
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QLatin1String(PasswordStyle));
    return field;
}

QLabel* label(const char* text, QWidget* parent, int x, int y, int w = 60) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(x, y, w, 23);
    return l;
}

// A spin editor whose text may also be emptied: an empty or foreign value is then not saved.
QSpinBox* spin(QWidget* parent, int minimum, int maximum, const QString& value) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    // QSpinBox clamps an accepted value to the range: a stored MW of "5000" shows as 2048 and is
    // saved as 2048 on OK. Any other value clears the box, so cleanText is empty and
    // IsSettableValue rejects it.
    if (IsValidValue(value, 1))
        box->setValue(TrimBlanks(value).toInt());
    else
        box->clear();
    return box;
}
} // namespace

// Only the fields are read back, by BtnPassClick after exec; OK and Cancel map to accept and
// reject.
TConfirmDialog::TConfirmDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("更改密码"));
    auto* form = new QFormLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);
    OldPassword = passwordField(this);
    NewPassword = passwordField(this);
    Confirmation = passwordField(this);
    form->addRow(QStringLiteral("输入原密码:"), OldPassword);
    form->addRow(QStringLiteral("输入新密码:"), NewPassword);
    form->addRow(QStringLiteral("确认密码: "), Confirmation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// The one dialog is reused on every click, so earlier entries are cleared first.
void TConfirmDialog::Clear() {
    OldPassword->clear();
    NewPassword->clear();
    Confirmation->clear();
    OldPassword->setFocus();
}

TFrmSet::TFrmSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(505, 242);
    // Both browse buttons go through ChooseFolder. An empty answer, as from a cancelled picker,
    // leaves the field unchanged.
    ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), start);
    };
    FormCreate();
}

void TFrmSet::FormCreate() {
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setGeometry(8, 6, 75, 27);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setGeometry(88, 6, 75, 27);

    label("自动播放", this, 10, 42);
    // The whole int range: any whole number can be typed, and IsSettableValue decides on save.
    Edit1 = spin(this, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), Global->AutoSec);
    Edit1->setGeometry(72, 42, 90, 23);
    label("秒", this, 168, 42, 20);

    label("监视目录", this, 10, 72);
    Edit2 = new QLineEdit(Global->WatchDir, this);
    // Read-only: the folder comes from the Browse button alone.
    Edit2->setReadOnly(true);
    Edit2->setGeometry(72, 72, 340, 23);
    BtnBrowser = new QPushButton(QStringLiteral("浏览"), this);
    BtnBrowser->setGeometry(420, 71, 75, 25);

    C1 = new QCheckBox(QStringLiteral("启用目录监视，监视目录下图片将自动被加入，原文件将被删除"), this);
    C1->setGeometry(10, 100, 485, 23);
    C1->setChecked(Global->UserWatch == QLatin1String("1"));
    C3 = new QCheckBox(QStringLiteral("启用图片大小限制,新加入大图片将自动按比例缩小"), this);
    C3->setGeometry(10, 126, 485, 23);
    C3->setChecked(Global->UseWH == QLatin1String("1"));

    label("宽", this, 30, 152, 20);
    Edit3 = spin(this, 100, 2048, Global->MaxW);
    Edit3->setGeometry(52, 152, 80, 23);
    label("X", this, 140, 152, 12);
    label("高", this, 158, 152, 20);
    Edit4 = spin(this, 100, 2048, Global->MaxH);
    Edit4->setGeometry(180, 152, 80, 23);

    C4 = new QCheckBox(QStringLiteral("启用密码保护"), this);
    C4->setGeometry(10, 182, 200, 23);
    C4->setChecked(Global->UsePass == QLatin1String("1"));
    BtnPass = new QPushButton(QStringLiteral("更改密码"), this);
    BtnPass->setGeometry(220, 180, 90, 27);

    label("快照目录", this, 10, 214);
    // Read from its row, because SaveSettings puts no snapshot value into Global. A missing or
    // empty row shows the placeholder.
    SnapDir = new QLineEdit(ReadSetting(DM->Conn, QStringLiteral("SNAPDIR")).value_or(QString()), this);
    SnapDir->setReadOnly(true);
    SnapDir->setPlaceholderText(QStringLiteral("图片库旁的 snapshots"));
    SnapDir->setGeometry(72, 214, 230, 23);
    BtnSnapBrowser = new QPushButton(QStringLiteral("浏览"), this);
    BtnSnapBrowser->setGeometry(308, 213, 60, 25);
    label("保留", this, 376, 214, 30);
    SnapKeep = spin(this, 0, 1000, QString::number(SnapshotKeep(DM->Conn)));
    SnapKeep->setGeometry(408, 214, 60, 23);
    label("份", this, 474, 214, 20);

    // Created once as a child of this dialog and reused by BtnPassClick.
    ConfirmDialog1 = new TConfirmDialog(this);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmSet::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnBrowser, &QPushButton::clicked, this, &TFrmSet::BtnBrowserClick);
    connect(BtnPass, &QPushButton::clicked, this, &TFrmSet::BtnPassClick);
    connect(BtnSnapBrowser, &QPushButton::clicked, this, &TFrmSet::BtnSnapBrowserClick);
}

void TFrmSet::BtnBrowserClick() {
    const QString folder = ChooseFolder(Edit2->text());
    if (!folder.isEmpty()) Edit2->setText(folder);
}

void TFrmSet::BtnSnapBrowserClick() {
    const QString folder = ChooseFolder(SnapDir->text());
    if (!folder.isEmpty()) SnapDir->setText(folder);
}

void TFrmSet::BtnOKClick() {
    // The trimmed folder is written back into the field, which the SettingsForm below then reads.
    Edit2->setText(TrimBlanks(Edit2->text()));
    // cleanText is empty when the field was emptied: the key then keeps its value.
    const SettingsForm form{Edit1->cleanText(), Edit2->text(),      C1->isChecked(), C3->isChecked(),
                            Edit3->cleanText(), Edit4->cleanText(), C4->isChecked(),
                            SnapDir->text(),    SnapKeep->cleanText()};
    const bool keyed = IsPasswordKey(DM->Key);
    std::optional<QString> password;
    // The file is keyed with the current password, which the user gives here.
    if (form.usePass && !keyed) {
        // The checker passes each try to PasswordMatches on the open connection. If no password
        // comes back, the dialog stays open and nothing is saved.
        password = TFrmLogin::Execute([](const QString& text) { return PasswordMatches(DM->Conn, text); });
        if (!password) return;
    }
    try {
        // Rows go first, USEPASS included. If keying then fails, keyLibrary writes that row back
        // to match the file.
        SaveSettings(DM->Conn, form);
    } catch (const DbError& e) {
        // Rows written before the failure stay written; the dialog stays open to try again.
        ShowLibraryFailure(e);
        return;
    }
    // Keying runs only when the switch and the file disagree. Switching on for an unkeyed file
    // uses the password just given; switching off for a keyed one passes an empty string. A
    // failure keeps the dialog open.
    if (form.usePass != keyed && !keyLibrary(form.usePass, password.value_or(QString()))) return;
    // The password text is wiped once the settings and the key are done.
    if (password) WipeText(*password);
    // Saved is emitted before accept closes the dialog, which then deletes itself.
    emit Saved();
    accept();
}

bool TFrmSet::keyLibrary(bool protect, const QString& password) {
    try {
        // DM->Key is replaced only when KeyLibrary returns; a throw leaves the previous key in
        // place.
        RunKeyingWithProgress(this, LibraryFile(DM->LibraryDir()),
                              [&] { DM->Key = KeyLibrary(DM->Conn, DM->Key, protect, password); });
        return true;
    } catch (const DbError& e) {
        // The file keeps its key, and the switch goes back to match it.
        Global->UsePass = protect ? QStringLiteral("0") : QStringLiteral("1");
        C4->setChecked(!protect);
        try {
            // Global and the checkbox are already set back before this write, so they match the
            // file even if it fails.
            WriteSetting(DM->Conn, QStringLiteral("USEPASS"), Global->UsePass);
        } catch (const DbError&) {
            // The next open settles the row by the file's key.
        }
        ShowLibraryFailure(e);
        return false;
    }
}

void TFrmSet::BtnPassClick() {
    ConfirmDialog1->Clear();
    // Anything but OK leaves the password and the key untouched.
    if (ConfirmDialog1->exec() != QDialog::Accepted) return;
    try {
        // A protected library's file is keyed with the new password as well.
        PasswordChange result = PasswordChange::Failed;
        // Runs under the progress display because, for a password key, ChangePassword rekeys the
        // file and updates DM->Key through the pointer. An unkeyed file only gets its digest row
        // changed.
        RunKeyingWithProgress(this, LibraryFile(DM->LibraryDir()), [&] {
            result = ChangePassword(DM->Conn, ConfirmDialog1->OldPassword->text(),
                                    ConfirmDialog1->NewPassword->text(), ConfirmDialog1->Confirmation->text(),
                                    &DM->Key);
        });
        // Each outcome has its own message. A DbError from the rekey or the update is shown by the
        // catch instead.
        switch (result) {
        case PasswordChange::Changed:
            ShowMsg(QStringLiteral("密码更改成功"));
            break;
        case PasswordChange::Incomplete:
            ShowMsg(QStringLiteral("请输入完整信息"));
            break;
        case PasswordChange::Mismatch:
            ShowMsg(QStringLiteral("验证错误"));
            break;
        case PasswordChange::Failed:
            ShowMsg(QStringLiteral("密码更改失败"));
            break;
        }
    } catch (const DbError& e) {
        ShowLibraryFailure(e);
    }
}
