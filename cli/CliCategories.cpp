// categories: the category table.

#include "cli/CliLibrary.h"
#include "store/CategoryTable.h"

#include <QJsonArray>

namespace {
// Any positional argument is a usage error, and so is a library that does not open. A failed read
// prints the message and returns CliItemFailed. Plain output is one tab-separated line per
// category; --json prints an array with the same four keys.
int runCategories(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    try {
        const std::vector<Category> categories = ListCategories(conn);
        if (ctx.json) {
            QJsonArray array;
            for (const Category& c : categories)
                array.append(QJsonObject{{"ID", c.ID}, {"UPID", c.UPID}, {"sType", c.sType}, {"img", c.img}});
            PrintJson(ctx, QJsonDocument(array));
        } else {
            for (const Category& c : categories)
                ctx.out << c.ID << "\t" << c.UPID << "\t" << c.sType << "\t" << c.img << "\n";
        }
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
    return CliOk;
}

// Registers the command under "categories" with its usage text when the program starts.
CliCommand reg("categories", "[--json]", runCategories);
} // namespace
