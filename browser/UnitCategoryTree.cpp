/*
 * Shows categories as a one-column tree built by Reload from a flat list, where each row names its
 * parent through UPID and each item keeps its category ID under IdRole. A change of current item
 * is reported as currentCategoryChanged unless reloading_ is set, which Reload and SelectID set
 * around their own changes. mousePressEvent remembers the item that was current before the press,
 * so itemClicked can tell a click on the node that was already current and emit
 * currentNodeClicked.
 */
#include "browser/UnitCategoryTree.h"

#include "browser/ToolbarIcons.h"

#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>

namespace {
constexpr int IdRole = Qt::UserRole + 1;

// Guards against rows whose parents lead round in a circle.
bool isAncestor(const QTreeWidgetItem* item, const QTreeWidgetItem* of) {
    // Walks up from `of` through its parents. It is true when `item` is `of` itself or one of its
    // ancestors, so hanging `item` under `of` would close a loop.
    for (const QTreeWidgetItem* up = of; up; up = up->parent())
        if (up == item) return true;
    return false;
}
} // namespace

TCategoryTree::TCategoryTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("Tree1"));
    setColumnCount(1);
    header()->hide();
    setIndentation(35);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setMouseTracking(true); // hot-tracking
    setIconSize(QSize(20, 20));
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // item is null when the tree loses its current item, for example while it is cleared;
        // nothing is emitted then.
        if (!reloading_ && item) emit currentCategoryChanged(item->data(0, IdRole).toInt());
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item == pressedCurrent_) emit currentNodeClicked();
    });
}

void TCategoryTree::mousePressEvent(QMouseEvent* event) {
    // Taken before the base handler moves the current item, so the itemClicked handler compares
    // against the node that was current before the press.
    pressedCurrent_ = currentItem();
    lastPressByMouse_ = true;
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton && !isEnabled())
        emit menuRequestedWhileDisabled(event->position().toPoint());
}

void TCategoryTree::keyPressEvent(QKeyEvent* event) {
    lastPressByMouse_ = false;
    QTreeWidget::keyPressEvent(event);
}

void TCategoryTree::Reload(const std::vector<Category>& categories, int currentId) {
    reloading_ = true;
    clear();
    // clear() has deleted the items, so the remembered pointer would dangle.
    pressedCurrent_ = nullptr;
    QHash<int, QTreeWidgetItem*> nodes;
    for (const Category& c : categories) {
        auto* item = new QTreeWidgetItem(QStringList(c.sType));
        item->setData(0, IdRole, c.ID);
        item->setIcon(0, CategoryIcon());
        item->setToolTip(0, c.sType);
        nodes.insert(c.ID, item);
    }
    // Children are hung under their parents in the order of the rows; a row whose parent is
    // missing is not shown, as with any tree bound to a root value.
    for (const Category& c : categories) {
        QTreeWidgetItem* item = nodes.value(c.ID);
        if (c.UPID == 0)
            addTopLevelItem(item);
        else if (QTreeWidgetItem* parent = nodes.value(c.UPID); parent && !isAncestor(item, parent))
            parent->addChild(item);
    }
    QList<QTreeWidgetItem*> unattached;
    for (QTreeWidgetItem* item : std::as_const(nodes))
        if (!item->parent() && indexOfTopLevelItem(item) < 0) unattached << item;
    // Items neither top-level nor under a parent are deleted, together with any children hung
    // under them.
    qDeleteAll(unattached);
    expandAll();
    // Runs while reloading_ is still true, so restoring the current category emits no
    // currentCategoryChanged.
    SelectID(currentId);
    reloading_ = false;
}

QTreeWidgetItem* TCategoryTree::ItemOf(int id) const {
    // Linear walk over every item in tree order, returning the first one carrying the ID. The
    // const_cast is needed because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<TCategoryTree*>(this)); *it; ++it)
        if ((*it)->data(0, IdRole).toInt() == id) return *it;
    return nullptr;
}

bool TCategoryTree::SelectID(int id) {
    QTreeWidgetItem* item = ItemOf(id);
    if (!item) return false;
    // The previous flag is restored rather than cleared, so a call from inside Reload keeps
    // reloading_ set until Reload ends.
    const bool wasReloading = reloading_;
    reloading_ = true;
    setCurrentItem(item);
    scrollToItem(item);
    reloading_ = wasReloading;
    return true;
}

int TCategoryTree::CurrentID() const {
    // 0 means no current item, the same value that marks a top-level row's UPID.
    return currentItem() ? currentItem()->data(0, IdRole).toInt() : 0;
}

QString TCategoryTree::CurrentName() const {
    return currentItem() ? currentItem()->text(0) : QString();
}
