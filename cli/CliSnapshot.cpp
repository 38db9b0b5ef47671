// snapshot, snapshots, restore: checked copies of the library kept in its snapshot folder, and a
// snapshot put back in the library's place.

#include "cli/CliLibrary.h"
#include "cli/CliPassword.h"
#include "store/LibraryHold.h"
#include "store/LibraryKey.h"
#include "store/LibrarySnapshot.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {
// The library is opened only to learn the snapshot folder, the number to keep and the key. It is
// closed before TakeSnapshot works on the file. A non-empty error means no snapshot and
// CliItemFailed; otherwise the new path is printed, followed by the snapshots removed.
int runSnapshot(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    DbConnection conn;
    DbKey key;
    if (!OpenCliLibrary(ctx, conn, &key)) return CliUsage;
    const QString folder = SnapshotFolder(conn, ctx.library);
    const int keep = SnapshotKeep(conn);
    conn.close();
    const SnapshotResult result = TakeSnapshot(LibraryFile(ctx.library), key, folder, keep);
    if (!result.error.isEmpty()) {
        ctx.err << "no snapshot was made: " << result.error << "\n";
        return CliItemFailed;
    }
    if (ctx.json) {
        PrintJson(ctx, QJsonDocument(QJsonObject{{"snapshot", result.path},
                                                 {"removed", QJsonArray::fromStringList(result.removed)}}));
        return CliOk;
    }
    ctx.out << result.path << "\n";
    for (const QString& removed : result.removed)
        ctx.out << "removed " << removed << "\n";
    return CliOk;
}

// Lists the snapshots with the library's key and the last argument set to true. A snapshot that is
// not sound shows its problem in place of ok. Any unsound snapshot gives CliItemFailed; an empty
// folder gives CliOk.
int runSnapshots(CliContext& ctx) {
    if (!ctx.args.isEmpty()) return CliUsage;
    DbConnection conn;
    DbKey key;
    if (!OpenCliLibrary(ctx, conn, &key)) return CliUsage;
    const QList<SnapshotInfo> list = ListSnapshots(SnapshotFolder(conn, ctx.library), key, true);
    QJsonArray rows;
    for (const SnapshotInfo& s : list) {
        const QString taken = s.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString check = s.sound ? QStringLiteral("ok") : s.problem;
        if (ctx.json) {
            rows << QJsonObject{{"file", s.path},       {"taken", taken},           {"pictures", s.pictures},
                                {"categories", s.categories}, {"size", s.size}, {"check", check}};
            continue;
        }
        ctx.out << s.path << "\t" << taken << "\t" << s.pictures << "\t" << s.categories << "\t" << s.size << "\t"
                << PlainText(check) << "\n";
    }
    if (ctx.json) PrintJson(ctx, QJsonDocument(rows));
    return std::all_of(list.begin(), list.end(), [](const SnapshotInfo& s) { return s.sound; }) ? CliOk
                                                                                                : CliItemFailed;
}

// The snapshot folder the library names, or the one beside it when the library cannot be read.
QString folderOf(CliContext& ctx) {
    // Any DbError, a wrong key included, falls back to the folder named snapshots inside the
    // library folder.
    try {
        DbConnection conn;
        DbKey key;
        OpenWithLibraryKey(ctx, conn, key);
        return SnapshotFolder(conn, ctx.library);
    } catch (const DbError&) {
        return QDir(ctx.library).filePath(QStringLiteral("snapshots"));
    }
}

// The snapshot keeps the key the library had when it was taken: the plain one, or the password's.
DbKey snapshotKey(CliContext& ctx, const QString& path) {
    // An open with the plain key decides. Success, or a failure for any reason other than a
    // different key, gives the plain key. Only a keyed-otherwise failure asks for the password.
    EnsureGlobal();
    try {
        DbConnection probe;
        OpenLibraryFile(probe, path, PlainLibraryKey());
        return PlainLibraryKey();
    } catch (const DbError& e) {
        if (!IsKeyedOtherwise(e)) return PlainLibraryKey();
        return PasswordLibraryKey(CliPassword(ctx));
    }
}

// Refused while the window holds the library. "newest" picks the first entry ListSnapshots returns
// for the snapshot folder. Any other argument is taken as a path, which must name an existing
// file.
int runRestore(CliContext& ctx) {
    if (ctx.args.size() != 1) return CliUsage;
    if (IsLibraryHeld(ctx.library)) {
        ctx.err << "the window has the library open: close it first\n";
        return CliItemFailed;
    }
    QString snapshot = ctx.args[0];
    if (snapshot == QLatin1String("newest")) {
        const QList<SnapshotInfo> list = ListSnapshots(folderOf(ctx), {}, false);
        if (list.isEmpty()) {
            ctx.err << "no snapshot in " << folderOf(ctx) << "\n";
            return CliItemFailed;
        }
        snapshot = list.first().path;
    }
    if (!QFileInfo(snapshot).isFile()) {
        ctx.err << "no such snapshot: " << snapshot << "\n";
        return CliItemFailed;
    }
    // RestoreSnapshot gets the key the snapshot itself was taken with, which may differ from the
    // library's current key. A non-empty keptAs names where the replaced library was kept.
    const RestoreResult result = RestoreSnapshot(snapshot, ctx.library, snapshotKey(ctx, snapshot));
    if (!result.error.isEmpty()) {
        ctx.err << "nothing was restored: " << result.error << "\n";
        return CliItemFailed;
    }
    if (ctx.json) {
        PrintJson(ctx, QJsonDocument(QJsonObject{{"restored", snapshot}, {"keptAs", result.keptAs}}));
        return CliOk;
    }
    ctx.out << "restored " << snapshot << "\n";
    if (!result.keptAs.isEmpty()) ctx.out << "the library as it was is kept as " << result.keptAs << "\n";
    return CliOk;
}

// The usage texts of snapshot and snapshots are descriptions in parentheses with no options in
// them, so those commands accept only the global options.
CliCommand snapshotReg("snapshot", "(a checked copy of the library in its snapshot folder)", runSnapshot);
CliCommand snapshotsReg("snapshots", "(file, time, pictures, categories, size, check)", runSnapshots);
CliCommand restoreReg("restore", "FILE|newest", runRestore);
} // namespace
