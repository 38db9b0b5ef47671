// copy, link and move: pictures into another category.

#include "browser/PictureCommands.h"
#include "cli/CliLibrary.h"
#include "store/DbQuery.h"

#include <QJsonArray>

namespace {
// Implements copy, link and move, which share run and differ only in the CmOperation passed to
// CopyMovePicture. run parses a destination and picture IDs, opens the library and checks that the
// destination category exists. It then handles each picture in its own try block, so one failure
// does not stop the rest. The exit code is 1 if any picture failed.
bool categoryExists(DbConnection& conn, int id) {
    DbQuery query(conn, QStringLiteral("SELECT 1 FROM sType WHERE ID = ?"), {id});
    return query.next();
}

int run(CliContext& ctx, CmOperation operation) {
    int destination = 0;
    QList<int> ids;
    for (int i = 0; i < ctx.args.size(); ++i) {
        int id = 0;
        // --to takes the next argument; when --to comes last, it is instead tried as an ID by the
        // branch below.
        if (ctx.args[i] == QLatin1String("--to") && i + 1 < ctx.args.size()) {
            if (!ParseId(ctx, ctx.args[++i], destination)) return CliUsage;
        } else if (ParseId(ctx, ctx.args[i], id)) {
            ids << id;
        } else {
            return CliUsage;
        }
    }
    // destination stays 0 when --to was never given.
    if (destination == 0 || ids.isEmpty()) return CliUsage;
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    bool allOk = true;
    QJsonArray done;
    try {
        if (!categoryExists(conn, destination)) {
            ctx.err << "no such category: " << destination << "\n";
            // A missing destination category is a usage error, not a failed item.
            return CliUsage;
        }
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
    for (int id : ids) {
        try {
            const int result = CopyMovePicture(conn, id, destination, operation);
            // A result of 0 means no such picture; any other value is printed beside the ID: the
            // copy's ID, the link's ID, or for move the ID again, as the usage texts say.
            if (result == 0) {
                ctx.err << id << ": no such picture\n";
                allOk = false;
                continue;
            }
            done.append(QJsonObject{{"ID", id}, {"result", result}});
            if (!ctx.json) ctx.out << id << "\t" << result << "\n";
        } catch (const DbError& e) {
            ctx.err << id << ": " << e.message << "\n";
            allOk = false;
        }
    }
    // With --json, the successes are printed once, as one array, after every picture has been
    // handled.
    if (ctx.json) PrintJson(ctx, QJsonDocument(done));
    return allOk ? CliOk : CliItemFailed;
}

int runCopy(CliContext& ctx) {
    return run(ctx, CmOperation::Copy);
}
int runLink(CliContext& ctx) {
    return run(ctx, CmOperation::Link);
}
int runMove(CliContext& ctx) {
    return run(ctx, CmOperation::Move);
}

CliCommand copyReg("copy", "--to CATEGORY ID...  (prints ID and the copy's ID)", runCopy);
CliCommand linkReg("link", "--to CATEGORY ID...  (prints ID and the link's ID)", runLink);
CliCommand moveReg("move", "--to CATEGORY ID...  (prints ID and ID)", runMove);
} // namespace
