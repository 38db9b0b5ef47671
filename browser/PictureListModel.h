#pragma once
// The picture list of the main window and the state it is built from: the current category, the
// find conditions (ListSQL), the sort field (SortStr), the view style and the busy flag. The list
// holds its rows' IDs in order and nothing more per row, so a million rows take a few megabytes:
// the texts of a row (a Pic row without its pictures) are read when it is shown, a block of
// neighbours at a time, and only the rows last shown keep theirs. Thumbnails are kept by the row's
// ID, never by position, so a thumbnail that arrives late lands on its row wherever that row is by
// then. Decoded thumbnails are held only for the rows last shown, in a cache bounded in bytes; a
// row shown again whose thumbnail has left the cache asks the loader for it anew.

#include "store/PicTable.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>

#include <vector>

class ThumbnailLoader;

class PictureListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 is the item's caption; 1-10 are its sub-items, the ID first.
    enum Column {
        ColHide,
        ColID,
        ColTitle,
        ColMemo1,
        ColMemo5 = ColMemo1 + 4,
        ColAddAt,
        ColModifyDate,
        ColSize
    };
    static constexpr int ColumnCount = ColSize + 1;
    enum Role { IdRole = Qt::UserRole + 1, ThumbnailRole };

    explicit PictureListModel(QObject* parent = nullptr);

    // The header captions: "Hide", "ID", "标题", "备注1" ... "备注5", "加入时间", "修改时间", "大小(K)".
    static QString ColumnCaption(int column);
    // The blank 100 x 100 picture shown until (or instead of) a row's thumbnail.
    static const QImage& Placeholder();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Items.
    void Clear();
    // The rows of a walk, in their order, with each ID's index; their texts are read from `conn`
    // as they are shown. Replaces what the list held.
    void SetOrder(DbConnection& conn, std::vector<int> ids, QHash<int, int> indexOfId);
    // Appends items for rows in one insertion; returns the index of the first.
    int AppendRows(std::vector<PicRow>::const_iterator first, std::vector<PicRow>::const_iterator last);
    // Appends one item; returns its index.
    int FillListItem(const PicRow& row);
    // Removes the items of these IDs; unknown IDs are passed over. Returns how many went.
    int RemoveIds(const QList<int>& ids);
    // A row changed elsewhere (texts edited in the viewer, a saved edit): its item shows it now.
    void UpdateRow(const PicRow& row);
    // A thumbnail made elsewhere (a new or edited picture); it replaces whatever the row showed.
    void SetThumbnail(int id, const QImage& thumbnail);
    int Count() const { return int(ids_.size()); }
    // The item's row with its texts; only the ID when it cannot be read.
    PicRow Row(int index) const;
    int IdAt(int index) const { return ids_[size_t(index)]; }
    // The item of an ID; -1 when the list has none.
    int IndexOf(int id) const { return indexOfId_.value(id, -1); }
    bool HasThumbnail(int id) const { return thumbnails_.contains(id); }
    // The row's decoded thumbnail, or the placeholder when it is not held (nothing is requested).
    QImage Thumbnail(int id) const;

    // Thumbnails: asked from the loader when a row is shown without one (none in the report view).
    void SetThumbnailLoader(ThumbnailLoader* loader);
    // Rows first..last are on screen: their thumbnails are wanted first, those of a screenful on
    // either side next; requests for rows further away are dropped.
    void ShowRows(int first, int last);
    // The cache's bound in bytes of decoded pixels; a smaller bound drops the least recently shown.
    void SetThumbnailBound(qint64 bytes);
    qint64 ThumbnailBound() const { return thumbnails_.maxCost(); }
    qint64 ThumbnailBytes() const { return thumbnails_.totalCost(); }
    int ThumbnailCount() const { return int(thumbnails_.count()); }
    static constexpr qint64 DefaultThumbnailBound = qint64(48) << 20;
    // Rows whose texts are kept: several screens of the largest report view.
    static constexpr int TextRows = 4096;

    // How many rows keep their texts; rows shown beyond it read theirs again.
    void SetTextBound(int rows) { texts_.setMaxCost(rows); }

    // State the list is built from.
    int CurrentCategory() const { return category_; }
    void SetCurrentCategory(int id) { category_ = id; }
    const PicFilter& ListSQL() const { return filter_; }
    void SetListSQL(const PicFilter& filter) { filter_ = filter; }
    QString SortStr() const { return sortStr_; }
    void SetSortStr(const QString& sortStr);
    bool ReportView() const { return reportView_; }
    void SetReportView(bool report);
    bool Busy() const { return busy_; }
    void SetBusy(bool busy);

signals:
    void sortStrChanged(const QString& sortStr);
    void reportViewChanged(bool report);
    void busyChanged(bool busy);

private:
    void reindexFrom(int first);
    void removeRun(int first, int last);
    const PicRow& rowAt(int index) const;
    void readBlockAround(int index) const;
    QString cellText(const PicRow& row, int column) const;
    QVariant thumbnailOf(const PicRow& row) const;
    void thumbnailLoaded(int id, const QImage& thumbnail);
    void forgetThumbnail(int id);
    void requestThumbnail(const PicRow& row) const;

    std::vector<int> ids_;
    QHash<int, int> indexOfId_;
    // The texts of the rows last shown (and of rows put in by hand), by ID.
    mutable QCache<int, PicRow> texts_{TextRows};
    DbConnection* conn_ = nullptr;
    // Touched by every look-up, so the least recently shown go first.
    mutable QCache<int, QImage> thumbnails_{DefaultThumbnailBound};
    // Rows whose thumbnail came back empty: they show the placeholder without asking again.
    QSet<int> noThumbnail_;
    QPointer<ThumbnailLoader> loader_;
    int category_ = 0;
    PicFilter filter_;
    QString sortStr_ = QStringLiteral("ID");
    bool reportView_ = false;
    bool busy_ = false;
};
