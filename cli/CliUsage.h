#pragma once
// What morvane-cli says about itself: the whole usage, one command's usage, the version, and the
// options a command takes (read from its usage text, so that the help, the check of unknown options
// and the shell completion never disagree).

#include "cli/CliCommand.h"

#include <vector>

void PrintUsage(QTextStream& out, const std::vector<const CliCommand*>& commands);
void PrintCommandUsage(QTextStream& out, const CliCommand& command);
void PrintVersion(QTextStream& out);

// The first argument that looks like an option the command does not take, or an empty text. A word
// right after an option is its value and may begin with "--" itself.
QString UnknownOption(const CliCommand& command, const QStringList& args);
