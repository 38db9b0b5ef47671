#include "browser/FindConditions.h"

#include "shell/UnitLib.h"

#include <QDateTime>

namespace {
const std::array<const char*, 6> TextColumns = {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "PicName"};

void addRange(PicFilter& filter, const char* column, const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid()) return;
    // Stored times are "YYYY-MM-DD HH:MM:SS" text, which sorts as it reads; the day after the
    // to-date is left out, so that its midnight does not count as part of the range.
    filter.conditions += QStringLiteral(" AND (%1 >= ? AND %1 < ?)").arg(QLatin1String(column));
    filter.params << QDateTime(from, QTime(0, 0)) << QDateTime(to.addDays(1), QTime(0, 0));
    filter.columns << QLatin1String(column);
}
} // namespace

QString ContainsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

PicFilter BuildFindConditions(const FindFields& fields) {
    PicFilter filter;
    for (size_t i = 0; i < TextColumns.size(); ++i) {
        const QString text = TrimBlanks(fields.texts[i]);
        if (text.isEmpty()) continue;
        filter.conditions += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(QLatin1String(TextColumns[i]));
        filter.params << ContainsPattern(text);
        filter.columns << QLatin1String(TextColumns[i]);
    }
    if (fields.addedRange) addRange(filter, "AddAt", fields.addedFrom, fields.addedTo);
    if (fields.modifiedRange) addRange(filter, "ModifyDate", fields.modifiedFrom, fields.modifiedTo);
    return filter;
}
