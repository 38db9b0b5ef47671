// list: the pictures of a category as the main list sees them.

#include "cli/CliLibrary.h"
#include "store/DbQuery.h"

#include <QJsonArray>

namespace {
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
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    if (!IsSortColumn(conn, sort)) {
        ctx.err << "no such column to sort by: " << sort << "\n";
        return CliUsage;
    }
    try {
        const std::vector<PicRow> rows = ListPictures(conn, category, sort);
        if (ctx.json) {
            QJsonArray array;
            for (const PicRow& row : rows)
                array.append(PicRowJson(row));
            PrintJson(ctx, QJsonDocument(array));
        } else {
            for (const PicRow& r : rows) {
                ctx.out << r.ID << "\t" << r.TID << "\t" << r.PicName << "\t" << r.Memo1 << "\t" << r.Memo2
                        << "\t" << r.Memo3 << "\t" << r.Memo4 << "\t" << r.Memo5 << "\t"
                        << DbDateText(r.AddAt) << "\t" << DbDateText(r.ModifyDate) << "\t" << r.SizeX << "\t"
                        << r.LinkID << "\n";
            }
        }
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
    return CliOk;
}

CliCommand reg("list", "[--category ID] [--sort COLUMN] [--json]", runList);
} // namespace
