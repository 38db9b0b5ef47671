#include "viewer/FoldedCaptions.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace {
// Captions shorter than this gain too little from a second line.
constexpr qsizetype ShortestFolded = 4;

// Chinese captions have no spaces: the first half goes on the first line.
QString Folded(const QString& caption) {
    const qsizetype firstLine = (caption.size() + 1) / 2;
    return caption.left(firstLine) + '\n' + caption.mid(firstLine);
}
} // namespace

void FitCaptions(QToolBar* bar, int width) {
    std::vector<QAction*> foldable;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || action->text().isEmpty()) continue;
        action->setIconText(QString());
        if (action->text().size() >= ShortestFolded) foldable.push_back(action);
    }
    std::stable_sort(foldable.begin(), foldable.end(),
                     [](const QAction* a, const QAction* b) { return a->text().size() > b->text().size(); });
    bool anyFolded = false;
    for (QAction* action : foldable) {
        if (bar->sizeHint().width() <= width) break;
        action->setIconText(Folded(action->text()));
        anyFolded = true;
    }
    if (!anyFolded) return;
    // The bar's buttons are centred in its height: with two lines under every icon the icons
    // stay in one row.
    for (QAction* action : bar->actions())
        if (!action->isSeparator() && !action->text().isEmpty() && action->iconText() == action->text())
            action->setIconText(action->text() + '\n');
}
