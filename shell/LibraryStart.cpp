#include "shell/LibraryStart.h"

#include "shell/KeyingProgress.h"
#include "shell/ShowMsg.h"
#include "shell/UnitFrmLogin.h"
#include "shell/UnitGlobal.h"
#include "store/LibraryKey.h"
#include "store/LibraryProtection.h"
#include "store/Schema.h"
#include "store/UnitDM.h"

#include <optional>

LibraryStart OpenLibraryAtStart(const QString& libraryDir) {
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
