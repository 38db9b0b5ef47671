#include "shell/ClosingSnapshot.h"

#include "shell/AppTitle.h"
#include "shell/ShowMsg.h"
#include "shell/UnitGlobal.h"
#include "store/LibrarySnapshot.h"
#include "store/Schema.h"
#include "store/UnitDM.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <stdexcept>

void MarkClosedCleanly(bool clean) {
    try {
        if (Global && Global->Reg)
            Global->Reg->WriteString(ClosedCleanlyPreference, clean ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::runtime_error&) {
        // An unwritable preference file costs the next start a whole check, nothing more.
    }
}

void TakeClosingSnapshot() {
    if (!DM || !DM->Conn.isOpen()) return;
    QString folder;
    int keep = 0;
    try {
        keep = SnapshotKeep(DM->Conn);
        folder = SnapshotFolder(DM->Conn, DM->LibraryDir());
    } catch (const DbError&) {
        return;
    }
    const QString library = LibraryFile(DM->LibraryDir());
    if (keep == 0 || !SnapshotDue(library, folder)) return;
    // Shown only when the copy takes longer than a moment.
    QProgressDialog progress(QStringLiteral("正在保存图片库的快照..."), QString(), 0, 1000);
    progress.setWindowTitle(AppTitle);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    const SnapshotResult result = TakeSnapshot(library, DM->Key, folder, keep, [&](qint64 done, qint64 total) {
        progress.setValue(int(done * 1000 / qMax<qint64>(total, 1)));
        QCoreApplication::processEvents();
        return true;
    });
    if (!result.error.isEmpty()) {
        ShowMsg(QStringLiteral("快照失败：%1").arg(result.error));
        return;
    }
    try {
        if (Global && Global->Reg) Global->Reg->WriteString(SnapshotFolderPreference, folder);
    } catch (const std::runtime_error&) {
        // The snapshot is made; a start that finds the library damaged looks beside it instead.
    }
}
