#pragma once
// Rows of sType: the category tree. Database failures throw DbError.

#include "store/DbConnection.h"

#include <QString>

#include <vector>

struct Category {
    int ID = 0;
    int UPID = 0;
    QString sType;
    int img = 0;
};

// Every category, ordered by name as the tree shows siblings.
std::vector<Category> ListCategories(DbConnection& conn);
// Adds a child of parent with icon 0; returns the new ID.
int AddCategory(DbConnection& conn, int parent, const QString& name);
void RenameCategory(DbConnection& conn, int id, const QString& name);

enum class CategoryDelete { Deleted, IsTop, HasPictures, HasChildren };
// Deletes a category unless a guard stops it; link rows count as pictures.
CategoryDelete DeleteCategory(DbConnection& conn, int id);
// The message for a refused delete ("不能删除最顶项", ...); empty for Deleted.
QString CategoryDeleteMessage(CategoryDelete result);
