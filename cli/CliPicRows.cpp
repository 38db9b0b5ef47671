/*
 * Prints picture rows for the listing commands, either as tab-separated lines or as one JSON array
 * written piece by piece. PicRowPrinter opens the array when it is constructed and writes a comma
 * before every row but the first. Finish closes the array, so it must be called once after the
 * last Print. PrintListing opens the library, gets the ordered IDs and reads the rows in blocks
 * through one printer.
 */
#include "cli/CliPicRows.h"

#include "cli/CliLibrary.h"
#include "store/DbQuery.h"
#include "store/ListOrder.h"

#include <QJsonObject>

namespace {
// Rows read and printed at a time.
constexpr size_t PrintBlock = 256;
} // namespace

PicRowPrinter::PicRowPrinter(CliContext& ctx) : ctx_(ctx) {
    if (ctx_.json) ctx_.out << "[";
}

void PicRowPrinter::Print(const PicRow& r) {
    if (ctx_.json) {
        if (!first_) ctx_.out << ",";
        ctx_.out << QString::fromUtf8(QJsonDocument(PicRowJson(r)).toJson(QJsonDocument::Compact));
    } else {
        ctx_.out << r.ID << "\t" << r.TID << "\t" << PlainText(r.PicName) << "\t" << PlainText(r.Memo1) << "\t"
                 << PlainText(r.Memo2) << "\t" << PlainText(r.Memo3) << "\t" << PlainText(r.Memo4) << "\t"
                 << PlainText(r.Memo5) << "\t" << DbDateText(r.AddAt) << "\t" << DbDateText(r.ModifyDate) << "\t"
                 << PlainText(r.SizeX) << "\t" << r.LinkID << "\n";
    }
    first_ = false;
}

void PicRowPrinter::Finish() {
    if (ctx_.json) ctx_.out << "]\n";
    ctx_.out.flush();
}

void PrintPicRows(CliContext& ctx, const std::vector<PicRow>& rows) {
    PicRowPrinter printer(ctx);
    for (const PicRow& row : rows)
        printer.Print(row);
    printer.Finish();
}

// A bad sort column is refused before the printer exists, so no opening bracket is written. A
// DbError while reading returns CliItemFailed, and rows already printed stay on the output.
int PrintListing(CliContext& ctx, int category, const QString& sortColumn, const PicFilter& filter) {
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    try {
        if (!IsSortColumn(conn, sortColumn)) {
            ctx.err << "no such column to sort by: " << sortColumn << "\n";
            return CliUsage;
        }
        // The order first (IDs alone), then the rows a block at a time: the first line comes as
        // soon as the order is known, and memory stays flat however many rows there are.
        const std::vector<int> ids = ListOrder(conn, category, sortColumn, filter);
        PicRowPrinter printer(ctx);
        for (size_t at = 0; at < ids.size(); at += PrintBlock) {
            // Example: 600 IDs give blocks of 256, 256 and 88; the end of the last block is
            // clamped to ids.size().
            const std::vector<int> block(ids.begin() + at, ids.begin() + std::min(ids.size(), at + PrintBlock));
            for (const PicRow& row : ReadPicRows(conn, block))
                printer.Print(row);
            ctx.out.flush();
        }
        printer.Finish();
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
    return CliOk;
}
