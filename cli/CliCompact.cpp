// compact and repair: the library copied into a compacted file with every row that can be read,
// put in place only when complete; Pic.mdb.bak keeps the file as it was. The start of the program
// runs the same routine when the library does not open.

#include "cli/CliLibrary.h"
#include "store/CompactDatabase.h"
#include "store/Schema.h"

#include <QFileInfo>

namespace {
int runCompact(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    EnsureGlobal();
    if (!QFileInfo(LibraryFile(ctx.library)).isFile()) {
        ctx.err << "no library at " << LibraryFile(ctx.library) << "\n";
        return CliUsage;
    }
    const CompactReport report = CompactLibrary(ctx.library);
    if (ctx.json) {
        PrintJson(ctx, QJsonDocument(QJsonObject{{"result", report.result},
                                                 {"repaired", report.repaired},
                                                 {"lostPictures", report.lostPictures},
                                                 {"lostOtherRows", report.lostOtherRows}}));
    }
    if (report.result != CompactOk) {
        ctx.err << (report.result == CompactCopyFailed ? "backup or replacement failed: "
                                                       : "compaction failed: ")
                << report.error << "\n";
        return CliItemFailed;
    }
    if (!ctx.json) {
        ctx.out << (report.repaired ? "repaired" : "compacted");
        if (report.repaired)
            ctx.out << ": " << report.lostPictures << " pictures and " << report.lostOtherRows
                    << " other rows could not be read";
        ctx.out << "; the previous file is " << LibraryFile(ctx.library) << ".bak\n";
    }
    return CliOk;
}

CliCommand compactReg("compact", "(also repairs a damaged library; the old file stays as Pic.mdb.bak)",
                      runCompact);
CliCommand repairReg("repair", "(the same as compact)", runCompact);
} // namespace
