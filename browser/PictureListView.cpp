/*
 * Shows the pictures of one PictureListModel in two pages of a stacked widget: a wrapping grid of
 * thumbnails painted by ThumbnailDelegate, and a tree-based detail view. The detail view takes
 * over the grid's selection model, so every selection and focus method reads or writes
 * icons_->selectionModel() whichever page is shown. A zero-interval single-shot timer gathers
 * scrolling, viewport resizes and shows, model changes and page switches into one call of
 * showVisibleRows. That call estimates the rows on screen from the grid's geometry and hands the
 * range to the model's ShowRows.
 */
#include "browser/PictureListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int Thumb = 100;
// Each grid cell is 118 x 134 pixels: the delegate insets it 2 pixels on every side, and the extra
// height leaves room for the gap above the picture and for the title line below it.
const QSize Cell(Thumb + 18, Thumb + 34);

// Paints a thumbnail cell: the picture in a thin frame, its title below, the selection as a tint.
// The thumbnail is drawn from its QImage on the GUI thread; no pixmap per item is kept.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return Cell; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // With a 118 x 134 cell at the origin, this gives a 114 x 130 area starting at (2, 2).
        const QRect cell = option.rect.adjusted(2, 2, -2, -2);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QColor tint = pal.color(QPalette::Active, QPalette::Highlight);
            tint.setAlpha(70);
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(cell, 4, 4);
        }
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(pal.color(QPalette::Active, QPalette::Highlight), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        // Antialiasing is switched off again so the picture and its one-pixel frame land on whole
        // pixels.
        p->setRenderHint(QPainter::Antialiasing, false);
        // The picture is centred across the cell: with the 114-pixel area above, left = 2 + (114 -
        // 100) / 2 = 9 and top = 2 + 5 = 7.
        const QRect frame(cell.left() + (cell.width() - Thumb) / 2, cell.top() + 5, Thumb, Thumb);
        p->drawImage(frame, index.data(PictureListModel::ThumbnailRole).value<QImage>());
        p->setPen(QColor(0xc8, 0xcc, 0xd2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(frame.adjusted(-1, -1, 0, 0));

        // The title box starts 5 pixels below the picture (top 7 + 99 + 5 = 111 in the example)
        // and is one text line plus 2 pixels high.
        const QRect text(cell.left() + 3, frame.bottom() + 5, cell.width() - 6,
                         option.fontMetrics.height() + 2);
        const QString title =
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width() - 4);
        if (selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(pal.color(QPalette::Active, QPalette::Highlight));
            // The highlight is only as wide as the elided title plus 8 pixels and is centred like
            // the text, not the full width of the cell.
            const int w = option.fontMetrics.horizontalAdvance(title) + 8;
            p->drawRect(QRect(text.center().x() - w / 2, text.top(), w, text.height()));
            p->setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
        } else {
            p->setPen(pal.color(QPalette::Text));
        }
        p->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, title);
        p->restore();
    }
};

// The selection keeps its colours when the list loses the focus.
void KeepSelectionVisible(QAbstractItemView* view) {
    // Copying the Active highlight colours into the Inactive group makes a view without focus
    // paint its selection exactly as a focused one does.
    QPalette pal = view->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    view->setPalette(pal);
}

} // namespace

