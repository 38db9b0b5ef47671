/*
 * Serves the picture list to Qt views from an ordered vector of IDs, a hash from ID to index, and
 * two caches keyed by ID: row texts read lazily from the database, and decoded thumbnails from a
 * loader. data() goes through rowAt, which reads a block of neighbouring rows on a miss, and it
 * asks the loader for a thumbnail when none is cached; loaded thumbnails come back through
 * thumbnailLoaded. Every change to ids_ must be matched in indexOfId_ (by reindexFrom or by
 * removal), because removals, updates and late thumbnails all find their row through IndexOf.
 */
#include "browser/PictureListModel.h"

#include "browser/ThumbnailLoader.h"
#include "store/DbQuery.h"
#include "store/PicTable.h"

#include <algorithm>

PictureListModel::PictureListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString PictureListModel::ColumnCaption(int column) {
    // The captions follow the Column enum: index 0 is ColHide and index 10 is ColSize.
    // QStringList::value gives an empty string outside 0..10.
    static const QStringList captions{
        QStringLiteral("Hide"),     QStringLiteral("ID"),     QStringLiteral("标题"),
        QStringLiteral("备注1"),    QStringLiteral("备注2"),  QStringLiteral("备注3"),
        QStringLiteral("备注4"),    QStringLiteral("备注5"),  QStringLiteral("加入时间"),
        QStringLiteral("修改时间"), QStringLiteral("大小(K)")};
    return captions.value(column);
}

const QImage& PictureListModel::Placeholder() {
    static const QImage blank = [] {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    return blank;
}

int PictureListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int PictureListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PictureListModel::cellText(const PicRow& row, int column) const {
    switch (column) {
    case ColHide:
    case ColTitle:
        return row.PicName;
    case ColID:
        return QString::number(row.ID);
    case ColAddAt:
        return DbDateText(row.AddAt);
    case ColModifyDate:
        return DbDateText(row.ModifyDate);
    case ColSize:
        return row.SizeX;
    default: {
        // The memo columns pick entry column - ColMemo1: column 5 (ColMemo3) gives Memo3.
        const QString* memos[] = {&row.Memo1, &row.Memo2, &row.Memo3, &row.Memo4, &row.Memo5};
        return *memos[column - ColMemo1];
    }
    }
}

namespace {
// Texts are read for this many neighbouring rows at once: a screen's worth in one statement.
constexpr int TextBlock = 64;
} // namespace

void PictureListModel::readBlockAround(int index) const {
    // Without a connection (after Clear, before SetOrder) nothing is read, and rowAt falls back to
    // the bare ID.
    if (!conn_ || !conn_->isOpen()) return;
    // Blocks are aligned to multiples of 64: index 130 of a 150-row list reads rows 128..149,
    // leaving out rows whose texts are already cached.
    const int first = index - index % TextBlock, last = qMin(Count(), first + TextBlock) - 1;
    std::vector<int> wanted;
    for (int i = first; i <= last; ++i)
        if (i != index && !texts_.contains(IdAt(i))) wanted.push_back(IdAt(i));
    // The row asked for goes in last, so that a bound below the block cannot drop it at once.
    wanted.push_back(IdAt(index));
    try {
        for (PicRow& row : ReadPicRows(*conn_, wanted))
            texts_.insert(row.ID, new PicRow(std::move(row)));
    } catch (const DbError&) {
        // An unreadable row shows its ID alone.
    }
}

const PicRow& PictureListModel::rowAt(int index) const {
    const int id = IdAt(index);
    if (!texts_.contains(id)) readBlockAround(index);
    if (const PicRow* row = texts_.object(id)) return *row;
    // A row gone from the table, or not readable: its ID, and no second attempt while it is shown.
    auto* bare = new PicRow;
    bare->ID = id;
    texts_.insert(id, bare);
    return *bare;
}

PicRow PictureListModel::Row(int index) const {
    // Returns a copy, because the reference from rowAt can be evicted by a later read into texts_.
    return rowAt(index);
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    if (role == IdRole) return IdAt(index.row());
    // Only the display, tooltip and thumbnail roles need the row's texts; every other role is
    // answered without a database read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != ThumbnailRole) {
        return role == Qt::TextAlignmentRole && index.column() == ColSize
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    }
    const PicRow& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case Qt::ToolTipRole:
        return index.column() == ColHide ? QVariant(row.PicName) : QVariant();
    default:
        return thumbnailOf(row);
    }
}

