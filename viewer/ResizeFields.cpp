/*
 * Keeps the width and height fields in proportion. The Updating guard stops a value written by
 * code, when it comes back through the edit handlers, from recalculating the other side.
 */
#include "viewer/ResizeFields.h"

#include <cstdint>

int ProportionalSide(int side, int sideOriginal, int otherOriginal) {
    if (sideOriginal == 0) return 0;
    const std::int64_t num = std::int64_t(side) * otherOriginal;
    std::int64_t q = num / sideOriginal;
    const std::int64_t twice = 2 * (num % sideOriginal);
    // Rounds half to even. Example: side 5, original sides 2 and 3 give 15 / 2: q = 7 with
    // remainder 1, twice that equals 2 and q is odd, so the result is 8.
    if (twice > sideOriginal || (twice == sideOriginal && q % 2 != 0)) ++q;
    return int(q);
}

int SideNumber(const QString& text) {
    bool ok = false;
    // Spaces around the number are ignored.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString ZoomHint(double zoomPct) {
    return QStringLiteral("缩放 (") + QString::asprintf("%-4.2f", zoomPct) + QStringLiteral("%)");
}

void ResizeFields::Fill() {
    const bool was = Updating;
    // Restores the previous Updating instead of clearing it, so a Fill inside an edit handler
    // leaves the guard set.
    Updating = true;
    SetWidth(OrigW);
    SetHeight(OrigH);
    Updating = was;
}

void ResizeFields::WidthEdited(const QString& text) {
    if (Updating) return;
    Updating = true;
    // A field with no number counts as 0, which sets the other side to 0.
    if (KeepProportion) SetHeight(ProportionalSide(SideNumber(text), OrigW, OrigH));
    Updating = false;
}

void ResizeFields::HeightEdited(const QString& text) {
    if (Updating) return;
    Updating = true;
    if (KeepProportion) SetWidth(ProportionalSide(SideNumber(text), OrigH, OrigW));
    Updating = false;
}
