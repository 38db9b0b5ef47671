#include "store/TextCollation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {
constexpr const char* CollationName = "READING";

// The collator Qt gives for the Chinese locale of China without regard to case, so that the
// engine, the list and QCollator agree.
UCollator* openCollator() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("zh_CN", &status);
    if (U_FAILURE(status)) return nullptr;
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    return collator;
}

// One collator per connection: a connection is used by one thread at a time.
int compare(void* collator, int leftBytes, const void* left, int rightBytes, const void* right) {
    return ucol_strcoll(static_cast<const UCollator*>(collator), static_cast<const UChar*>(left), leftBytes / 2,
                        static_cast<const UChar*>(right), rightBytes / 2);
}

void destroy(void* collator) {
    ucol_close(static_cast<UCollator*>(collator));
}
} // namespace

int RegisterTextCollation(sqlite3* db) {
    UCollator* collator = openCollator();
    if (!collator) return SQLITE_ERROR;
    // The engine hands over UTF-16 in the machine's byte order: no copy.
    const int rc =
        sqlite3_create_collation_v2(db, CollationName, SQLITE_UTF16_ALIGNED, collator, compare, destroy);
    // The engine keeps the collator only when it succeeds.
    if (rc != SQLITE_OK) ucol_close(collator);
    return rc;
}

QString InReadingOrder(const QString& column) {
    return column + QStringLiteral(" COLLATE ") + QLatin1String(CollationName);
}

ReadingKeys::ReadingKeys() : collator_(openCollator()) {}

ReadingKeys::~ReadingKeys() {
    if (collator_) ucol_close(collator_);
}

void ReadingKeys::Append(std::string_view utf8, std::string& out) {
    // Text that ICU cannot take keeps its bytes: it still sorts, if not in reading order.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    text_.resize(utf8.size());
    u_strFromUTF8Lenient(reinterpret_cast<UChar*>(text_.data()), int32_t(text_.size()), &length, utf8.data(),
                         int32_t(utf8.size()), &status);
    if (!collator_ || U_FAILURE(status)) {
        out.append(utf8);
        return;
    }
    key_.resize(key_.capacity() < 64 ? 64 : key_.capacity());
    const auto keyInto = [&] {
        return ucol_getSortKey(collator_, reinterpret_cast<const UChar*>(text_.data()), length,
                               reinterpret_cast<uint8_t*>(key_.data()), int32_t(key_.size()));
    };
    int32_t size = keyInto();
    if (size > int32_t(key_.size())) {
        key_.resize(size_t(size));
        size = keyInto();
    }
    // The key's closing zero is left off: a shorter key then sorts first, as its text does.
    if (size > 0) out.append(key_.data(), size_t(size - 1));
}
