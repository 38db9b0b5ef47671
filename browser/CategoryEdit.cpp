/*
 * Checks and applies the category commands. Answers are trimmed, and a blank one does nothing.
 * checkName throws DbError before AddCategory or RenameCategory runs, so a rejected name writes
 * nothing.
 */
#include "browser/CategoryEdit.h"

#include "shell/UnitLib.h"

#include <algorithm>

namespace {
// A name is one line of a tree and of a file name: no control characters, and no longer than the
// column is meant to hold.
void checkName(const QString& name) {
    // size() counts UTF-16 units, so characters outside the basic plane count twice against
    // CategoryNameMax.
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (control || name.size() > CategoryNameMax)
        throw DbError(0, QStringLiteral("类别名称不能含控制字符，最长 %1 个字符").arg(CategoryNameMax));
}
} // namespace

std::optional<int> NewCategory(DbConnection& conn, int parent, const QString& answer) {
    const QString name = TrimBlanks(answer);
    if (name.isEmpty()) return std::nullopt;
    checkName(name);
    return AddCategory(conn, parent, name);
}

bool RenameCategoryTo(DbConnection& conn, int id, const QString& current, const QString& answer) {
    const QString name = TrimBlanks(answer);
    if (name.isEmpty() || name == current) return false;
    checkName(name);
    RenameCategory(conn, id, name);
    return true;
}

// With IDs 4, 7, 9: deleting 7 gives 9, deleting 9 gives 7, and deleting the only entry gives 0.
// An ID not in the list gives the first, 4.
int CategoryAfterDelete(const std::vector<Category>& before, int deleted) {
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].ID != deleted) continue;
        if (i + 1 < before.size()) return before[i + 1].ID;
        return i > 0 ? before[i - 1].ID : 0;
    }
    return before.empty() ? 0 : before.front().ID;
}

// Returns a copy; with duplicate IDs the first match wins.
std::optional<Category> FindCategory(const std::vector<Category>& categories, int id) {
    for (const Category& c : categories)
        if (c.ID == id) return c;
    return std::nullopt;
}
