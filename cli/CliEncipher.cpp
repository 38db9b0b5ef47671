// Makes the stored Base64 text of a secret, for the preference values that replace built-in keys.

#include "cli/CliCommand.h"

#include "shell/UnitLib.h"

namespace {
int Encipher(CliContext& ctx) {
    if (ctx.args.size() != 1) {
        ctx.err << "usage: morvane-cli encipher TEXT\n";
        return CliUsage;
    }
    const QString text = EncipherText(ctx.args.first());
    if (ctx.json)
        ctx.out << "{\"text\": \"" << text << "\"}\n";
    else
        ctx.out << text << "\n";
    return CliOk;
}

CliCommand reg("encipher", "TEXT", Encipher);
} // namespace
