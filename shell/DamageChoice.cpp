/*
 * Asks the user how to treat a damaged library, either through a warning box or, when a hook has
 * been set, through that function with no box shown. The box offers restore only for a valid
 * snapshot time, and any answer other than repair or restore counts as Quit.
 */
#include "shell/DamageChoice.h"

#include "shell/AppTitle.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
std::function<DamageChoice(const QDateTime&)>& hook() {
    static std::function<DamageChoice(const QDateTime&)> h;
    return h;
}
} // namespace

void SetDamageChoiceHook(std::function<DamageChoice(const QDateTime&)> h) {
    hook() = std::move(h);
}

DamageChoice AskDamageChoice(const QDateTime& snapshotTaken) {
    // A set hook answers in place of the box, which is then never built.
    if (hook()) return hook()(snapshotTaken);
    QMessageBox box(QMessageBox::Warning, AppTitle, QStringLiteral("图片库文件已损坏。"));
    QString detail = QStringLiteral("修复：取回能读出的图片，损坏的文件另存一份。");
    if (snapshotTaken.isValid())
        detail += QStringLiteral("\n还原快照：换成 %1 的快照，之后的改动会丢失，现在的文件另存一份。")
                      .arg(snapshotTaken.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    box.setInformativeText(detail);
    QPushButton* repair = box.addButton(QStringLiteral("修复"), QMessageBox::AcceptRole);
    QPushButton* restore =
        snapshotTaken.isValid() ? box.addButton(QStringLiteral("还原快照"), QMessageBox::AcceptRole) : nullptr;
    box.addButton(QStringLiteral("退出"), QMessageBox::RejectRole);
    // Restore is the default when it is offered; otherwise repair is.
    box.setDefaultButton(restore ? restore : repair);
    box.exec();
    if (box.clickedButton() == repair) return DamageChoice::Repair;
    // The null check matters: without a restore button, a null clickedButton would otherwise equal
    // the null restore and return Restore.
    if (restore && box.clickedButton() == restore) return DamageChoice::Restore;
    return DamageChoice::Quit;
}
