// Program entry: one instance per user, the global state, the library, the login, the main window.

#include "browser/UnitFrmMain.h"
#include "platform/SingleInstance.h"
#include "shell/LibraryStart.h"
#include "shell/RawFileNames.h"
#include "shell/ShowMsg.h"
#include "shell/UnitGlobal.h"
#include "store/DbError.h"
#include "store/LibraryHold.h"
#include "store/LibraryLocation.h"
#include "store/UnitDM.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    // The guard comes first: a second start neither builds the global state nor opens the library;
    // it hands its files to the running program, which imports them.
    const QStringList given = GivenFileNames(argc, argv);
    SingleInstance instance;
    if (instance.askRunningToShow(given)) return 0;

    QApplication app(argc, argv);
    instance.listen();
    // The toolkit's own dialogs and menus (file chooser, date picker, edit menus) speak Chinese too.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&toolkitTexts);

    // The preference key comes from the executable's name; the application title (AppTitle) plays
    // no part in it.
    Global = new TGlobal;

    // The library beside a portable program, or the user's own for an installed one, made empty at
    // the first start; a failed open has already tried one repair. The key grab is not installed
    // yet, so Print works normally while the login is open.
    const QString libraryDir = DefaultLibraryDir(Global->AppPath);
    DM = new TDM;
    LibraryStart start = LibraryStart::CannotOpen;
    try {
        EnsureLibrary(libraryDir);
        start = OpenLibraryAtStart(libraryDir);
    } catch (const DbError&) {
    }
    if (start != LibraryStart::Ready) {
        if (start == LibraryStart::CannotOpen) ShowMsg("不能打开数据库");
        delete Global;
        Global = nullptr;
        delete DM;
        DM = nullptr;
        return start == LibraryStart::CannotOpen ? 1 : 0;
    }

    // A restore from the command line is refused while the window has the library.
    const LibraryHold hold(libraryDir);
    TFrmMain frmMain;
    frmMain.ServeLaterStarts(instance);
    frmMain.showMaximized();
    // Files are taken only now that the library is open and the password accepted; those of later
    // starts during the login waited in the instance.
    frmMain.OpenFiles(given + instance.takeRequestedFiles());
    app.exec();
    // The main window's close has released Global; the data module goes last and closes the library.
    delete DM;
    DM = nullptr;
    return 0;
}
