/*
 * Reads and writes rows of the Pic table through DbConnection and DbQuery: inserting, linking,
 * copying, moving, deleting and updating rows, and reading single rows, batches, pictures,
 * thumbnails and sorted lists. Every read of a whole row selects RowColumns, so readRow can take
 * the values by position. A link row has no picture of its own; picture reads go to HolderID, and
 * deleting a holder also deletes the rows that link to it. A list query is built from two parts:
 * ListSortOf supplies the ORDER BY term, and ListSource supplies the FROM and WHERE clauses with
 * the parameters to bind.
 */
#include "store/PicTable.h"

#include "store/Schema.h"
#include "store/TextCollation.h"

#include <QScopeGuard>

namespace {
// Every column but the two pictures, in table order.
const QString RowColumns =
    QStringLiteral("ID, TID, PicName, PicPath, AddAt, ModifyDate, Memo1, Memo2, Memo3, Memo4, Memo5, SizeX,"
                   " WidthX, HeightX, ColorX, LinkID");
// The columns a link or a copy carries over from its source.
const QString CopiedColumns =
    QStringLiteral("PicName, PicPath, AddAt, ModifyDate, Memo1, Memo2, Memo3, Memo4, Memo5, SizeX, WidthX,"
                   " HeightX, ColorX");

// Takes values by position, so the indices must follow the order of RowColumns; the integer
// columns are narrowed to int.
PicRow readRow(const DbQuery& q) {
    PicRow row;
    row.ID = int(q.integer(0));
    row.TID = int(q.integer(1));
    row.PicName = q.text(2);
    row.PicPath = q.text(3);
    row.AddAt = q.date(4);
    row.ModifyDate = q.date(5);
    row.Memo1 = q.text(6);
    row.Memo2 = q.text(7);
    row.Memo3 = q.text(8);
    row.Memo4 = q.text(9);
    row.Memo5 = q.text(10);
    row.SizeX = q.text(11);
    row.WidthX = int(q.integer(12));
    row.HeightX = int(q.integer(13));
    row.ColorX = q.text(14);
    row.LinkID = int(q.integer(15));
    return row;
}

// Builds the new row in category tid with INSERT ... SELECT from row id: CopiedColumns are taken
// as they are, and extraColumns are filled from the extraValues expressions over the source row.
// The bound values are tid first, then id. When no row has that ID, the SELECT yields nothing and
// exec reports 0. The function then returns 0 rather than reading lastInsertId.
int insertFrom(DbConnection& conn, int id, int tid, const QString& extraColumns, const QString& extraValues) {
    const int changed = conn.exec(QStringLiteral("INSERT INTO Pic (TID, %1, %2) SELECT ?, %1, %3"
                                                 " FROM Pic WHERE ID = ?")
                                      .arg(CopiedColumns, extraColumns, extraValues),
                                  {tid, id});
    return changed == 1 ? int(conn.lastInsertId()) : 0;
}

// An empty value counts as no picture, the same as a missing row.
std::optional<QByteArray> nonEmpty(QByteArray bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}
} // namespace

int InsertPicture(DbConnection& conn, const PicRow& row, const QByteArray& picData,
                  const QByteArray& smallPic) {
    DbTransaction tx(conn);
    conn.exec(QStringLiteral("INSERT INTO Pic (TID, PicName, PicPath, ModifyDate, Memo1, Memo2,"
                             " Memo3, Memo4, Memo5, SizeX, WidthX, HeightX, ColorX, SmallPic,"
                             " PicData) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {row.TID, row.PicName, row.PicPath, row.ModifyDate, row.Memo1, row.Memo2, row.Memo3, row.Memo4,
               row.Memo5, row.SizeX, row.WidthX, row.HeightX, row.ColorX, smallPic, picData});
    // Read before the commit, on the same connection, so the ID is the one this insert produced.
    const int id = int(conn.lastInsertId());
    tx.commit();
    return id;
}

// For a source row with LinkID 7, the new row gets LinkID 7. For a holder with ID 5 and LinkID 0
// or NULL, it gets LinkID 5.
int InsertLink(DbConnection& conn, int id, int tid) {
    // A link to a link names the holder, so LinkID never points at another link.
    return insertFrom(conn, id, tid, QStringLiteral("LinkID"),
                      QStringLiteral("CASE WHEN IFNULL(LinkID, 0) > 0 THEN LinkID ELSE ID END"));
}

