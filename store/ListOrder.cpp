/*
 * Builds the order of a picture list in two stages. ListOrderQuery runs one SELECT of ID, plus the
 * sort value unless sorting by ID, and read() pulls rows in batches into ListKeys. Each value is
 * stored as a tag byte and bytes that compare with memcmp in list order. SortListKeys then sorts
 * those keys with no connection, splitting large lists over two threads and merging the halves.
 * The caller constructs the query, calls read() until it returns false, and moves keys() into
 * SortListKeys; ListOrder does all three.
 */
#include "store/ListOrder.h"

#include "store/DbQuery.h"
#include "store/Schema.h"
#include "store/TextCollation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <thread>

namespace {
// Type tags in the engine's own order: NULL, numbers, texts, blobs.
enum Tag : char { NullTag, NumberTag, TextTag, BlobTag };

// A double as eight bytes that compare as the numbers do.
void appendNumber(double number, std::string& out) {
    // A positive number gets its sign bit set and a negative one has every bit inverted, so byte
    // order matches numeric order: 1.0 (0x3FF0…) becomes 0xBFF0…, -1.0 (0xBFF0…) becomes 0x400F…,
    // and -1.0 sorts first.
    quint64 bits = std::bit_cast<quint64>(number);
    bits = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(char(bits >> shift));
}

// Integers go through real(), so they compare with reals on one scale. Texts and blobs carry no
// length; before() settles a shared prefix by length.
void appendValue(const DbQuery& query, int i, std::string& out) {
    switch (query.kind(i)) {
    case DbQuery::Kind::Null:
        out.push_back(NullTag);
        return;
    case DbQuery::Kind::Integer:
    case DbQuery::Kind::Real:
        out.push_back(NumberTag);
        appendNumber(query.real(i), out);
        return;
    case DbQuery::Kind::Text:
    case DbQuery::Kind::Blob: {
        out.push_back(query.kind(i) == DbQuery::Kind::Text ? TextTag : BlobTag);
        const QByteArrayView bytes = query.raw(i);
        out.append(bytes.data(), size_t(bytes.size()));
        return;
    }
    }
}

struct Entry {
    const char* value;
    size_t size;
    int id;
};

// Equal value bytes fall back to the ID, so no two rows tie.
bool before(const Entry& a, const Entry& b) {
    if (const int c = std::memcmp(a.value, b.value, std::min(a.size, b.size)); c != 0) return c < 0;
    if (a.size != b.size) return a.size < b.size;
    return a.id < b.id;
}

// Rows [from, to) sorted, their texts turned into collation keys first when they sort in reading
// order (the keys then live in `arena`).
std::vector<Entry> sortedRun(const ListKeys& keys, size_t from, size_t to, std::string& arena) {
    const auto valueOf = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : keys.ends[i - 1];
        return std::string_view(keys.values).substr(begin, keys.ends[i] - begin);
    };
    std::vector<Entry> run;
    run.reserve(to - from);
    if (keys.readingOrder) {
        ReadingKeys collation;
        std::vector<size_t> ends;
        ends.reserve(to - from);
        for (size_t i = from; i < to; ++i) {
            const std::string_view value = valueOf(i);
            if (value.front() == TextTag) {
                arena.push_back(TextTag);
                collation.Append(value.substr(1), arena);
            } else {
                arena.append(value);
            }
            ends.push_back(arena.size());
        }
        // Entries point into the arena only after every row has been appended, because appending
        // may move the string's buffer.
        size_t begin = 0;
        for (size_t i = from; i < to; ++i) {
            const size_t end = ends[i - from];
            run.push_back({arena.data() + begin, end - begin, keys.ids[i]});
            begin = end;
        }
    } else {
        for (size_t i = from; i < to; ++i) {
            const std::string_view value = valueOf(i);
            run.push_back({value.data(), value.size(), keys.ids[i]});
        }
    }
    std::sort(run.begin(), run.end(), before);
    return run;
}

// Below this the second thread costs more than it saves.
constexpr size_t SplitAbove = 1 << 15;
} // namespace

namespace {
// The narrowest index that holds every column a list reads (the row's ID is in each), or none.
const char* narrowIndex(DbConnection& conn, const QString& sortValue, const PicFilter& filter) {
    // With conditions but no list of columns, what the filter reads is unknown, so no index is
    // named.
    if (!filter.conditions.isEmpty() && filter.columns.isEmpty()) return nullptr;
    QStringList read = filter.columns;
    read << sortValue;
    const auto only = [&](const QStringList& held) {
        return std::all_of(read.begin(), read.end(),
                           [&](const QString& column) { return held.contains(column, Qt::CaseInsensitive); });
    };
    // Sorting by ID with no filter columns reads only ID, so the category index serves when
    // present; sorting by PicName needs the title index.
    if (only({QStringLiteral("ID")}) && HasIndex(conn, CategoryIndexName)) return CategoryIndexName;
    if (only({QStringLiteral("ID"), QStringLiteral("PicName")}) && HasIndex(conn, TitleIndexName))
        return TitleIndexName;
    return nullptr;
}
} // namespace

ListOrderQuery::ListOrderQuery(DbConnection& conn, int category, const QString& sortColumn,
                               const PicFilter& filter) {
    const ListSort sort = ListSortOf(conn, sortColumn);
    keys_.readingOrder = sort.readingOrder;
    const bool byId = sort.value.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    const QString select = QStringLiteral("SELECT ID") + (byId ? QString() : QStringLiteral(", ") + sort.value);
    QVariantList params;
    const QString sql = select + ListSource(conn, category, filter, params, narrowIndex(conn, sort.value, filter));
    query_ = std::make_unique<DbQuery>(conn, sql, params);
}

ListOrderQuery::~ListOrderQuery() = default;

bool ListOrderQuery::read(int rows) {
    if (!query_) return false;
    const bool byValue = query_->columnCount() > 1;
    for (int n = 0; n < rows; ++n) {
        // The statement is dropped once it runs out, so every later call returns false at once.
        if (!query_->next()) {
            query_.reset();
            return false;
        }
        keys_.ids.push_back(int(query_->integer(0)));
        if (!byValue) continue;
        appendValue(*query_, 1, keys_.values);
        keys_.ends.push_back(keys_.values.size());
    }
    return true;
}

std::vector<int> SortListKeys(ListKeys keys) {
    if (keys.ends.empty()) {
        std::vector<int> ids = std::move(keys.ids);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int> ids(keys.ids.size());
    // Two halves, one on each core, then merged.
    const size_t count = ids.size(), middle = count > SplitAbove ? count / 2 : count;
    // Each half keeps its own arena, so the two threads never append to one string.
    std::string lowArena, highArena;
    std::vector<Entry> high;
    std::thread other;
    if (middle < count) other = std::thread([&] { high = sortedRun(keys, middle, count, highArena); });
    std::vector<Entry> low = sortedRun(keys, 0, middle, lowArena);
    if (other.joinable()) other.join();
    auto a = low.begin(), b = high.begin();
    for (int& id : ids) {
        // Taking from the high run only when strictly before keeps before()'s total order across
        // the merge.
        const bool fromHigh = a == low.end() || (b != high.end() && before(*b, *a));
        id = (fromHigh ? b++ : a++)->id;
    }
    return ids;
}

std::vector<int> ListOrder(DbConnection& conn, int category, const QString& sortColumn, const PicFilter& filter) {
    ListOrderQuery query(conn, category, sortColumn, filter);
    while (query.read(4096)) {
    }
    return SortListKeys(std::move(query.keys()));
}
