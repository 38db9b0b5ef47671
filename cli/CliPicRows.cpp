#include "cli/CliPicRows.h"

#include "cli/CliLibrary.h"
#include "store/DbQuery.h"

#include <QJsonArray>

void PrintPicRows(CliContext& ctx, const std::vector<PicRow>& rows) {
    if (ctx.json) {
        QJsonArray array;
        for (const PicRow& row : rows)
            array.append(PicRowJson(row));
        PrintJson(ctx, QJsonDocument(array));
        return;
    }
    for (const PicRow& r : rows) {
        ctx.out << r.ID << "\t" << r.TID << "\t" << PlainText(r.PicName) << "\t" << PlainText(r.Memo1) << "\t"
                << PlainText(r.Memo2) << "\t" << PlainText(r.Memo3) << "\t" << PlainText(r.Memo4) << "\t"
                << PlainText(r.Memo5) << "\t" << DbDateText(r.AddAt) << "\t" << DbDateText(r.ModifyDate) << "\t"
                << PlainText(r.SizeX) << "\t" << r.LinkID << "\n";
    }
}

int PrintListing(CliContext& ctx, int category, const QString& sortColumn, const PicFilter& filter) {
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    try {
        if (!IsSortColumn(conn, sortColumn)) {
            ctx.err << "no such column to sort by: " << sortColumn << "\n";
            return CliUsage;
        }
        PrintPicRows(ctx, ListPictures(conn, category, sortColumn, filter));
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
    return CliOk;
}
