#pragma once
// Where the command line gets the library's password: --password-file, MORVANE_PASSWORD, or
// the terminal, asked without echo when standard input is one. Never printed.

#include "cli/CliCommand.h"

#include <QString>

// The password for this run, asked for at most once; empty when no source gave one.
QString CliPassword(const CliContext& ctx);
// The first line of a file; empty when it cannot be read.
QString ReadPasswordFile(const QString& path);
