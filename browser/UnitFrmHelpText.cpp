/*
 * Shows a help file as read-only plain text in a dialog that deletes itself when closed.
 * DesktopOpensText decides whether the desktop can open the file instead: it needs both xdg-mime
 * and xdg-open, and xdg-mime must report a default program for text/plain.
 */
#include "browser/UnitFrmHelpText.h"

#include "shell/AppTitle.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TFrmHelpText::TFrmHelpText(const QString& path, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmHelpText"));
    setWindowTitle(AppTitle + QStringLiteral(" - 使用说明"));
    // The dialog deletes itself on close, so a caller can create it with new, show it and drop the
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 520);

    Text = new QPlainTextEdit;
    Text->setReadOnly(true);
    QFile file(path);
    // The file is read as UTF-8; if it cannot be opened, the window shows empty text and no error.
    if (file.open(QIODevice::ReadOnly)) Text->setPlainText(QString::fromUtf8(file.readAll()));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button emits rejected, and close then deletes the dialog through WA_DeleteOnClose.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text, 1);
    layout->addWidget(buttons);
}

bool DesktopOpensText() {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    // The query gets three seconds; a process still running after that is killed and counts as no
    // program.
    if (!process.waitForFinished(3000)) {
        process.kill();
        return false;
    }
    // It needs exit code 0 and a non-blank answer; an empty answer means no default program is set
    // for text/plain.
    return process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
}
