#pragma once
// What the preview pane and the status bar show for one list item.

#include "store/DbConnection.h"
#include "store/PicTable.h"

#include <QImage>
#include <QSize>
#include <QStringList>

#include <optional>

struct PicPreview {
    PicRow row;   // the item's own row: its texts go to the status bar
    QImage image; // the picture it shows, fitted into the box; null when it does not decode
};

// Reads row id and the picture it shows (its holder's, for a link), decoded at no more pixels than
// the box can show: natural size when it fits, else scaled down with its proportions kept. Nothing
// when the row or a link's holder is gone. Throws DbError when the database fails.
std::optional<PicPreview> LoadPicPreview(DbConnection& conn, int id, const QString& picKey, QSize box);

// The eleven status panel texts for the item at `index` of a list of `count` items.
QStringList StatusTexts(const PicRow& row, int index, int count);
