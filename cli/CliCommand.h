#pragma once
// Each command of morvane-cli lives in its own file and registers itself here.

#include <QStringList>
#include <QTextStream>

struct CliContext {
    QString library;   // folder holding Pic.mdb
    bool json = false; // --json given
    QStringList args;  // the command's own arguments
    QTextStream& out;
    QTextStream& err;
    QString passwordFile; // --password-file given: the library's password is its first line
    bool quiet = false;   // --quiet given: no progress line
};

// Exit codes: 0 full success, 1 some item failed, 2 wrong usage or no library.
enum CliExit { CliOk = 0, CliItemFailed = 1, CliUsage = 2 };

using CliHandler = int (*)(CliContext&);

// The application object a command runs under. Fonts need the GUI one, which costs a platform
// plugin, so only the commands that draw text ask for it.
enum class CliApp { Core, Gui };

struct CliCommand {
    CliCommand(const char* name, const char* usage, CliHandler handler, CliApp app = CliApp::Core);
    const char* name;
    const char* usage;
    CliHandler handler;
    CliApp app;
};
