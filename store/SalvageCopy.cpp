/*
 * Rebuilds a library from a damaged file. CreateLibraryWith makes an empty target, and
 * ScanPageRecords walks the damaged file, passing each record to Salvage::take and each inner page
 * with its parent to noteInnerPage. Salvage::finish then decides which table each index page
 * belongs to, counts what was found, moves orphaned rows under category 1 and raises the
 * autoincrement counters. Because the table a page belonged to is not known, records are sorted by
 * column count against the target's own tables. All writes share one transaction; afterwards,
 * quick_check and a row count must both pass before the result is returned.
 */
#include "store/SalvageCopy.h"

#include "store/DbQuery.h"
#include "store/PageRecords.h"
#include "store/PicRecord.h"
#include "store/Schema.h"
#include "store/SettingsTable.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
// Which table a row belongs to, told by its number of columns (each table of the library has
// its own), and for the two-column tables by the kind of the second value.
enum class RowKind { Category, Picture, Setting, Counter, Schema, Other };

// Column counts of sType, Pic and TbSet in the target, read once in the constructor.
struct TableShapes {
    int categories = 0;
    int pictures = 0;
    int settings = 0;
};

// The order of the tests matters: a Pic-shaped record is taken for a picture before any other
// test. A five-value record with text first and a fourth value of type code 1 to 6 is read as a
// schema row; a two-value record whose first value is text is a counter when the second is an
// integer, else a setting.
RowKind kindOf(const PageRecord& r, const TableShapes& shapes) {
    const int columns = int(r.types.size());
    if (columns == shapes.pictures) return RowKind::Picture;
    if (columns == shapes.categories) return RowKind::Category;
    if (columns == 5 && IsTextType(r.types[0]) && r.types[3] >= 1 && r.types[3] <= 6) return RowKind::Schema;
    if (columns == 2 && IsTextType(r.types[0]))
        return IsIntegerType(r.types[1]) ? RowKind::Counter : RowKind::Setting;
    return RowKind::Other;
}

class Salvage {
public:
    Salvage(DbConnection& target, const QString& picKey) : target_(target), picKey_(picKey) {
        shapes_ = {int(target.columns(QStringLiteral("sType")).size()),
                   int(target.columns(QStringLiteral("Pic")).size()),
                   int(target.columns(QStringLiteral("TbSet")).size())};
    }

    void take(const PageRecord& r) {
        // Only entries of two integers are collected, grouped by page. finish decides later
        // whether each page belongs to the picture index.
        if (r.index) {
            // Entries of the one-number indexes name rows of pictures or categories; which
            // index a page belongs to is settled when the schema and the inner pages are known.
            if (r.values && r.types.size() == 2 && IsIntegerType(r.types[0]) && IsIntegerType(r.types[1]))
                indexPages_[r.page] << r.rowid;
            return;
        }
        // Page 1 holds the schema table's root, so every record there goes to takeSchema, which
        // ignores records that do not have five values.
        if (r.page == 1 || kindOf(r, shapes_) == RowKind::Schema) return takeSchema(r);
        switch (kindOf(r, shapes_)) {
        case RowKind::Picture:
            return takePicture(r);
        case RowKind::Category:
            // A category whose values did not read is remembered as lost by its rowid.
            if (!r.values) return void(lostCategories_.insert(r.rowid));
            // OR REPLACE: when the same category rowid appears more than once, the copy seen last
            // is kept.
            insertRow(QStringLiteral("INSERT OR REPLACE INTO sType VALUES (%1)"), r);
            categories_.insert(r.rowid);
            return;
        case RowKind::Setting:
            if (!r.values) return;
            target_.exec(QStringLiteral("INSERT OR REPLACE INTO TbSet VALUES (?, ?)"), *r.values);
            // Stored in lower case so that finish can match SettingKeys regardless of case.
            settings_.insert(r.values->at(0).toString().toLower());
            return;
        case RowKind::Counter:
            // Keeps the highest sequence value seen for each table name.
            if (r.values)
                counters_[r.values->at(0).toString()] =
                    qMax(counters_[r.values->at(0).toString()], r.values->at(1).toLongLong());
            return;
        default:
            return;
        }
    }

