// The library's own commands on the main window: the settings dialog and compaction.

#include "browser/CommandScope.h"
#include "browser/UnitFrmMain.h"
#include "shell/FileWorkProgress.h"
#include "shell/ShowMsg.h"
#include "store/CompactDatabase.h"
#include "store/Schema.h"
#include "store/UnitDM.h"
#include "store/UnitFrmSet.h"

#include <QFileInfo>

namespace {
// Builds the text shown after compaction. On CompactOk each loss is appended only when it is
// non-zero or non-empty. For example, lostPictures 2 and damaged IDs 5 and 9 add the count 2, then
// the count 2 with "5、9", after the success words.
QString compactMessage(const CompactReport& report) {
    switch (report.result) {
    case CompactOk: {
        QString text = QStringLiteral("操作成功");
        if (report.lostPictures > 0) text += QStringLiteral("，丢失 %1 张图片").arg(report.lostPictures);
        if (!report.damagedPictures.isEmpty()) {
            QStringList ids;
            for (qint64 id : report.damagedPictures)
                ids << QString::number(id);
            text += QStringLiteral("，%1 张图片已损坏（ID %2）").arg(report.damagedPictures.size()).arg(ids.join(QStringLiteral("、")));
        }
        if (report.lostOtherRows > 0) text += QStringLiteral("，丢失 %1 个类别").arg(report.lostOtherRows);
        if (!report.resetSettings.isEmpty())
            text += QStringLiteral("，%1 项设置恢复为初始值").arg(report.resetSettings.size());
        if (!report.damagedCopyPath.isEmpty()) text += QStringLiteral("\n损坏的文件保存为 %1").arg(report.damagedCopyPath);
        // The backup path is shown only when the run reports a repair; an ordinary successful run
        // omits it.
        if (report.repaired && !report.backupPath.isEmpty())
            text += QStringLiteral("\n上次完好的备份：%1").arg(report.backupPath);
        return text;
    }
    case CompactCopyFailed:
        return QStringLiteral("备份错误");
    // Every result other than CompactOk and CompactCopyFailed gets the same general failure text.
    default:
        return QStringLiteral("操作失败");
    }
}
} // namespace

// The dialog has the window as its parent. Each Saved signal calls StartWatch again, so the watch
// restarts with the saved settings.
void TFrmMain::BtnSetClick() {
    if (Busy()) return;
    auto* dialog = new TFrmSet(this);
    connect(dialog, &TFrmSet::Saved, this, &TFrmMain::StartWatch);
    dialog->exec();
}

void TFrmMain::BtnCompactClick() {
    if (Busy() || !DM) return;
    // The watch is stopped before the connection closes; OpenLibrary at the end starts it again.
    StopWatch();
    const QString dir = DM->LibraryDir();
    CompactReport report;
    QString reason;
    bool reopened = false;
    {
        // The scope covers only the close, the compaction and the reopen; both message boxes open
        // after it has ended.
        CommandScope scope(this);
        DM->Close();
        // The copies are written beside the file the library's name links to.
        const QString file = QFileInfo(LibraryFile(dir)).canonicalFilePath();
        RunCompactionWithProgress(this, file, [&] { report = CompactLibrary(dir, DM->Key); });
        // A failed run has left Pic.mdb as it was, so reopening it is all that is needed.
        reopened = DM->Reopen(&reason);
    }
    // The report is shown even when reopening failed, and the reason follows in a second message.
    // OpenLibrary runs either way; with the connection not open, HasLibrary is false and the tree
    // and list come up empty.
    ShowMsg(compactMessage(report));
    if (!reopened) ShowMsg(QStringLiteral("不能打开数据库") + QLatin1Char('\n') + reason);
    OpenLibrary();
}
