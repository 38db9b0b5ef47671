// list: the pictures of a category as the main list sees them.

#include "cli/CliLibrary.h"
#include "cli/CliPicRows.h"

namespace {
// Defaults to category 1, sorted by ID. An option without its value, or any other word, returns
// CliUsage. A repeated --category or --sort keeps the last value. The filter passed on is empty.
int runList(CliContext& ctx) {
    int category = 1;
    QString sort = QStringLiteral("ID");
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args[i];
        if (a == QLatin1String("--category") && i + 1 < ctx.args.size()) {
            if (!ParseId(ctx, ctx.args[++i], category)) return CliUsage;
        } else if (a == QLatin1String("--sort") && i + 1 < ctx.args.size()) {
            sort = ctx.args[++i];
        } else {
            return CliUsage;
        }
    }
    return PrintListing(ctx, category, sort, {});
}

CliCommand reg("list", "[--category ID] [--sort COLUMN] [--json]", runList);
} // namespace
