// export: stored pictures, deciphered, as JPEG files named after their IDs and titles.

#include "browser/PictureCommands.h"
#include "cli/CliLibrary.h"
#include "cli/CliProgress.h"
#include "codecs/JpegCodec.h"
#include "shell/FileWrite.h"
#include "shell/UnitLib.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The thumbnail beside its picture, as the stored stream deciphered.
bool exportThumbnail(CliContext& ctx, DbConnection& conn, const PicRow& row, const QString& path) {
    // The thumbnail is looked up by both the row's ID and its LinkID.
    const std::optional<PicThumb> small = ReadThumbnail(conn, row.ID, row.LinkID);
    if (!small) {
        ctx.err << row.ID << ": no stored thumbnail\n";
        return false;
    }
    const QByteArray jpeg = DecryptPicStream(small->SmallPic);
    // The deciphered bytes are decoded only to check them; the file written holds the stored JPEG
    // bytes as they are, not a re-encoding.
    if (!DecodeJpeg(jpeg).ok()) {
        ctx.err << row.ID << ": the stored thumbnail does not decipher to a whole JPEG\n";
        return false;
    }
    // An empty string from WriteNewFile means the file was written; otherwise it is the error
    // text.
    const QString error = WriteNewFile(path, jpeg);
    if (!error.isEmpty()) {
        ctx.err << row.ID << ": " << error << "\n";
        return false;
    }
    ctx.out << path << "\n";
    return true;
}

bool exportOne(CliContext& ctx, DbConnection& conn, const QDir& dir, int id, bool thumb) {
    const std::optional<PicRow> row = ReadPicRow(conn, id);
    if (!row) {
        ctx.err << id << ": no such picture\n";
        return false;
    }
    // The file name comes from the row, so it follows the picture's ID and title.
    const QString path = dir.filePath(ExportFileName(*row));
    const QString error = ExportPicture(conn, id, path);
    if (!error.isEmpty()) {
        ctx.err << id << ": " << error << "\n";
        return false;
    }
    ctx.out << path << "\n";
    if (!thumb) return true;
    // chopped(4) drops the last four characters, so a picture exported as "12 Beach.JPG" gets its
    // thumbnail as "12 Beach_thumb.JPG".
    return exportThumbnail(ctx, conn, *row, path.chopped(4) + QStringLiteral("_thumb.JPG"));
}

int runExport(CliContext& ctx) {
    QString to;
    bool thumb = false;
    QList<int> ids;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args[i];
        int id = 0;
        if (a == QLatin1String("--to") && i + 1 < ctx.args.size())
            to = ctx.args[++i];
        else if (a == QLatin1String("--thumb"))
            thumb = true;
        else if (ParseId(ctx, a, id))
            ids << id;
        else
            return CliUsage;
    }
    // Both a folder and at least one ID are required.
    if (to.isEmpty() || ids.isEmpty()) return CliUsage;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(to)) {
        ctx.err << "cannot make the folder " << to << "\n";
        return CliUsage;
    }
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    const QDir dir(QFileInfo(to).absoluteFilePath());
    bool allOk = true;
    // Progress counts pictures and advances before each export, so the line shows the picture
    // being exported.
    CliProgress progress(ctx, ids.size());
    for (int id : ids) {
        progress.advance();
        try {
            // exportOne is called before allOk is tested, so an earlier failure cannot
            // short-circuit the later exports.
            allOk = exportOne(ctx, conn, dir, id, thumb) && allOk;
        } catch (const DbError& e) {
            ctx.err << id << ": " << e.message << "\n";
            allOk = false;
        }
    }
    return allOk ? CliOk : CliItemFailed;
}

CliCommand reg("export", "--to DIR [--thumb] ID...", runExport);
} // namespace
