/*
 * Produces the help and version text for morvane-cli and checks a command's arguments against the
 * options its usage text names. OptionsIn pulls every word that begins with two dashes out of a
 * text. The global synopsis and each command's usage string therefore serve both as help and as
 * the list of accepted options.
 */
#include "cli/CliUsage.h"

#include "shell/Version.h"

#include <QRegularExpression>

namespace {
const char* const Synopsis =
    "usage: morvane-cli [--library DIR] [--password-file FILE] [--json] [--quiet] COMMAND [ARGS...]\n"
    "       morvane-cli --help | --version | COMMAND --help\n";

const char* const GlobalOptions =
    "options (anywhere on the line):\n"
    "  --library DIR         the folder that holds Pic.mdb (default: the library the window opens)\n"
    "  --password-file FILE  the library's password is the first line of FILE\n"
    "  --json                JSON instead of plain text\n"
    "  --quiet               no progress line, even on a terminal\n"
    "  -h, --help            this text; COMMAND --help: that command's usage\n"
    "  --version             the program's name and version\n";

const char* const ExitCodes = "exit codes: 0 done, 1 some item failed, 2 wrong usage or no library\n";

QStringList OptionsIn(const char* text) {
    static const QRegularExpression option(QStringLiteral("--[a-z0-9-]+"));
    QStringList found;
    for (const QRegularExpressionMatch& m : option.globalMatch(QLatin1String(text)))
        found << m.captured();
    return found;
}
} // namespace

void PrintUsage(QTextStream& out, const std::vector<const CliCommand*>& commands) {
    out << Synopsis << "\n" << GlobalOptions << "\ncommands:\n";
    for (const CliCommand* c : commands)
        out << "  " << c->name << (*c->usage ? " " : "") << c->usage << "\n";
    out << "\n" << ExitCodes;
}

void PrintCommandUsage(QTextStream& out, const CliCommand& command) {
    out << "usage: morvane-cli " << command.name << (*command.usage ? " " : "") << command.usage << "\n";
}

void PrintVersion(QTextStream& out) {
    out << "morvane-cli " << ProgramVersion.major << "." << ProgramVersion.minor << "."
        << ProgramVersion.release << "." << ProgramVersion.build << "\n";
}

QString UnknownOption(const CliCommand& command, const QStringList& args) {
    // Example: for list with the arguments --sort --json, the --json is skipped as the value of
    // --sort, while --verbose would be returned. Short options such as -h do not begin with two
    // dashes and are never reported.
    const QStringList known = OptionsIn(command.usage) + OptionsIn(Synopsis);
    for (int i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QLatin1String("--"))) continue;
        if (!known.contains(args[i])) return args[i];
        // A known option's value is not looked at, whatever it begins with.
        ++i;
    }
    return {};
}
