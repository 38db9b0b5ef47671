#include "cli/CliLibrary.h"

#include "shell/UnitGlobal.h"
#include "store/DbQuery.h"
#include "store/Schema.h"

#include <QJsonArray>

void EnsureGlobal() {
    if (!Global) Global = new TGlobal;
}

bool OpenCliLibrary(CliContext& ctx, DbConnection& conn) {
    EnsureGlobal();
    try {
        OpenLibraryFile(conn, LibraryFile(ctx.library));
        return true;
    } catch (const DbError& e) {
        ctx.err << "cannot open the library " << LibraryFile(ctx.library) << ": " << e.message << "\n";
        return false;
    }
}

bool ParseId(CliContext& ctx, const QString& text, int& id) {
    bool ok = false;
    id = text.toInt(&ok);
    if (!ok || id <= 0) ctx.err << "not a picture ID: " << text << "\n";
    return ok && id > 0;
}

QJsonObject PicRowJson(const PicRow& row) {
    return QJsonObject{
        {"ID", row.ID},
        {"TID", row.TID},
        {"PicName", row.PicName},
        {"PicPath", row.PicPath},
        {"AddAt", DbDateText(row.AddAt)},
        {"ModifyDate", DbDateText(row.ModifyDate)},
        {"Memo1", row.Memo1},
        {"Memo2", row.Memo2},
        {"Memo3", row.Memo3},
        {"Memo4", row.Memo4},
        {"Memo5", row.Memo5},
        {"SizeX", row.SizeX},
        {"WidthX", row.WidthX},
        {"HeightX", row.HeightX},
        {"ColorX", row.ColorX},
        {"LinkID", row.LinkID},
    };
}

void PrintJson(CliContext& ctx, const QJsonDocument& doc) {
    ctx.out << QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) << "\n";
}
