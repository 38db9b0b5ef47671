// compact and repair: the library copied into a compacted file with every row that can be read,
// put in place only when complete; Pic.mdb.bak keeps the file as it was when it was sound, and
// a damaged file is kept under its own name. The start of the program runs the same routine
// when the library does not open.

#include "cli/CliLibrary.h"
#include "cli/CliPassword.h"
#include "cli/CliProgress.h"
#include "shell/UnitLib.h"
#include "store/CompactDatabase.h"
#include "store/LibraryKey.h"
#include "store/Schema.h"

#include <QFileInfo>
#include <QJsonArray>

#include <optional>

namespace {
QString idList(const QList<qint64>& ids) {
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1String(", "));
}

void printRepair(CliContext& ctx, const CompactReport& r) {
    ctx.out << "repaired: " << (r.pictures - r.lostPictures) << " of " << r.pictures
            << " pictures taken over, " << r.lostPictures << " lost\n";
    if (!r.damagedPictures.isEmpty())
        ctx.out << "kept, but their picture no longer decodes: " << idList(r.damagedPictures) << "\n";
    if (r.highestPictureId > r.pictures)
        ctx.out << "the highest picture ID the library gave is " << r.highestPictureId
                << " (pictures with IDs not found were deleted earlier or are lost)\n";
    if (r.lostOtherRows > 0) ctx.out << "categories lost: " << r.lostOtherRows << "\n";
    if (r.refiledPictures > 0)
        ctx.out << "pictures filed under category 1, theirs being lost: " << r.refiledPictures << "\n";
    if (!r.resetSettings.isEmpty())
        ctx.out << "settings back at their first values: " << r.resetSettings.join(QLatin1String(", "))
                << "\n";
}

int runCompact(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    EnsureGlobal();
    if (!QFileInfo(LibraryFile(ctx.library)).isFile()) {
        ctx.err << "no library at " << LibraryFile(ctx.library) << "\n";
        return CliUsage;
    }
    // The copy keeps the library's key; a damaged file is left to the compaction to repair.
    DbKey key;
    try {
        DbConnection probe;
        OpenWithLibraryKey(ctx, probe, key);
    } catch (const DbError& e) {
        // A file that no key reads and no password was given for is repaired as a library
        // without protection (its first page may be what is damaged).
        if (IsKeyedOtherwise(e) && IsPasswordKey(key)) {
            if (!TrimBlanks(CliPassword(ctx)).isEmpty()) return WrongPassword(ctx);
            key = PlainLibraryKey();
        }
    }
    // The compacted copy grows to about the size of the library.
    std::optional<CliProgress> progress(std::in_place, ctx, QFileInfo(LibraryFile(ctx.library)).size(),
                                        CliProgress::Unit::Bytes);
    progress->follow(LibraryFile(ctx.library) + QStringLiteral(".compact"));
    const CompactReport report = CompactLibrary(ctx.library, key);
    progress.reset();
    if (ctx.json) {
        QJsonArray damaged;
        for (qint64 id : report.damagedPictures)
            damaged << id;
        PrintJson(ctx, QJsonDocument(
                           QJsonObject{{"result", report.result},
                                       {"repaired", report.repaired},
                                       {"pictures", report.pictures},
                                       {"lostPictures", report.lostPictures},
                                       {"damagedPictures", damaged},
                                       {"highestPictureId", report.highestPictureId},
                                       {"lostOtherRows", report.lostOtherRows},
                                       {"refiledPictures", report.refiledPictures},
                                       {"resetSettings", QJsonArray::fromStringList(report.resetSettings)},
                                       {"backup", report.backupPath},
                                       {"damagedCopy", report.damagedCopyPath}}));
    }
    if (report.result != CompactOk) {
        ctx.err << (report.result == CompactCopyFailed ? "backup or replacement failed: "
                                                       : "compaction failed: ")
                << report.error << "\n"
                << LibraryFile(ctx.library) << " is unchanged";
        if (!report.backupPath.isEmpty()) ctx.err << "; the last good copy is " << report.backupPath;
        ctx.err << "\n";
        return CliItemFailed;
    }
    if (!ctx.json) {
        if (report.repaired)
            printRepair(ctx, report);
        else
            ctx.out << "compacted\n";
        if (!report.damagedCopyPath.isEmpty())
            ctx.out << "the damaged file is kept as " << report.damagedCopyPath << "\n";
        if (!report.backupPath.isEmpty())
            ctx.out << (report.repaired ? "the last good copy is " : "the previous file is ")
                    << report.backupPath << "\n";
    }
    // Anything lost or damaged is a failed item.
    const bool whole = report.lostPictures == 0 && report.damagedPictures.isEmpty() &&
                       report.lostOtherRows == 0 && report.resetSettings.isEmpty();
    return whole ? CliOk : CliItemFailed;
}

CliCommand compactReg("compact", "(also repairs a damaged library, kept as Pic.mdb.damaged)", runCompact);
CliCommand repairReg("repair", "(the same as compact)", runCompact);
} // namespace
