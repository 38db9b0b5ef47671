#pragma once
// The category tree: one node per sType row under its UPID parent (0 is the root), siblings in
// the order of the rows it is given (by name in the main window, by ID in the copy and move
// dialog), read-only, hot-tracking, whole-row selection, indented by 35 pixels.

#include "store/CategoryTable.h"

#include <QTreeWidget>

class TCategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCategoryTree(QWidget* parent = nullptr);

    // Rebuilds the nodes, expands them all and makes `currentId` current (no node when it is
    // not there). Emits no currentCategoryChanged.
    void Reload(const std::vector<Category>& categories, int currentId);
    // The ID of the current node; 0 when there is none.
    int CurrentID() const;
    QString CurrentName() const;
    // Makes the node of `id` current; false when there is none.
    bool SelectID(int id);
    // The node of a category; null when the tree has none.
    QTreeWidgetItem* ItemOf(int id) const;
    // Whether the last press on the tree was the mouse's rather than a key's.
    bool LastPressByMouse() const { return lastPressByMouse_; }

signals:
    // The user moved to another node (mouse or keys).
    void currentCategoryChanged(int id);
    // A click on the node that was already current.
    void currentNodeClicked();
    // A right-click moved to another node and the move disabled the window, which swallows the
    // click's own context-menu request: the menu is asked for at `pos` (viewport coordinates).
    void menuRequestedWhileDisabled(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidgetItem* pressedCurrent_ = nullptr;
    bool reloading_ = false;
    bool lastPressByMouse_ = false;
};
