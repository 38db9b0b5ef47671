#pragma once
// Rows of Pic: holder rows carry their own enciphered picture and thumbnail, link rows name
// their holder in LinkID. Database failures throw DbError.

#include "store/DbConnection.h"
#include "store/DbQuery.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

// The text and number columns of a row.
struct PicRow {
    int ID = 0;
    int TID = 0;
    QString PicName;
    QString PicPath;
    QDateTime AddAt;
    QDateTime ModifyDate;
    QString Memo1, Memo2, Memo3, Memo4, Memo5;
    QString SizeX;
    int WidthX = 0;
    int HeightX = 0;
    QString ColorX;
    int LinkID = 0;

    // The row whose PicData and SmallPic this row shows.
    int HolderID() const { return LinkID > 0 ? LinkID : ID; }
};

// Inserts a holder row into category row.TID with the enciphered picture and thumbnail, in one
// transaction. ID, AddAt and LinkID are left to the database. Returns the new ID.
int InsertPicture(DbConnection& conn, const PicRow& row, const QByteArray& picData,
                  const QByteArray& smallPic);
// A link in category tid to the picture of row id (to its holder when id is itself a link).
// Returns the new ID, or 0 when there is no row id.
int InsertLink(DbConnection& conn, int id, int tid);
// A copy of row id in category tid, pictures and LinkID included. Returns the new ID or 0.
int CopyPicture(DbConnection& conn, int id, int tid);
// Deletes the row and every link row naming it. Returns the rows removed.
int DeletePicture(DbConnection& conn, int id);
// Files row id under category tid. Returns the rows changed (0 or 1).
int MovePicture(DbConnection& conn, int id, int tid);
// Writes a new picture and thumbnail into row id, which becomes a holder of its own. Returns the
// rows changed (0 when there is no row id).
int SavePictureData(DbConnection& conn, int id, const QByteArray& picData, const QByteArray& smallPic,
                    int width, int height, const QString& sizeX, const QDateTime& modifyDate);
// Writes the title and the five remarks of row id.
void SavePicTexts(DbConnection& conn, const PicRow& row);

std::optional<PicRow> ReadPicRow(DbConnection& conn, int id);
// The rows of these IDs that exist, in the order asked.
std::vector<PicRow> ReadPicRows(DbConnection& conn, const std::vector<int>& ids);
// The enciphered picture a row shows, taken from its holder when it is a link; nothing when
// the holder is gone.
std::optional<QByteArray> ReadPicData(DbConnection& conn, const PicRow& row);

struct PicThumb {
    QByteArray SmallPic; // enciphered
    int WidthX = 0;
    int HeightX = 0;
};
// The thumbnail a row shows: from the row itself when linkId is 0, else from its holder.
std::optional<PicThumb> ReadThumbnail(DbConnection& conn, int id, int linkId);

// The thumbnail query of a walk over many rows, prepared once and run for every row: preparing it
// afresh each time costs more than running it.
class ThumbnailReader {
public:
    explicit ThumbnailReader(DbConnection& conn);
    // The SmallPic a row shows (its holder's for a link); empty when there is none.
    QByteArray Read(const PicRow& row);

private:
    DbQuery query_;
};

// Extra conditions for the list (the find command): " AND ..." pieces with "?" placeholders,
// written by our code, and the values bound to them.
struct PicFilter {
    QString conditions;
    QVariantList params;
    // The columns the conditions read, so that a list can be read from a narrower index; empty
    // conditions read none, and conditions without their columns are read from the list index.
    QStringList columns;
};

// The columns the list query may be sorted by: every text and number column of Pic.
bool IsSortColumn(DbConnection& conn, const QString& name);
// What a list sorted by a column sorts by: the value (the table's spelling of the column, SizeX
// by its number) and whether it is a text in reading order.
struct ListSort {
    QString value;
    bool readingOrder = false;
    // The ORDER BY term.
    QString orderBy() const;
};
// Throws DbError for a column the list cannot sort by.
ListSort ListSortOf(DbConnection& conn, const QString& sortColumn);
// " FROM ... WHERE ..." of the rows of a category (category 1: every row) that pass the filter,
// read from the named index (by default the list index); `params` receives the values to bind.
QString ListSource(DbConnection& conn, int category, const PicFilter& filter, QVariantList& params,
                   const char* index = nullptr);
// The rows of a category (category 1: every row) without the picture columns, sorted by the
// engine ascending by a column name (SizeX by its number), all at once. Lists of any size read
// their order apart (ListOrder) and their rows as they show them. An unknown sort column throws
// DbError.
std::vector<PicRow> ListPictures(DbConnection& conn, int category, const QString& sortColumn,
                                 const PicFilter& filter = {});

// Holder rows' IDs, in ID order (for checks over every stored picture).
std::vector<int> HolderIDs(DbConnection& conn);
// The stored picture and thumbnail of a holder row, enciphered.
struct PicBlobs {
    QByteArray PicData;
    QByteArray SmallPic;
};
std::optional<PicBlobs> ReadPicBlobs(DbConnection& conn, int id);