TPictureList::TPictureList(PictureListModel& model, QWidget* parent)
    : QStackedWidget(parent), model_(model), icons_(new QListView(this)), report_(new QTreeView(this)),
      showRows_(new QTimer(this)) {
    setObjectName(QStringLiteral("List1"));

    icons_->setObjectName(QStringLiteral("List1Icons"));
    icons_->setViewMode(QListView::ListMode);
    icons_->setFlow(QListView::LeftToRight);
    icons_->setWrapping(true);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    icons_->setUniformItemSizes(true);
    // Uniform sizes and a fixed grid of Cell are what showVisibleRows relies on when it counts
    // cells per line.
    icons_->setGridSize(Cell);
    icons_->setIconSize(QSize(Thumb, Thumb));
    icons_->setSpacing(0);
    icons_->setItemDelegate(new ThumbnailDelegate(icons_));
    icons_->setModel(&model_);
    // The grid shows only this one column of the model; the detail view shrinks the same column to
    // one pixel.
    icons_->setModelColumn(PictureListModel::ColHide);

    report_->setObjectName(QStringLiteral("List1Report"));
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setModel(&model_);
    // setModel installs a new selection model of its own, so the shared one has to be set after
    // it. From here on both views select and focus through one object.
    report_->setSelectionModel(icons_->selectionModel());
    QHeaderView* header = report_->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    // Lowers the header's minimum so the one-pixel width of the next lines is allowed.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(PictureListModel::ColHide, QHeaderView::Fixed);
    header->resizeSection(PictureListModel::ColHide, 1);
    // Detail columns 1 to ColumnCount - 1 start 50 pixels wide until SetColumnWidth changes them.
    for (int column = 1; column < PictureListModel::ColumnCount; ++column)
        header->resizeSection(column, 50);
    connect(header, &QHeaderView::sectionClicked, this, &TPictureList::columnClicked);

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(report_)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::NoContextMenu); // the window puts its menu on the stack
        KeepSelectionVisible(view);
        connect(view, &QAbstractItemView::clicked, this, &TPictureList::itemClicked);
        connect(view, &QAbstractItemView::doubleClicked, this, &TPictureList::itemDoubleClicked);
    }
    // Since the selection model is shared, this one connection reports focus moves made in either
    // view.
    connect(icons_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TPictureList::focusMoved);

    // Whatever changes which rows are on screen tells the list once the change has settled.
    showRows_->setSingleShot(true);
    // Starting a single-shot timer that is already pending restarts it. A burst of signals within
    // one turn of the event loop therefore leads to a single showVisibleRows call, made once the
    // layout has caught up.
    showRows_->setInterval(0);
    connect(showRows_, &QTimer::timeout, this, &TPictureList::showVisibleRows);
    const auto later = [this] { showRows_->start(); };
    connect(icons_->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, later);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, later);
    connect(&model_, &QAbstractItemModel::modelReset, this, later);
    // Switching pages changes what is visible; showVisibleRows returns at once in the detail view.
    connect(this, &QStackedWidget::currentChanged, this, later);
    // Resizes and shows of the grid's viewport arrive through eventFilter below.
    icons_->viewport()->installEventFilter(this);

    addWidget(icons_);
    addWidget(report_);
}

void TPictureList::SetReportView(bool report) {
    // Drawing the focus over all columns needs the rows laid out: a hidden detail view would lay
    // out a million rows at every move of the focus.
    report_->setAllColumnsShowFocus(report);
    // The focus-drawing flag is set before the page switch, so the detail view shows focus across
    // all columns only while it is the page on screen.
    setCurrentWidget(report ? static_cast<QWidget*>(report_) : icons_);
}

bool TPictureList::IsReportView() const {
    return currentWidget() == report_;
}

int TPictureList::FocusedIndex() const {
    // Reads the shared selection model, so the result is the same whichever view holds the focus.
    const QModelIndex current = icons_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TPictureList::SelectOnly(int index) {
    const QModelIndex cell = model_.index(index, 0);
    // ClearAndSelect with Rows drops the old selection and selects every column of the row, which
    // IsSelected needs. The row also becomes the current index.
    icons_->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    (IsReportView() ? static_cast<QAbstractItemView*>(report_) : icons_)->scrollTo(cell);
}

void TPictureList::Select(int index, bool selected) {
    icons_->selectionModel()->select(
        model_.index(index, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

bool TPictureList::IsSelected(int index) const {
    // isRowSelected is true only when every column of the row is selected; Select and SelectOnly
    // always select whole rows.
    return icons_->selectionModel()->isRowSelected(index, QModelIndex());
}

QList<int> TPictureList::SelectedIndexes() const {
    QList<int> indexes;
    for (const QItemSelectionRange& range : icons_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            indexes << row;
    // Ranges of several columns of one row overlap.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

void TPictureList::UnselectAll() {
    icons_->selectionModel()->clearSelection();
}

int TPictureList::ColumnWidth(int column) const {
    // The widths are read from the detail view's header even while the grid page is shown.
    return report_->header()->sectionSize(column);
}

void TPictureList::SetColumnWidth(int column, int width) {
    report_->header()->resizeSection(column, width);
}

bool TPictureList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == icons_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        showRows_->start();
    // Only triggers the recount; the event still goes on to the base class and is never eaten
    // here.
    return QStackedWidget::eventFilter(watched, event);
}

// The grid is uniform and fills line by line, so the rows on screen run from the item at the top
// left over as many lines as the viewport has room for.
void TPictureList::showVisibleRows() {
    if (IsReportView() || !icons_->isVisible() || model_.Count() == 0) return;
    // The point (2, 2) lies inside the first cell on screen. When it hits no item, counting starts
    // at row 0.
    const QModelIndex top = icons_->indexAt(QPoint(2, 2));
    const int first = top.isValid() ? top.row() : 0;
    const QSize area = icons_->viewport()->size();
    // For a 600 x 400 viewport: perLine = 600 / 118 = 5 and lines = 400 / 134 + 2 = 4, so rows
    // first to first + 19 are shown. The two extra lines cover cells cut off at the top and
    // bottom, and qMax keeps at least one cell per line in a viewport narrower than a cell.
    const int perLine = qMax(1, area.width() / Cell.width());
    const int lines = area.height() / Cell.height() + 2;
    model_.ShowRows(first, first + perLine * lines - 1);
}
