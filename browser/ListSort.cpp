/*
 * Maps sort fields, menu captions and report-view header captions onto the entries of SortEntries,
 * with the ID entry as the fallback for anything that matches nothing.
 */
#include "browser/ListSort.h"

#include <QStringList>

const std::array<SortEntry, SortEntryCount> SortEntries{{
    {"PicName", "标题"},
    {"SizeX", "大小"},
    {"AddAt", "加入时间"},
    {"ModifyDate", "修改时间"},
    {"Memo1", "备注1"},
    {"Memo2", "备注2"},
    {"Memo3", "备注3"},
    {"Memo4", "备注4"},
    {"Memo5", "备注5"},
    {"ID", "ID"},
}};

int SortEntryOf(const QString& sortStr) {
    for (int i = 0; i < SortEntryCount; ++i)
        if (sortStr == QLatin1String(SortEntries[i].field)) return i;
    return -1;
}

QString SortFieldOf(int entry) {
    // Negative indexes and every index from SortEntryID up give the ID entry, so the -1 that
    // SortEntryOf returns for an unknown field still yields "ID".
    if (entry < 0 || entry >= SortEntryID) entry = SortEntryID;
    return QString::fromLatin1(SortEntries[entry].field);
}

int SortEntryForCaption(const QString& caption) {
    // The header says "大小(K)" where the menu says "大小"; the rest read alike.
    if (caption == QStringLiteral("大小(K)")) return SortEntryOf(QStringLiteral("SizeX"));
    // The ID entry is left out because the fallback below returns it anyway. Entry 1 ("大小") is
    // skipped because the header only ever says "大小(K)", which is handled above.
    for (int i = 0; i < SortEntryID; ++i)
        if (i != 1 && caption == QString::fromUtf8(SortEntries[i].caption)) return i;
    return SortEntryID;
}

bool IsListColumn(const QString& name) {
    static const QStringList columns{"ID",    "PicName", "ModifyDate", "AddAt", "Memo1", "Memo2",
                                     "Memo3", "Memo4",   "Memo5",      "SizeX", "LinkID"};
    return columns.contains(name, Qt::CaseInsensitive);
}