// LinkID is copied as well, so a copy of a link is another link to the same holder, while a copy
// of a holder carries its own picture columns.
int CopyPicture(DbConnection& conn, int id, int tid) {
    return insertFrom(conn, id, tid, QStringLiteral("LinkID, SmallPic, PicData"),
                      QStringLiteral("LinkID, SmallPic, PicData"));
}

// Both deletes run in one transaction. Deleting holder 5, which has link rows 8 and 9, returns 3.
int DeletePicture(DbConnection& conn, int id) {
    DbTransaction tx(conn);
    int removed = conn.exec(QStringLiteral("DELETE FROM Pic WHERE ID = ?"), {id});
    removed += conn.exec(QStringLiteral("DELETE FROM Pic WHERE LinkID = ?"), {id});
    tx.commit();
    return removed;
}

// Only this row moves; its links keep their own TID.
int MovePicture(DbConnection& conn, int id, int tid) {
    return conn.exec(QStringLiteral("UPDATE Pic SET TID = ? WHERE ID = ?"), {tid, id});
}

// LinkID = 0 turns a link row into a holder with its own picture. Other rows keep whatever LinkID
// they already had.
int SavePictureData(DbConnection& conn, int id, const QByteArray& picData, const QByteArray& smallPic,
                    int width, int height, const QString& sizeX, const QDateTime& modifyDate) {
    return conn.exec(QStringLiteral("UPDATE Pic SET SmallPic = ?, PicData = ?, WidthX = ?, HeightX = ?,"
                                    " SizeX = ?, ModifyDate = ?, LinkID = 0 WHERE ID = ?"),
                     {smallPic, picData, width, height, sizeX, modifyDate, id});
}

void SavePicTexts(DbConnection& conn, const PicRow& row) {
    conn.exec(QStringLiteral("UPDATE Pic SET PicName = ?, Memo1 = ?, Memo2 = ?, Memo3 = ?,"
                             " Memo4 = ?, Memo5 = ? WHERE ID = ?"),
              {row.PicName, row.Memo1, row.Memo2, row.Memo3, row.Memo4, row.Memo5, row.ID});
}

std::optional<PicRow> ReadPicRow(DbConnection& conn, int id) {
    DbQuery query(conn, QStringLiteral("SELECT %1 FROM Pic WHERE ID = ?").arg(RowColumns), {id});
    if (!query.next()) return std::nullopt;
    return readRow(query);
}

// IDs with no row are skipped, so the result can be shorter than ids.
std::vector<PicRow> ReadPicRows(DbConnection& conn, const std::vector<int>& ids) {
    std::vector<PicRow> rows;
    if (ids.empty()) return rows;
    // All the reads run inside one read transaction.
    const DbReadTransaction reading(conn);
    DbQuery query(conn, QStringLiteral("SELECT %1 FROM Pic WHERE ID = ?").arg(RowColumns), {ids.front()});
    for (size_t i = 0; i < ids.size(); ++i) {
        // The first ID is bound when the query is built; each later ID rebinds the same prepared
        // query.
        if (i > 0) query.rebind({ids[i]});
        if (query.next()) rows.push_back(readRow(query));
    }
    return rows;
}

std::optional<QByteArray> ReadPicData(DbConnection& conn, const PicRow& row) {
    DbQuery query(conn, QStringLiteral("SELECT PicData FROM Pic WHERE ID = ?"), {row.HolderID()});
    if (!query.next()) return std::nullopt;
    return nonEmpty(query.bytes(0));
}

// NULL or empty SmallPic gives nothing. WidthX and HeightX also come from the row that was read,
// which is the holder when linkId > 0.
std::optional<PicThumb> ReadThumbnail(DbConnection& conn, int id, int linkId) {
    DbQuery query(conn, QStringLiteral("SELECT SmallPic, WidthX, HeightX FROM Pic WHERE ID = ?"),
                  {linkId > 0 ? linkId : id});
    if (!query.next() || query.isNull(0)) return std::nullopt;
    PicThumb thumb{query.bytes(0), int(query.integer(1)), int(query.integer(2))};
    if (thumb.SmallPic.isEmpty()) return std::nullopt;
    return thumb;
}

// Prepared once with a placeholder value of 0; Read rebinds it for each row.
ThumbnailReader::ThumbnailReader(DbConnection& conn)
    : query_(conn, QStringLiteral("SELECT SmallPic FROM Pic WHERE ID = ?"), {0}) {}

QByteArray ThumbnailReader::Read(const PicRow& row) {
    query_.rebind({row.HolderID()});
    // Reset at once, failure or not, so that no read stays open on the connection between rows.
    const auto done = qScopeGuard([this] { query_.reset(); });
    return query_.next() ? query_.bytes(0) : QByteArray();
}

