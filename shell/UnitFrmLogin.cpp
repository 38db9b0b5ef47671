/*
 * Builds a fixed-size password dialog by absolute geometry and checks the typed password through
 * the replaceable Accepts test. Execute shows a fresh dialog modally, swaps in a caller's test
 * when one is given, and returns the trimmed text only when BtnOKClick accepted it.
 */
#include "shell/UnitFrmLogin.h"

#include "shell/ShowMsg.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
// Password fields show filled circles.
const char* const PasswordStyle = "lineedit-password-character: 9679";
} // namespace

TFrmLogin::TFrmLogin(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("登陆"));
    setFixedSize(261, 95);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 245, 42);
    LabelPassword = new QLabel(QStringLiteral("密码"), this);
    LabelPassword->setGeometry(20, 19, 40, 21);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QLatin1String(PasswordStyle));
    Password->setGeometry(62, 18, 180, 23);
    LabelPassword->setBuddy(Password);

    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Image1->setGeometry(10, 57, 32, 32);

    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setGeometry(96, 60, 75, 27);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setGeometry(178, 60, 75, 27);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmLogin::BtnOKClick);
    // Cancel and Escape both reject; the start-up then ends without a message.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Password->setFocus();
    // Default test: the text's digest must equal the digest stored in Global->Password, so Global
    // must exist before OK is pressed.
    Accepts = [](const QString& text) { return HashPassword(text) == Global->Password; };
}

std::optional<QString> TFrmLogin::Execute(std::function<bool(const QString&)> accepts) {
    auto* login = new TFrmLogin;
    if (accepts) login->Accepts = std::move(accepts);
    QString password;
    // The text is copied while the dialog still exists; with WA_DeleteOnClose the dialog deletes
    // itself once done, so it is not read after exec returns.
    connect(login, &QDialog::accepted, [&] { password = login->Password->text(); });
    if (login->exec() != QDialog::Accepted) return std::nullopt;
    return password;
}

void TFrmLogin::BtnOKClick() {
    // The trimmed text is written back into the field, so Accepts and Execute both see it without
    // leading or trailing blanks.
    const QString text = TrimBlanks(Password->text());
    Password->setText(text);
    if (text.isEmpty()) {
        Password->setFocus();
        ShowMsg(QStringLiteral("请输入密码"));
        return;
    }
    // A rejected password is cleared and the dialog stays open for another try; only an accepted
    // one closes it.
    if (!Accepts(text)) {
        ShowMsg(QStringLiteral("密码错误"));
        Password->clear();
        Password->setFocus();
        return;
    }
    accept();
}
