#pragma once
// The order in which a Chinese reader expects names: Chinese by pinyin first, then Latin letters
// without regard to case. The engine knows it only by name on a connection that registered it; the
// schema never names it, so a library stays readable by any other client of the engine. Sort keys
// give the same order to lists sorted outside the engine.

#include <QString>

#include <string>
#include <string_view>

struct sqlite3;
struct UCollator;

// Registers the order on a connection; every connection does so before its first statement.
// Returns the engine's result code.
int RegisterTextCollation(sqlite3* db);
// "column COLLATE ...": a text column in reading order, for an ORDER BY.
QString InReadingOrder(const QString& column);

// Keys whose bytes compare (memcmp, shorter first) as their texts do in reading order. One object
// per thread.
class ReadingKeys {
public:
    ReadingKeys();
    ~ReadingKeys();
    ReadingKeys(const ReadingKeys&) = delete;
    ReadingKeys& operator=(const ReadingKeys&) = delete;

    // Appends the key of a UTF-8 text to `out`.
    void Append(std::string_view utf8, std::string& out);

private:
    UCollator* collator_;
    std::u16string text_;
    std::string key_;
};
