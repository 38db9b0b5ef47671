#pragma once
// The picture list List1 as the window shows it: 100 x 100 thumbnails with their titles below in a
// grid, or the detail ("report") view with ten columns. Both views share one model and one
// selection, so selection and focus survive a switch. The icon view tells the model which rows
// are on screen whenever that changes, so thumbnails are decoded only near the viewport.

#include "browser/PictureListModel.h"

#include <QStackedWidget>

class QListView;
class QTimer;
class QTreeView;

class TPictureList : public QStackedWidget {
    Q_OBJECT
public:
    explicit TPictureList(PictureListModel& model, QWidget* parent = nullptr);

    void SetReportView(bool report);
    bool IsReportView() const;
    QListView* IconView() const { return icons_; }
    QTreeView* ReportView() const { return report_; }

    // The focused item's index; -1 when none has the focus.
    int FocusedIndex() const;
    // Makes the item the only selected one and gives it the focus.
    void SelectOnly(int index);
    void Select(int index, bool selected);
    bool IsSelected(int index) const;
    // The selected items' indexes, from the last to the first, read from the selection's ranges.
    QList<int> SelectedIndexes() const;
    // Clears every item's selected state; the focus stays where it is.
    void UnselectAll();

    // Widths of the detail columns 1-10 (column 0 stays 1 pixel wide).
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

signals:
    void itemClicked();
    void itemDoubleClicked();
    void focusMoved();
    void columnClicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tells the list which rows are on screen, so their thumbnails come first.
    void showVisibleRows();

    PictureListModel& model_;
    QListView* icons_;
    QTreeView* report_;
    QTimer* showRows_;
};