    void noteInnerPage(quint32 page, quint32 parent) { parents_[page] = parent; }

    SalvageResult finish() {
        SalvageResult result;
        // Pictures include those whose values were lost. Example: salvaged {1, 2}, lost {3}, and a
        // Pic index listing {1, 2, 3, 4} give pictures 4, salvagedPictures 2 and highestPictureId
        // 4, unless the Pic counter is higher.
        QSet<qint64> known = pictures_ + lostPictures_;
        for (auto it = indexPages_.begin(); it != indexPages_.end(); ++it) {
            const QSet<qint64> ids(it.value().begin(), it.value().end());
            if (indexOfPictures(it.key(), ids))
                known += ids;
            else
                lostCategories_ += ids - categories_;
        }
        result.pictures = known.size();
        result.salvagedPictures = pictures_.size();
        result.damagedPictures = damaged_;
        std::sort(result.damagedPictures.begin(), result.damagedPictures.end());
        const qint64 maxKnown = known.isEmpty() ? 0 : *std::max_element(known.begin(), known.end());
        result.highestPictureId = qMax(maxKnown, counters_.value(QStringLiteral("Pic")));
        // A category lost in one place but salvaged in another is not counted as lost.
        result.lostCategories = (lostCategories_ - categories_).size();
        for (const QString& key : SettingKeys())
            if (!settings_.contains(key.toLower())) result.resetSettings << key;
        // Refiling runs before the counters are set, so that orphans are reattached to category 1.
        result.refiledPictures = refile();
        keepCounter(QStringLiteral("Pic"), result.highestPictureId);
        const qint64 maxCategory =
            categories_.isEmpty() ? 1 : *std::max_element(categories_.begin(), categories_.end());
        keepCounter(QStringLiteral("sType"), qMax(maxCategory, counters_.value(QStringLiteral("sType"))));
        return result;
    }

private:
    void insertRow(const QString& statement, const PageRecord& r) {
        QVariantList values = *r.values;
        // The record keeps NULL in the ID position, so the rowid is written there; one "?" is
        // added per value.
        values[0] = r.rowid; // the ID column is the rowid; the record keeps NULL in its place
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        target_.exec(statement.arg(marks.join(QLatin1Char(','))), values);
    }

    void takePicture(const PageRecord& r) {
        if (!r.values) return void(lostPictures_.insert(r.rowid));
        // The first copy of a picture wins. The check must come before the INSERT, which has no OR
        // REPLACE and would fail on a second row with the same rowid.
        if (pictures_.contains(r.rowid)) return;
        insertRow(QStringLiteral("INSERT INTO Pic VALUES (%1)"), r);
        pictures_.insert(r.rowid);
        // A holder whose picture or thumbnail no longer decodes is kept for its texts, and named.
        const QVariantList& v = *r.values;
        // Pic ends with LinkID, SmallPic and PicData, so their positions are counted from the end
        // of the values.
        const int linkAt = int(v.size()) - 3;
        // A link holds no picture of its own, so there is nothing to check.
        if (v[linkAt].toLongLong() > 0) return;
        const QByteArray picture = v.last().toByteArray();
        const QByteArray thumbnail = v[v.size() - 2].toByteArray();
        // A 1 x 1 cover decodes at the smallest scale, which is enough to prove the value
        // deciphers and decodes without decoding it at full size.
        if (!DecodeStoredPicture(picture, picKey_, QSize(1, 1)).ok() ||
            !DecodeStoredThumbnail(thumbnail, picKey_).ok())
            damaged_ << r.rowid;
    }

    void takeSchema(const PageRecord& r) {
        if (!r.values || r.values->size() != 5) return;
        const QVariantList& v = *r.values;
        // For an index row, maps its root page (the fourth value) to its table (the third value).
        if (v[0].toString() == QLatin1String("index"))
            indexRoots_[quint32(v[3].toLongLong())] = v[2].toString();
    }

    quint32 rootOf(quint32 page) const {
        // Climbs from a page through its recorded parents; the 64-step cap ends the walk when
        // damaged pages form a cycle.
        for (int steps = 0; parents_.contains(page) && steps < 64; ++steps)
            page = parents_.value(page);
        return page;
    }

