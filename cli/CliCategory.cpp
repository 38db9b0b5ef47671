// category: add, rename and delete categories, with the guards the tree applies.

#include "browser/CategoryEdit.h"
#include "cli/CliLibrary.h"
#include "shell/UnitLib.h"

namespace {

// Runs the category command. runCategory checks the verb and the argument count, parses the ID and
// refuses a blank name, all before it opens the library. It then hands off to add, rename or
// remove. Each of these looks the category up first, so an unknown ID is reported as a failed item
// (1), not as a usage error. The edits go through NewCategory, RenameCategoryTo and
// DeleteCategory, and any DbError they raise is printed and also gives exit code 1.
bool parseCategoryId(CliContext& ctx, const QString& text, int& id) {
    bool ok = false;
    id = text.toInt(&ok);
    if (!ok || id <= 0) ctx.err << "not a category ID: " << text << "\n";
    // Zero and negative numbers are refused as well as non-numbers: "0" parses with ok true but
    // still returns false, with the message printed.
    return ok && id > 0;
}

bool knownCategory(CliContext& ctx, DbConnection& conn, int id) {
    // The whole category list is read for each check; a missing ID prints a message and gives
    // false.
    if (FindCategory(ListCategories(conn), id)) return true;
    ctx.err << "no such category: " << id << "\n";
    return false;
}

int add(CliContext& ctx, DbConnection& conn, int parent, const QString& name) {
    if (!knownCategory(ctx, conn, parent)) return CliItemFailed;
    // An empty result is reported as a blank name with exit code 2, even though runCategory has
    // already refused names that trim to nothing.
    const std::optional<int> id = NewCategory(conn, parent, name);
    if (!id) {
        ctx.err << "the name is blank\n";
        return CliUsage;
    }
    // JSON output is an object holding the new ID; plain output is the bare ID on its own line.
    if (ctx.json)
        PrintJson(ctx, QJsonDocument(QJsonObject{{"ID", *id}}));
    else
        ctx.out << *id << "\n";
    return CliOk;
}

int rename(CliContext& ctx, DbConnection& conn, int id, const QString& name) {
    const std::optional<Category> category = FindCategory(ListCategories(conn), id);
    if (!category) {
        ctx.err << "no such category: " << id << "\n";
        return CliItemFailed;
    }
    // The found row's sType is passed along with the ID, which is why rename does its own lookup
    // here instead of calling knownCategory.
    RenameCategoryTo(conn, id, category->sType, name);
    return CliOk;
}

int remove(CliContext& ctx, DbConnection& conn, int id) {
    if (!knownCategory(ctx, conn, id)) return CliItemFailed;
    const CategoryDelete result = DeleteCategory(conn, id);
    // Any result other than Deleted is a refusal; CategoryDeleteMessage words it, and it counts as
    // a failed item.
    if (result == CategoryDelete::Deleted) return CliOk;
    ctx.err << CategoryDeleteMessage(result) << "\n";
    return CliItemFailed;
}

int runCategory(CliContext& ctx) {
    const QStringList& a = ctx.args;
    const QString verb = a.value(0);
    int id = 0;
    QString name;
    // add needs exactly four arguments, so a NAME with spaces must come as one argument; "add
    // --parent 3 Holidays" gives parent 3 and name "Holidays".
    if (verb == QLatin1String("add") && a.size() == 4 && a[1] == QLatin1String("--parent")) {
        if (!parseCategoryId(ctx, a[2], id)) return CliUsage;
        name = a[3];
    } else if (verb == QLatin1String("rename") && a.size() == 3) {
        if (!parseCategoryId(ctx, a[1], id)) return CliUsage;
        name = a[2];
    } else if (verb == QLatin1String("delete") && a.size() == 2) {
        if (!parseCategoryId(ctx, a[1], id)) return CliUsage;
    } else {
        return CliUsage;
    }
    // The name is checked before the library opens, so a bad call costs no connection; TrimBlanks
    // makes a name of only spaces count as blank.
    if (verb != QLatin1String("delete") && TrimBlanks(name).isEmpty()) {
        ctx.err << "a category needs a name\n";
        return CliUsage;
    }
    DbConnection conn;
    // A library that does not open is a usage error (2), following the exit code rule for no
    // library.
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    try {
        if (verb == QLatin1String("add")) return add(ctx, conn, id, name);
        if (verb == QLatin1String("rename")) return rename(ctx, conn, id, name);
        // Only delete can reach here, since parsing returned early for any other verb.
        return remove(ctx, conn, id);
    } catch (const DbError& e) {
        ctx.err << e.message << "\n";
        return CliItemFailed;
    }
}

CliCommand reg("category", "add --parent ID NAME | rename ID NAME | delete ID", runCategory);
} // namespace
