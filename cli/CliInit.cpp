// init: the delivered empty library.

#include "cli/CliLibrary.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Refuses any argument, and never touches an existing library file. The folder is made before
// CreateLibrary so that it has somewhere to write, and every failure prints one line on err and
// returns CliUsage.
int runInit(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    EnsureGlobal();
    const QString path = LibraryFile(ctx.library);
    if (QFileInfo::exists(path)) {
        ctx.err << path << " exists already; it is left as it is\n";
        return CliUsage;
    }
    if (!QDir().mkpath(ctx.library)) {
        ctx.err << "cannot make the folder " << ctx.library << "\n";
        return CliUsage;
    }
    // A DbError from CreateLibrary is reported with the path; the folder made above stays in
    // place.
    try {
        CreateLibrary(path);
    } catch (const DbError& e) {
        ctx.err << "cannot create " << path << ": " << e.message << "\n";
        return CliUsage;
    }
    ctx.out << "created " << path << "\n";
    return CliOk;
}

CliCommand reg("init", "", runInit);
} // namespace
