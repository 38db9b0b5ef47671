/*
 * Loads one list item's row and stored picture for the preview pane, and formats a row's texts for
 * the status bar panels.
 */
#include "browser/PicPreview.h"

#include "store/DbQuery.h"
#include "store/PicRecord.h"

std::optional<PicPreview> LoadPicPreview(DbConnection& conn, int id, const QString& picKey, QSize box) {
    std::optional<PicRow> row = ReadPicRow(conn, id);
    if (!row) return std::nullopt;
    const std::optional<QByteArray> stored = ReadPicData(conn, *row);
    // A row whose picture data cannot be read gives nothing, but a picture that fails to decode
    // still gives the row, with a null image.
    if (!stored) return std::nullopt;
    PicPreview preview{*row, {}};
    const StoredImage picture = MakePreview(*stored, picKey, box.width(), box.height());
    if (picture.ok()) preview.image = picture.image;
    return preview;
}

QStringList StatusTexts(const PicRow& row, int index, int count) {
    // The counter is one-based: index 0 of 250 items reads "1/250".
    return {QStringLiteral("%1/%2").arg(index + 1).arg(count),
            row.PicName,
            row.Memo1,
            row.Memo2,
            row.Memo3,
            row.Memo4,
            row.Memo5,
            QStringLiteral("%1*%2 %3 %4KB").arg(row.WidthX).arg(row.HeightX).arg(row.ColorX, row.SizeX),
            QStringLiteral("修改:") + DbDateText(row.ModifyDate),
            QStringLiteral("加入:") + DbDateText(row.AddAt),
            QStringLiteral("ID:") + QString::number(row.ID)};
}