namespace {
// The table's own spelling of a sortable column, or empty.
QString sortColumnName(DbConnection& conn, const QString& name) {
    // Matches the caller's name against the table's own columns, ignoring case, and leaves out the
    // two picture columns. Only a real column name is ever spliced into SQL, never the caller's
    // text.
    for (const QString& column : conn.columns(QStringLiteral("Pic"))) {
        if (column.compare(name, Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String("SmallPic"), Qt::CaseInsensitive) != 0 &&
            column.compare(QLatin1String("PicData"), Qt::CaseInsensitive) != 0)
            return column;
    }
    return QString();
}
} // namespace

ListSort ListSortOf(DbConnection& conn, const QString& sortColumn) {
    const QString column = sortColumnName(conn, sortColumn);
    // Unknown names throw here, before any SQL is built from them.
    if (column.isEmpty()) throw DbError(0, QStringLiteral("no such column to sort by: %1").arg(sortColumn));
    // SizeX stays text in the table but sorts by its number ("100" after "20"); the separator may
    // be the locale's comma. Names and remarks sort as a reader expects; dates and numbers keep
    // their own order.
    static const QStringList readingOrder = {QStringLiteral("PicName"), QStringLiteral("PicPath"),
                                             QStringLiteral("Memo1"),   QStringLiteral("Memo2"),
                                             QStringLiteral("Memo3"),   QStringLiteral("Memo4"),
                                             QStringLiteral("Memo5"),   QStringLiteral("ColorX")};
    if (column.compare(QLatin1String("SizeX"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("CAST(REPLACE(SizeX, ',', '.') AS REAL)"), false};
    // For example, "picname" gives "PicName" in reading order, and "ModifyDate" keeps its stored
    // order.
    return {column, readingOrder.contains(column, Qt::CaseInsensitive)};
}

QString ListSort::orderBy() const {
    // Text columns go through InReadingOrder; other terms are used unchanged.
    return readingOrder ? InReadingOrder(value) : value;
}

bool IsSortColumn(DbConnection& conn, const QString& name) {
    return !sortColumnName(conn, name).isEmpty();
}

QString ListSource(DbConnection& conn, int category, const PicFilter& filter, QVariantList& params,
                   const char* index) {
    // The list index holds every column a list reads; the planner is told to use it, since it
    // cannot tell that a scan of the table would decipher a page or more per row.
    if (!index && HasListIndex(conn)) index = ListIndexName;
    // A caller's index name is used as given; with none and no list index, the query reads plain
    // Pic.
    const QString source =
        index ? QStringLiteral("Pic INDEXED BY %1").arg(QLatin1String(index)) : QStringLiteral("Pic");
    // "WHERE 1=1" lets every filter piece begin with " AND".
    QString sql = QStringLiteral(" FROM %1 WHERE 1=1").arg(source) + filter.conditions;
    // params is replaced with the filter's values, and the category value is appended after them,
    // in the same order as the placeholders appear in sql.
    params = filter.params;
    if (category != 1) {
        sql += QStringLiteral(" AND TID = ?");
        params << category;
    }
    return sql;
}

std::vector<PicRow> ListPictures(DbConnection& conn, int category, const QString& sortColumn,
                                 const PicFilter& filter) {
    const ListSort sort = ListSortOf(conn, sortColumn);
    QVariantList params;
    const QString sql = QStringLiteral("SELECT %1").arg(RowColumns) + ListSource(conn, category, filter, params) +
                        QStringLiteral(" ORDER BY %1, ID").arg(sort.orderBy());
    DbQuery query(conn, sql, params);
    std::vector<PicRow> rows;
    while (query.next())
        rows.push_back(readRow(query));
    return rows;
}

std::vector<int> HolderIDs(DbConnection& conn) {
    // A NULL or non-positive LinkID counts as a holder, the same test HolderID makes.
    DbQuery query(conn, QStringLiteral("SELECT ID FROM Pic WHERE IFNULL(LinkID, 0) <= 0 ORDER BY ID"));
    std::vector<int> ids;
    while (query.next())
        ids.push_back(int(query.integer(0)));
    return ids;
}

std::optional<PicBlobs> ReadPicBlobs(DbConnection& conn, int id) {
    DbQuery query(conn, QStringLiteral("SELECT SmallPic, PicData FROM Pic WHERE ID = ?"), {id});
    if (!query.next()) return std::nullopt;
    // Column 1 is PicData and column 0 is SmallPic, matching the order of the struct's members.
    return PicBlobs{query.bytes(1), query.bytes(0)};
}
