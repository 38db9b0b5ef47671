#include "browser/UnitFrmMain.h"

#include "shell/AppTitle.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitHookUnit.h"
#include "shell/UnitLib.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

QString VersionText() {
    int major = 0, minor = 0, release = 0, build = 0;
    GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmMain"));
    resize(1000, 680); // until a saved layout says otherwise
    FormCreate();
}

void TFrmMain::FormCreate() {
    setWindowTitle(AppTitle + QStringLiteral("----版本号:") + VersionText());
    // Print is swallowed desktop-wide from here on; without an X11 desktop the program runs without.
    InstallHook();
}

void TFrmMain::BringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFrmMain::FormClose() {
    delete Global;
    Global = nullptr;
    RemoveHook();
    QCoreApplication::quit();
}
