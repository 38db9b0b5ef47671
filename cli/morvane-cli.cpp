#include "cli/CliCommand.h"
#include "store/LibraryLocation.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace {
std::vector<const CliCommand*>& commands() {
    static std::vector<const CliCommand*> list;
    return list;
}

int usage(QTextStream& err) {
    err << "usage: morvane-cli [--library DIR] [--password-file FILE] [--json] COMMAND [ARGS...]\n";
    for (const CliCommand* c : commands())
        err << "  " << c->name << (*c->usage ? " " : "") << c->usage << "\n";
    return CliUsage;
}
} // namespace

CliCommand::CliCommand(const char* name, const char* usage, CliHandler handler)
    : name(name), usage(usage), handler(handler) {
    commands().push_back(this);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    // The library the window of the same program would open.
    QString library = DefaultLibraryDir(QCoreApplication::applicationDirPath());
    QString passwordFile;
    bool json = false;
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
        } else {
            rest << args[i];
        }
    }
    if (rest.isEmpty()) return usage(err);

    const QString name = rest.takeFirst();
    for (const CliCommand* c : commands()) {
        if (name == QLatin1String(c->name)) {
            // The command's messages are kept until it ends, so that a refusal without a word
            // of its own can be told apart and answered with the command's usage.
            QString errText;
            QTextStream commandErr(&errText);
            CliContext ctx{QDir(library).absolutePath(), json, rest, out, commandErr, passwordFile};
            const int code = c->handler(ctx);
            commandErr.flush();
            err << errText;
            if (code == CliUsage && errText.isEmpty())
                err << "usage: morvane-cli " << c->name << (*c->usage ? " " : "") << c->usage << "\n";
            return code;
        }
    }
    err << "unknown command: " << name << "\n";
    return usage(err);
}
