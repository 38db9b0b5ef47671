// password: a new password, from a file, in place of the current one (given as for any command);
// a protected library is keyed with it.

#include "cli/CliLibrary.h"
#include "cli/CliPassword.h"
#include "cli/CliProgress.h"
#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/Schema.h"
#include "store/SettingsSave.h"

#include <QFileInfo>

namespace {
int runPassword(CliContext& ctx) {
    if (ctx.args.size() != 2 || ctx.args[0] != QLatin1String("--new-password-file")) return CliUsage;
    QString newPassword = ReadPasswordFile(ctx.args[1]);
    if (TrimBlanks(newPassword).isEmpty()) {
        ctx.err << "no new password in " << ctx.args[1] << "\n";
        return CliUsage;
    }
    DbConnection conn;
    DbKey key;
    if (!OpenCliLibrary(ctx, conn, &key)) return CliUsage;
    try {
        // A new key rewrites every page, each copied into the journal first.
        const QString file = LibraryFile(ctx.library);
        CliProgress progress(ctx, QFileInfo(file).size(), CliProgress::Unit::Bytes);
        progress.follow(file + QStringLiteral("-journal"));
        const PasswordChange result = ChangePassword(conn, CliPassword(ctx), newPassword, newPassword, &key);
        WipeText(newPassword);
        // The new password is whole and confirmed by itself: any refusal is the old password's.
        return result == PasswordChange::Changed ? CliOk : WrongPassword(ctx);
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
}

CliCommand reg("password", "--new-password-file FILE", runPassword);
} // namespace
