#pragma once
// The order of a picture list without its texts: the IDs of a category's rows (or of a find's), as
// the list shows them sorted. The IDs and sort values are read from an index a few at a time on
// the connection's thread; the sort itself needs no connection and may run on any thread. The
// texts of a row are read when it is shown.

#include "store/PicTable.h"

#include <memory>
#include <string>
#include <vector>

// What the read gives the sort: each row's ID and its sort value as bytes that compare as the
// list sorts (a type tag, then the value), texts in reading order still in UTF-8.
struct ListKeys {
    std::vector<int> ids;
    std::string values;
    std::vector<size_t> ends; // the end of row i's value in `values`; empty when sorting by ID
    bool readingOrder = false;
};

class ListOrderQuery {
public:
    // Throws DbError for a column the list cannot sort by.
    ListOrderQuery(DbConnection& conn, int category, const QString& sortColumn, const PicFilter& filter = {});
    ~ListOrderQuery();

    // Reads up to `rows` more rows; false once every row has been read and the statement is done.
    bool read(int rows);
    ListKeys& keys() { return keys_; }

private:
    std::unique_ptr<DbQuery> query_;
    ListKeys keys_;
};

// The IDs in list order: by sort value, equal values by ID. Needs no connection.
std::vector<int> SortListKeys(ListKeys keys);

// Reads and sorts at once, for callers that need not share the thread (the command line).
std::vector<int> ListOrder(DbConnection& conn, int category, const QString& sortColumn, const PicFilter& filter = {});