QVariant PictureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return ColumnCaption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PictureListModel::Clear() {
    // conn_ is dropped along with the rows, so no texts are read until SetOrder supplies a
    // connection again.
    beginResetModel();
    ids_.clear();
    indexOfId_.clear();
    texts_.clear();
    conn_ = nullptr;
    thumbnails_.clear();
    noThumbnail_.clear();
    if (loader_) loader_->Reset();
    endResetModel();
}

void PictureListModel::SetOrder(DbConnection& conn, std::vector<int> ids, QHash<int, int> indexOfId) {
    // The walk's list was emptied when it began: no second reset for the views.
    if (Count() > 0) Clear();
    conn_ = &conn;
    if (ids.empty()) return;
    beginInsertRows(QModelIndex(), 0, int(ids.size()) - 1);
    ids_ = std::move(ids);
    indexOfId_ = std::move(indexOfId);
    endInsertRows();
}

int PictureListModel::AppendRows(std::vector<PicRow>::const_iterator first,
                                 std::vector<PicRow>::const_iterator last) {
    const int start = Count();
    if (first == last) return start;
    // Appending 3 rows to a list of 10 announces rows 10..12.
    beginInsertRows(QModelIndex(), start, start + int(last - first) - 1);
    for (auto row = first; row != last; ++row) {
        ids_.push_back(row->ID);
        // Appended rows arrive with their texts, so showing them needs no database read.
        texts_.insert(row->ID, new PicRow(*row));
    }
    reindexFrom(start);
    endInsertRows();
    return start;
}

int PictureListModel::FillListItem(const PicRow& row) {
    const std::vector<PicRow> one{row};
    return AppendRows(one.begin(), one.end());
}

int PictureListModel::RemoveIds(const QList<int>& ids) {
    QList<int> indexes;
    for (int id : ids)
        if (const int i = IndexOf(id); i >= 0) indexes << i;
    // Sorted descending and deduplicated, so a repeated ID counts once. Runs are therefore removed
    // from the bottom up, and each removal leaves the lower indexes where they were.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.isEmpty()) return 0;
    for (int i : indexes) {
        // The caches are cleared while IdAt still maps these indexes, before any erase shifts
        // them.
        forgetThumbnail(IdAt(i));
        texts_.remove(IdAt(i));
    }
    // Runs of neighbouring items go in one removal each. Thousands of scattered items would cost
    // the views a pass each, so then the list is rebuilt at once.
    std::vector<std::pair<int, int>> runs; // (first, last), from the bottom up
    for (int i : indexes) {
        // Indexes 9, 8, 7, 3 form the runs (7, 9) and (3, 3): each next-lower neighbour extends
        // the current run's first index.
        if (!runs.empty() && runs.back().first == i + 1)
            runs.back().first = i;
        else
            runs.emplace_back(i, i);
    }
    constexpr size_t ManyRuns = 64;
    if (runs.size() > ManyRuns) {
        beginResetModel();
        // The surviving IDs are compacted in order in one pass. The hash is rebuilt from empty
        // because every position may have moved.
        std::vector<bool> gone(ids_.size());
        for (int i : indexes)
            gone[size_t(i)] = true;
        size_t kept = 0;
        for (size_t i = 0; i < ids_.size(); ++i)
            if (!gone[i]) ids_[kept++] = ids_[i];
        ids_.resize(kept);
        indexOfId_ = QHash<int, int>();
        indexOfId_.reserve(qsizetype(kept));
        reindexFrom(0);
        endResetModel();
    } else {
        for (const auto& [first, last] : runs)
            removeRun(first, last);
        // indexes.last() is the lowest removed index. Rows above it moved down and rows below it
        // did not, so reindexing starts there.
        reindexFrom(indexes.last());
    }
    return int(indexes.size());
}

void PictureListModel::removeRun(int first, int last) {
    beginRemoveRows(QModelIndex(), first, last);
    // The removed IDs leave the hash before the erase, while IdAt still finds them.
    for (int i = first; i <= last; ++i)
        indexOfId_.remove(IdAt(i));
    ids_.erase(ids_.begin() + first, ids_.begin() + last + 1);
    endRemoveRows();
}

