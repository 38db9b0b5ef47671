#include "shell/LibraryStart.h"

#include "shell/ClosingSnapshot.h"
#include "shell/DamageChoice.h"
#include "shell/FileWorkProgress.h"
#include "shell/ShowMsg.h"
#include "shell/UnitFrmLogin.h"
#include "shell/UnitGlobal.h"
#include "store/CompactDatabase.h"
#include "store/LibraryCheck.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/LibrarySnapshot.h"
#include "store/Schema.h"
#include "store/UnitDM.h"

#include <QDir>

#include <optional>

namespace {
enum class Health { Sound, Damaged, NotOpened };

// The file is opened before anything else touches it. A file the plain key does not open is a
// protected library unless its pages show that it is a damaged plain one. The engine's check of
// every page (about 4 s for 2 GB) runs after a close that was not clean; after a clean one the next
// snapshot checks every page of its copy anyway.
Health checkLibrary(const QString& path, bool everyPage) {
    try {
        DbConnection conn;
        OpenLibraryFile(conn, path, PlainLibraryKey());
        if (!everyPage) return Health::Sound;
        return IsWholeLibraryFile(conn, path) && IsLibrarySound(conn) ? Health::Sound : Health::Damaged;
    } catch (const DbError& e) {
        if (IsKeyedOtherwise(e) && !IsDamagedUnderKey(path, PlainLibraryKey())) return Health::Sound;
        return IsDamageError(e) ? Health::Damaged : Health::NotOpened;
    }
}

// The newest sound snapshot of the folder the window last wrote them to, else of the one beside
// the library: the damaged library cannot tell its own.
SnapshotInfo newestSnapshot(const QString& libraryDir) {
    QStringList folders;
    if (Global->Reg) folders << Global->Reg->ReadString(SnapshotFolderPreference);
    folders << QDir(libraryDir).filePath(QStringLiteral("snapshots"));
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        SnapshotInfo found = NewestSoundSnapshot(folder, PlainLibraryKey());
        if (found.sound) return found;
    }
    return {};
}

// Nothing is overwritten before the user has chosen; false when the user quits.
bool settleDamage(const QString& libraryDir) {
    const SnapshotInfo snapshot = newestSnapshot(libraryDir);
    switch (AskDamageChoice(snapshot.sound ? snapshot.taken : QDateTime())) {
    case DamageChoice::Quit:
        return false;
    case DamageChoice::Restore: {
        const RestoreResult restored = RestoreSnapshot(snapshot.path, libraryDir, PlainLibraryKey());
        if (!restored.error.isEmpty()) ShowMsg(QStringLiteral("不能还原快照：%1").arg(restored.error));
        return true;
    }
    case DamageChoice::Repair:
        CompactDatabase(libraryDir);
        return true;
    }
    return true;
}
} // namespace

LibraryStart OpenLibraryAtStart(const QString& libraryDir) {
    // Only a start that marked the library open and never closed it counts: a first start has
    // nothing to distrust, and a million-picture library takes half a minute to check.
    const bool closedCleanly = !Global->Reg || Global->Reg->ReadString(ClosedCleanlyPreference) != QLatin1String("0");
    const QString path = LibraryFile(libraryDir);
    Health health = Health::Sound;
    if (closedCleanly)
        health = checkLibrary(path, false);
    else
        RunCheckWithProgress(nullptr, [&] { health = checkLibrary(path, true); });
    if (health == Health::Damaged && !settleDamage(libraryDir)) return LibraryStart::Cancelled;
    MarkClosedCleanly(false);
    std::optional<QString> password;
    if (DM->Open(libraryDir)) {
        if (Global->UsePass != QLatin1String("1")) return LibraryStart::Ready;
        password = TFrmLogin::Execute();
    } else if (DM->Locked()) {
        password = TFrmLogin::Execute([](const QString& text) { return DM->Unlock(text); });
    } else {
        return LibraryStart::CannotOpen;
    }
    if (!password) return LibraryStart::Cancelled;
    try {
        RunKeyingWithProgress(nullptr, LibraryFile(libraryDir),
                              [&] { DM->Key = SettleProtection(DM->Conn, DM->Key, *password); });
        DM->LoadSettings();
    } catch (const DbError& e) {
        // The file keeps the key it had, and the library is usable as it is.
        ShowLibraryFailure(e);
    }
    WipeText(*password);
    return LibraryStart::Ready;
}
