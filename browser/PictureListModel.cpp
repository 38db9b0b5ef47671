#include "browser/PictureListModel.h"

#include "store/DbQuery.h"

#include <algorithm>

PictureListModel::PictureListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString PictureListModel::ColumnCaption(int column) {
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
        const QString* memos[] = {&row.Memo1, &row.Memo2, &row.Memo3, &row.Memo4, &row.Memo5};
        return *memos[column - ColMemo1];
    }
    }
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const PicRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case Qt::ToolTipRole:
        return index.column() == ColHide ? QVariant(row.PicName) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == ColSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case IdRole:
        return row.ID;
    case ThumbnailRole:
        return Thumbnail(row.ID);
    default:
        return {};
    }
}

QVariant PictureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return ColumnCaption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PictureListModel::Clear() {
    beginResetModel();
    rows_.clear();
    indexOfId_.clear();
    thumbnails_.clear();
    endResetModel();
}

int PictureListModel::AppendRows(std::vector<PicRow>::const_iterator first,
                                 std::vector<PicRow>::const_iterator last) {
    const int start = Count();
    if (first == last) return start;
    beginInsertRows(QModelIndex(), start, start + int(last - first) - 1);
    rows_.insert(rows_.end(), first, last);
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
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int i : indexes) {
        beginRemoveRows(QModelIndex(), i, i);
        thumbnails_.remove(rows_[size_t(i)].ID);
        indexOfId_.remove(rows_[size_t(i)].ID);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    if (!indexes.isEmpty()) reindexFrom(indexes.last());
    return int(indexes.size());
}

void PictureListModel::SetThumbnail(int id, const QImage& thumbnail) {
    const int i = IndexOf(id);
    if (i < 0) return;
    thumbnails_.insert(id, thumbnail);
    const QModelIndex cell = index(i, ColHide);
    emit dataChanged(cell, cell, {Qt::DecorationRole, ThumbnailRole});
}

void PictureListModel::reindexFrom(int first) {
    for (int i = first; i < Count(); ++i)
        indexOfId_.insert(rows_[size_t(i)].ID, i);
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