    // With the schema on page 1, an index page's tree names its table. Without it, a page whose
    // entries all name known categories is taken for the category index.
    bool indexOfPictures(quint32 page, const QSet<qint64>& ids) const {
        const auto table = indexRoots_.constFind(rootOf(page));
        if (table != indexRoots_.constEnd())
            return table.value().compare(QLatin1String("Pic"), Qt::CaseInsensitive) == 0;
        // A page with no entries is never taken for the picture index.
        return !ids.isEmpty() && !categories_.contains(ids);
    }

    qint64 refile() {
        // A category whose parent is lost would show nowhere, nor would its pictures.
        target_.exec(
            QStringLiteral("UPDATE sType SET UPID = 1 WHERE ID <> 1 AND UPID NOT IN (SELECT ID FROM sType)"));
        // Returns the number of pictures whose category is missing and which were moved into
        // category 1.
        return target_.exec(QStringLiteral("UPDATE Pic SET TID = 1 WHERE TID NOT IN (SELECT ID FROM sType)"));
    }

    void keepCounter(const QString& table, qint64 value) {
        // Only ever raises the counter. With seq 10 and value 7, the update changes nothing and
        // the insert is skipped because the row exists, so seq stays 10. With no row for the
        // table, one is inserted.
        if (target_.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
                         {value, table, value}) == 0)
            target_.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS"
                                        " (SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                         {table, value, table});
    }

    DbConnection& target_;
    const QString picKey_;
    TableShapes shapes_;
    QSet<qint64> pictures_, lostPictures_, categories_, lostCategories_;
    QList<qint64> damaged_;
    QSet<QString> settings_;
    QHash<QString, qint64> counters_;
    QHash<quint32, QList<qint64>> indexPages_;
    QHash<quint32, QString> indexRoots_;
    QHash<quint32, quint32> parents_;
};
} // namespace

SalvageResult SalvageLibrary(const QString& damaged, const QString& target, const QString& password,
                             int kdfIter, const QString& picKey) {
    const QString connStr = DbConnectionString::make(target, {password, kdfIter});
    CreateLibraryWith(connStr);
    DbConnection conn;
    conn.open(connStr);
    // The finished file is synced whole before it is used; a journal of its own would only cost.
    conn.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // With synchronous off, the engine does not wait for each write to reach the disk during the
    // rebuild.
    conn.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    DbTransaction tx(conn);
    Salvage salvage(conn, picKey);
    const PageScan scan = ScanPageRecords(
        damaged, password.toUtf8(), kdfIter, [&](const PageRecord& r) { salvage.take(r); },
        [&](quint32 page, quint32 parent) { salvage.noteInnerPage(page, parent); });
    // A scan error ends the salvage before finish runs and before the commit.
    if (!scan.error.isEmpty()) throw DbError(0, scan.error);
    if (scan.intactPages == 0)
        throw DbError(0,
                      QStringLiteral("no page of %1 deciphers with the library's key: it is another key's or"
                                     " no library, or its first 16 bytes (the salt of the key) are damaged;"
                                     " nothing can be recovered")
                          .arg(damaged));
    SalvageResult result = salvage.finish();
    tx.commit();
    // The rebuilt file must pass the engine's own check and hold what was written to it.
    DbQuery check(conn, QStringLiteral("PRAGMA quick_check"));
    // quick_check must return exactly one row, and that row must read "ok".
    if (!check.next() || check.text(0) != QLatin1String("ok") || check.next())
        throw DbError(0, QStringLiteral("the rebuilt library is damaged"));
    DbQuery count(conn, QStringLiteral("SELECT count(*) FROM Pic"));
    // Each salvaged picture was inserted exactly once, so the table must hold exactly
    // salvagedPictures rows.
    if (!count.next() || count.integer(0) != result.salvagedPictures)
        throw DbError(0, QStringLiteral("the rebuilt library does not hold every row"));
    result.pages = scan.pages;
    result.intactPages = scan.intactPages;
    result.expectedPages = scan.headerPages;
    return result;
}
