// delete: pictures and every link that names them.

#include "browser/PictureCommands.h"
#include "cli/CliLibrary.h"

#include <QJsonArray>

namespace {
// Deletes each listed picture by calling DeletePictures one ID at a time, so a missing ID or
// database error is reported for that ID alone and the rest still run. Every ID it returns is
// printed, which can include the links removed with the picture. Any failure gives exit code 1.
int runDelete(CliContext& ctx) {
    QList<int> ids;
    for (const QString& a : ctx.args) {
        int id = 0;
        if (!ParseId(ctx, a, id)) return CliUsage;
        ids << id;
    }
    if (ids.isEmpty()) return CliUsage;
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    bool allOk = true;
    QJsonArray removed;
    for (int id : ids) {
        try {
            const QList<int> gone = DeletePictures(conn, {id});
            // An empty result means the ID matched no picture.
            if (gone.isEmpty()) {
                ctx.err << id << ": no such picture\n";
                allOk = false;
            }
            for (int g : gone) {
                removed.append(g);
                if (!ctx.json) ctx.out << g << "\n";
            }
        } catch (const DbError& e) {
            ctx.err << id << ": " << e.message << "\n";
            allOk = false;
        }
    }
    if (ctx.json) PrintJson(ctx, QJsonDocument(removed));
    return allOk ? CliOk : CliItemFailed;
}

CliCommand reg("delete", "ID...  (prints every ID removed: the pictures and their links)", runDelete);
} // namespace
