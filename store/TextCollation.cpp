#include "store/TextCollation.h"

#include <QCollator>
#include <QLocale>

#include <sqlite3.h>

namespace {
constexpr const char* CollationName = "READING";

// One collator per connection: a connection is used by one thread at a time, a collator may not
// be shared between threads.
int compare(void* collator, int leftBytes, const void* left, int rightBytes, const void* right) {
    const QStringView a(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t*>(right), rightBytes / 2);
    return static_cast<const QCollator*>(collator)->compare(a, b);
}

void destroy(void* collator) {
    delete static_cast<QCollator*>(collator);
}
} // namespace

int RegisterTextCollation(sqlite3* db) {
    auto* collator = new QCollator(QLocale(QLocale::Chinese, QLocale::China));
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    // The engine hands over UTF-16 in the machine's byte order, as QString holds it: no copy.
    const int rc =
        sqlite3_create_collation_v2(db, CollationName, SQLITE_UTF16_ALIGNED, collator, compare, destroy);
    // The engine keeps the collator only when it succeeds.
    if (rc != SQLITE_OK) delete collator;
    return rc;
}

QString InReadingOrder(const QString& column) {
    return column + QStringLiteral(" COLLATE ") + QLatin1String(CollationName);
}
