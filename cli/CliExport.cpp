// export: stored pictures, deciphered, as JPEG files named after their IDs and titles.

#include "cli/CliLibrary.h"
#include "imaging/JpegCodec.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "store/SafeFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
bool writeJpeg(CliContext& ctx, int id, const QString& path, const QByteArray& stored) {
    const QByteArray jpeg = DecryptPicStream(stored);
    if (!ReadJpegHeader(jpeg).ok()) {
        ctx.err << id << ": the stored picture does not decipher to a JPEG\n";
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        ctx.err << id << ": cannot write " << path << ": " << file.errorString() << "\n";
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
    const QString base = dir.filePath(QString::number(id) + "_" + SafeFileName(row->PicName));
    const std::optional<QByteArray> picture = ReadPicData(conn, *row);
    if (!picture) {
        ctx.err << id << ": no stored picture (its holder row is gone)\n";
        return false;
    }
    if (!writeJpeg(ctx, id, base + ".JPG", *picture)) return false;
    if (!thumb) return true;
    const std::optional<PicThumb> small = ReadThumbnail(conn, row->ID, row->LinkID);
    if (!small) {
        ctx.err << id << ": no stored thumbnail\n";
        return false;
    }
    return writeJpeg(ctx, id, base + "_thumb.JPG", small->SmallPic);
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
    if (to.isEmpty() || ids.isEmpty()) return CliUsage;
    if (!QDir().mkpath(to)) {
        ctx.err << "cannot make the folder " << to << "\n";
        return CliUsage;
    }
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    const QDir dir(QFileInfo(to).absoluteFilePath());
    bool allOk = true;
    for (int id : ids) {
        try {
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
