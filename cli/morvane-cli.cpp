#include "cli/CliCommand.h"
#include "cli/CliUsage.h"
#include "shell/RawFileNames.h"
#include "store/LibraryLocation.h"

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {
std::vector<const CliCommand*>& commands() {
    static std::vector<const CliCommand*> list;
    return list;
}

int usage(QTextStream& err) {
    PrintUsage(err, commands());
    return CliUsage;
}

// One line, as the tools around it answer a word they do not know.
int hint(QTextStream& err, const QString& what, const QString& word, const QString& where) {
    err << "morvane-cli: " << what << " " << word << " (usage: morvane-cli " << where << "--help)\n";
    return CliUsage;
}
} // namespace

CliCommand::CliCommand(const char* name, const char* usage, CliHandler handler, CliApp app)
    : name(name), usage(usage), handler(handler), app(app) {
    commands().push_back(this);
}

int main(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Read before the application object exists: the command decides which kind it needs.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeFileName(argv[i]);
    std::optional<QString> library;
    QString passwordFile;
    bool json = false;
    bool quiet = false;
    bool help = false;
    // Options may stand anywhere; everything else is the command and its arguments.
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--library") {
            if (i + 1 >= args.size()) return usage(err);
            library = args[++i];
        } else if (args[i] == "--password-file") {
            if (i + 1 >= args.size()) return usage(err);
            passwordFile = args[++i];
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--quiet") {
            quiet = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            help = true;
        } else if (args[i] == "--version") {
            PrintVersion(out);
            return CliOk;
        } else {
            rest << args[i];
        }
    }
    if (rest.isEmpty()) {
        if (!help) return usage(err);
        PrintUsage(out, commands());
        return CliOk;
    }

    const QString name = rest.takeFirst();
    if (name.startsWith(QLatin1Char('-'))) return hint(err, "unknown option", name, "");
    const auto found = std::find_if(commands().begin(), commands().end(),
                                    [&name](const CliCommand* c) { return name == QLatin1String(c->name); });
    if (found == commands().end()) return hint(err, "unknown command", name, "");
    const CliCommand* c = *found;
    if (help) {
        PrintCommandUsage(out, *c);
        return CliOk;
    }
    if (const QString option = UnknownOption(*c, rest); !option.isEmpty())
        return hint(err, "unknown option", option, name + " ");
    std::unique_ptr<QCoreApplication> app;
    if (c->app == CliApp::Gui) {
        // Headless unless the caller chose a platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The library the window of the same program would open.
    if (!library) library = DefaultLibraryDir(QCoreApplication::applicationDirPath());

    // The command's messages are kept until it ends, so that a refusal without a word of its own
    // can be told apart and answered with the command's usage.
    QString errText;
    QTextStream commandErr(&errText);
    CliContext ctx{QDir(*library).absolutePath(), json, rest, out, commandErr, passwordFile, quiet};
    const int code = c->handler(ctx);
    commandErr.flush();
    err << errText;
    if (code == CliUsage && errText.isEmpty()) PrintCommandUsage(err, *c);
    return code;
}