void PictureListModel::UpdateRow(const PicRow& row) {
    const int i = IndexOf(row.ID);
    if (i < 0) return;
    // Replacing the cached texts means the next display shows the new ones; the views are told
    // that the whole row changed.
    texts_.insert(row.ID, new PicRow(row));
    emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

void PictureListModel::SetThumbnail(int id, const QImage& thumbnail) {
    if (IndexOf(id) < 0) return;
    // Forgetting first clears any no-thumbnail mark and cancels the loader's request for the row
    // before the new image is stored.
    forgetThumbnail(id);
    thumbnailLoaded(id, thumbnail);
}

QImage PictureListModel::Thumbnail(int id) const {
    const QImage* image = thumbnails_.object(id);
    return image ? *image : Placeholder();
}

QVariant PictureListModel::thumbnailOf(const PicRow& row) const {
    if (const QImage* image = thumbnails_.object(row.ID)) return *image;
    requestThumbnail(row);
    return Placeholder();
}

void PictureListModel::requestThumbnail(const PicRow& row) const {
    if (loader_ && !reportView_ && !noThumbnail_.contains(row.ID)) loader_->Request(row.ID, row.HolderID());
}

void PictureListModel::SetThumbnailLoader(ThumbnailLoader* loader) {
    // Disconnecting the old loader keeps its loaded signal from reaching this model.
    if (loader_) loader_->disconnect(this);
    loader_ = loader;
    if (loader_) connect(loader_, &ThumbnailLoader::loaded, this, &PictureListModel::thumbnailLoaded);
}

void PictureListModel::ShowRows(int first, int last) {
    if (!loader_ || reportView_ || Count() == 0) return;
    first = std::clamp(first, 0, Count() - 1);
    last = std::clamp(last, first, Count() - 1);
    // A screenful either side, as far as the cache can hold them beside the rows on screen.
    const qint64 perThumbnail = Placeholder().sizeInBytes();
    const int onScreen = last - first + 1;
    // With the default 48 MiB bound and the 40000-byte placeholder, 1258 thumbnails fit. For 20
    // rows on screen, room is 1238 and margin = min(619, 20) = 20, so 20 rows either side are
    // wanted.
    const int room = int(ThumbnailBound() / perThumbnail) - onScreen;
    const int margin = std::clamp(room / 2, 0, onScreen);
    const int from = qMax(0, first - margin), to = qMin(Count() - 1, last + margin);
    // The predicate keeps an ID only when its index lies in from..to; an ID no longer in the list
    // has index -1 and falls outside.
    loader_->KeepOnly([&](int id) {
        const int i = IndexOf(id);
        return i >= from && i <= to;
    });
    // Requested farthest first, so the rows on screen are the newest and come first.
    const auto want = [this](int i) {
        // rowAt may read texts for off-screen rows here, since a request needs the row's holder.
        if (!thumbnails_.contains(IdAt(i))) requestThumbnail(rowAt(i));
    };
    for (int i = from; i < first; ++i)
        want(i);
    for (int i = to; i > last; --i)
        want(i);
    for (int i = last; i >= first; --i)
        want(i);
}

void PictureListModel::SetThumbnailBound(qint64 bytes) {
    thumbnails_.setMaxCost(bytes);
}

void PictureListModel::thumbnailLoaded(int id, const QImage& thumbnail) {
    const int i = IndexOf(id);
    // A thumbnail whose ID has left the list in the meantime is dropped.
    if (i < 0) return;
    if (thumbnail.isNull())
        noThumbnail_.insert(id);
    else
        thumbnails_.insert(id, new QImage(thumbnail), thumbnail.sizeInBytes());
    const QModelIndex cell = index(i, ColHide);
    // Only the caption cell is signalled, and only for the decoration and thumbnail roles.
    emit dataChanged(cell, cell, {Qt::DecorationRole, ThumbnailRole});
}

void PictureListModel::forgetThumbnail(int id) {
    thumbnails_.remove(id);
    noThumbnail_.remove(id);
    if (loader_) loader_->Cancel(id);
}

void PictureListModel::reindexFrom(int first) {
    for (int i = first; i < Count(); ++i)
        indexOfId_.insert(ids_[size_t(i)], i);
}

void PictureListModel::SetSortStr(const QString& sortStr) {
    if (sortStr_ == sortStr) return;
    sortStr_ = sortStr;
    emit sortStrChanged(sortStr_);
}

void PictureListModel::SetReportView(bool report) {
    if (reportView_ == report) return;
    reportView_ = report;
    emit reportViewChanged(report);
}

void PictureListModel::SetBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged(busy);
}
