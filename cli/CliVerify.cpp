// verify: every stored picture and thumbnail deciphers and decodes; every link has its holder;
// every picture has its category.

#include "cli/CliLibrary.h"
#include "cli/CliProgress.h"
#include "shell/UnitGlobal.h"
#include "store/DbQuery.h"
#include "store/PicRecord.h"

namespace {
// One line per broken row; true when the row is sound.
bool verifyHolder(CliContext& ctx, DbConnection& conn, int id) {
    try {
        const std::optional<PicBlobs> blobs = ReadPicBlobs(conn, id);
        if (!blobs) return true; // deleted meanwhile
        const StoredImage picture = DecodeStoredPicture(blobs->PicData, Global->PicKey);
        const StoredImage thumb = DecodeStoredThumbnail(blobs->SmallPic, Global->PicKey);
        if (!picture.ok()) ctx.err << id << ": picture: " << picture.error << "\n";
        if (!thumb.ok()) ctx.err << id << ": thumbnail: " << thumb.error << "\n";
        return picture.ok() && thumb.ok();
    } catch (const DbError& e) {
        ctx.err << id << ": " << e.message << "\n";
        return false;
    }
}

// Rows of `sql` (a picture's ID and the ID it names) whose named row is gone, one line each.
bool reportGone(CliContext& ctx, DbConnection& conn, const char* sql, const char* names) {
    DbQuery rows(conn, QString::fromLatin1(sql));
    bool sound = true;
    while (rows.next()) {
        ctx.err << rows.integer(0) << ": " << names << " " << rows.integer(1) << ", which is gone\n";
        sound = false;
    }
    return sound;
}

bool verifyLinks(CliContext& ctx, DbConnection& conn) {
    return reportGone(ctx, conn,
                      "SELECT l.ID, l.LinkID FROM Pic l WHERE l.LinkID > 0 AND"
                      " NOT EXISTS (SELECT 1 FROM Pic h WHERE h.ID = l.LinkID) ORDER BY l.ID",
                      "links to");
}

// A picture outside every category is shown nowhere in the program.
bool verifyCategories(CliContext& ctx, DbConnection& conn) {
    return reportGone(ctx, conn,
                      "SELECT p.ID, p.TID FROM Pic p WHERE"
                      " NOT EXISTS (SELECT 1 FROM sType t WHERE t.ID = p.TID) ORDER BY p.ID",
                      "in category");
}

int runVerify(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    bool sound = true;
    try {
        const std::vector<int> ids = HolderIDs(conn);
        CliProgress progress(ctx, qint64(ids.size()));
        for (int id : ids) {
            progress.advance();
            sound = verifyHolder(ctx, conn, id) && sound;
        }
        sound = verifyLinks(ctx, conn) && sound;
        sound = verifyCategories(ctx, conn) && sound;
        if (sound) ctx.out << ids.size() << " pictures verified\n";
    } catch (const DbError& e) {
        ctx.err << "cannot read the picture table: " << e.message << "\n";
        return CliItemFailed;
    }
    return sound ? CliOk : CliItemFailed;
}

CliCommand reg("verify", "", runVerify);
} // namespace
