#pragma once
// The ten sort entries of the list, and how header captions and saved texts map onto them.

#include <QString>

#include <array>

// Entry i is the menu entry BtnSort(i + 1); the last one, "ID", is the fallback for everything.
inline constexpr int SortEntryCount = 10;
inline constexpr int SortEntryID = SortEntryCount - 1;

struct SortEntry {
    const char* field;   // SortStr
    const char* caption; // menu text
};
extern const std::array<SortEntry, SortEntryCount> SortEntries;

// The entry whose field is exactly `sortStr` (case-sensitive); -1 when none is.
int SortEntryOf(const QString& sortStr);
// The field of an entry; any index outside BtnSort1..BtnSort9 gives "ID".
QString SortFieldOf(int entry);
// The entry a report-view header caption sorts by; "ID", "Hide" and anything unknown give the ID entry.
int SortEntryForCaption(const QString& caption);
// Whether the list query returns a column of this name (letter case ignored), so that it can be
// sorted by it.
bool IsListColumn(const QString& name);
