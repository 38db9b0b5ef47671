/*
 * Reads and changes the sType category tree, whose rows hold an ID, a parent UPID, a name and an
 * img number. Deletion refuses the top row and rows still in use, and CategoryDeleteMessage turns
 * each refusal into text.
 */
#include "store/CategoryTable.h"

#include "store/DbQuery.h"
#include "store/TextCollation.h"

std::vector<Category> ListCategories(DbConnection& conn) {
    // Names sort in the order InReadingOrder gives the column; equal names fall back to ID.
    DbQuery query(conn, QStringLiteral("SELECT ID, UPID, sType, img FROM sType ORDER BY %1, ID")
                            .arg(InReadingOrder(QStringLiteral("sType"))));
    std::vector<Category> result;
    while (query.next())
        result.push_back(
            {int(query.integer(0)), int(query.integer(1)), query.text(2), int(query.integer(3))});
    return result;
}

int AddCategory(DbConnection& conn, int parent, const QString& name) {
    // New categories start with img 0; the result is the last inserted row ID.
    conn.exec(QStringLiteral("INSERT INTO sType (UPID, sType, img) VALUES (?, ?, 0)"), {parent, name});
    return int(conn.lastInsertId());
}

void RenameCategory(DbConnection& conn, int id, const QString& name) {
    conn.exec(QStringLiteral("UPDATE sType SET sType = ? WHERE ID = ?"), {name, id});
}

CategoryDelete DeleteCategory(DbConnection& conn, int id) {
    // Checked in this order: the top ID 1, then pictures whose TID points here, then child
    // categories, so only an unused leaf is deleted.
    if (id == 1) return CategoryDelete::IsTop;
    const auto any = [&](const char* sql) {
        DbQuery query(conn, QString::fromLatin1(sql), {id});
        return query.next();
    };
    if (any("SELECT 1 FROM Pic WHERE TID = ? LIMIT 1")) return CategoryDelete::HasPictures;
    if (any("SELECT 1 FROM sType WHERE UPID = ? LIMIT 1")) return CategoryDelete::HasChildren;
    conn.exec(QStringLiteral("DELETE FROM sType WHERE ID = ?"), {id});
    return CategoryDelete::Deleted;
}

QString CategoryDeleteMessage(CategoryDelete result) {
    switch (result) {
    case CategoryDelete::IsTop:
        return QStringLiteral("不能删除最顶项");
    case CategoryDelete::HasPictures:
        return QStringLiteral("有图片者不能删除");
    case CategoryDelete::HasChildren:
        return QStringLiteral("有子项者不能删除");
    case CategoryDelete::Deleted:
        break;
    }
    return QString();
}
