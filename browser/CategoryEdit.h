#pragma once
// The category commands as the tree and morvane-cli both run them. Database failures throw DbError.

#include "store/CategoryTable.h"

#include <optional>

// The longest category name.
inline constexpr int CategoryNameMax = 255;

// Makes a child of `parent` named by the trimmed answer; nothing when the answer is blank.
// Returns the new ID. A name with control characters or longer than CategoryNameMax throws
// DbError with the reason (so does the rename).
std::optional<int> NewCategory(DbConnection& conn, int parent, const QString& answer);
// Renames to the trimmed answer; nothing when it is blank or equal to `current` (letter case
// counts). True when the row was written.
bool RenameCategoryTo(DbConnection& conn, int id, const QString& current, const QString& answer);
// The category the tree moves to once `deleted` is gone: the next in name order, else the one
// before; 0 when none is left.
int CategoryAfterDelete(const std::vector<Category>& before, int deleted);
// The category with this ID, if there is one.
std::optional<Category> FindCategory(const std::vector<Category>& categories, int id);
