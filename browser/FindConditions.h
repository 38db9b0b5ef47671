#pragma once
// The find dialog's fields turned into conditions on the list query. Texts are bound as values and
// LIKE's wildcards in them are escaped, so a quote, "%" or "_" in a title is simply searched for.

#include "store/PicTable.h"

#include <QDate>
#include <QString>

#include <array>

struct FindFields {
    // T1..T5 match Memo1..Memo5, T6 the title, each anywhere in the column; blank texts are ignored.
    std::array<QString, 6> texts;
    bool addedRange = false; // the AddAt range applies
    QDate addedFrom, addedTo;
    bool modifiedRange = false; // the ModifyDate range applies
    QDate modifiedFrom, modifiedTo;
};

// " AND ..." pieces in the order T1..T6, then the added range, then the modified range. A range
// covers its from-date's first second to the end of its to-date; a range with an invalid date is
// left out. All fields empty and both ranges off give no condition: the plain list.
PicFilter BuildFindConditions(const FindFields& fields);

// The LIKE pattern that finds `text` anywhere, with "\" as the escape character.
QString ContainsPattern(const QString& text);
