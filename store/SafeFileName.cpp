#include "store/SafeFileName.h"

namespace {
// Leaves room for an ID in front and "_thumb.JPG" behind within the usual 255-byte limit.
constexpr qsizetype MaxNameBytes = 180;

bool isUnsafe(QChar c) {
    // Separators of both systems plus the characters other file systems refuse, so that an
    // exported folder can be copied anywhere.
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c) ||
           c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}
} // namespace

QString SafeFileName(const QString& title) {
    QString name;
    name.reserve(title.size());
    for (QChar c : title)
        name += isUnsafe(c) ? QLatin1Char('_') : c;
    while (name.toUtf8().size() > MaxNameBytes)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    // Leading dots would hide the file or, as "..", name the parent; trailing dots and blanks
    // are dropped by some file systems.
    qsizetype start = 0;
    while (start < name.size() && (name[start] == QLatin1Char('.') || name[start].isSpace()))
        ++start;
    name = name.mid(start);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("_") : name;
}
