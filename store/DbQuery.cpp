/*
 * Wraps one prepared SQLite statement: the constructor prepares and binds it, next() steps through
 * its rows, and the getters read columns of the current row. Dates go into the file as local-time
 * text and come back through DbDateFromText. Failures pass through the connection's check, so each
 * DbError carries that connection's message. A query runs again after rebind, which resets it
 * before binding, and the destructor finalizes it; conn_ is a reference, so the connection must
 * outlive the query.
 */
#include "store/DbQuery.h"

#include <sqlite3.h>

// An invalid date gives empty text, the same text that a null string binds to.
QString DbDateText(const QDateTime& value) {
    return value.isValid() ? value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDateTime DbDateFromText(const QString& text) {
    // Read by hand: every list row carries two dates, and the format parser of QDateTime costs
    // more than the rest of the row.
    const QString t = text.trimmed();
    // The fast path needs exactly 19 characters with '-' at 4 and 7, a space or 'T' at 10, and ':'
    // at 13 and 16; the six number fields are cut out at those offsets.
    if (t.size() == 19 && t[4] == u'-' && t[7] == u'-' && (t[10] == u' ' || t[10] == u'T') && t[13] == u':' &&
        t[16] == u':') {
        const auto num = [&](int at, int len) { return QStringView(t).mid(at, len).toInt(); };
        const QDateTime value(QDate(num(0, 4), num(5, 2), num(8, 2)),
                              QTime(num(11, 2), num(14, 2), num(17, 2)));
        // Fields that pass the pattern but name no real date, such as month 13, fall through to
        // the ISO parser, whose result can still be invalid.
        if (value.isValid()) return value;
    }
    return QDateTime::fromString(t, Qt::ISODate);
}

DbQuery::DbQuery(DbConnection& conn, const QString& sql, const QVariantList& params) : conn_(conn) {
    if (!conn.isOpen()) throw DbError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    // The tail points past the first statement, so text after it can be checked for a second
    // statement.
    conn.check(sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &stmt_, &tail));
    // One statement per query: a second one after the first would never be run or bound.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt_);
        throw DbError(SQLITE_MISUSE, QStringLiteral("more than one statement in: %1").arg(sql));
    }
    if (!stmt_) // blank text
        throw DbError(SQLITE_MISUSE, QStringLiteral("no statement"));
    try {
        rebind(params);
    } catch (...) {
        sqlite3_finalize(stmt_);
        throw;
    }
}

DbQuery::~DbQuery() {
    sqlite3_finalize(stmt_);
}

void DbQuery::rebind(const QVariantList& params) {
    // Reset first, so a query stepped before can be bound and run again.
    reset();
    // Because the counts must match, every parameter gets a new value and none keeps one from the
    // run before; for example, two values for three parameters throw SQLITE_RANGE.
    if (params.size() != sqlite3_bind_parameter_count(stmt_))
        throw DbError(SQLITE_RANGE, QStringLiteral("%1 values for %2 parameters in: %3")
                                        .arg(params.size())
                                        .arg(sqlite3_bind_parameter_count(stmt_))
                                        .arg(QString::fromUtf8(sqlite3_sql(stmt_))));
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params[i]);
}

void DbQuery::reset() {
    // The code returned repeats the last step's failure, which next() has already reported.
    sqlite3_reset(stmt_);
}

void DbQuery::bind(int pos, const QVariant& value) {
    sqlite3_stmt* s = stmt_;
    int rc = SQLITE_OK;
    if (value.isNull()) {
        // A null text is still a text: empty fields read as "" anyway, and NULL would not
        // compare equal to "" in a later condition.
        if (value.typeId() == QMetaType::QString)
            rc = sqlite3_bind_text(s, pos, "", 0, SQLITE_STATIC);
        else
            rc = sqlite3_bind_null(s, pos);
    } else {
        // Each listed integer type, and bool as 0 or 1, is bound as a 64-bit integer; any type not
        // listed, float included, throws SQLITE_MISMATCH.
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(s, pos, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(s, pos, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local array is freed when
            // this case ends.
            rc = sqlite3_bind_blob64(s, pos, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray text = DbDateText(value.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(s, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(s, pos, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        default:
            throw DbError(SQLITE_MISMATCH,
                          QStringLiteral("cannot bind a value of type %1").arg(value.typeName()));
        }
    }
    conn_.check(rc);
}

bool DbQuery::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE means the rows are used up; any other code throws in check.
    if (rc == SQLITE_DONE) return false;
    // step's own code is the generic one under the legacy interface; the connection knows more.
    conn_.check(rc);
    return false;
}

int DbQuery::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString DbQuery::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

int DbQuery::indexOf(const QString& name) const {
    // Names compare without case, and the first of two equal names wins; column() turns a missing
    // name (-1) into a throw.
    for (int i = 0; i < columnCount(); ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int DbQuery::column(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0) throw DbError(SQLITE_ERROR, QStringLiteral("no such column: %1").arg(name));
    return i;
}

bool DbQuery::isNull(int i) const {
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

QString DbQuery::text(int i) const {
    // The text is read before its byte count, so the count is the length of the UTF-8 form; a NULL
    // column gives a null QString.
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return chars ? QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, i)) : QString();
}

qint64 DbQuery::integer(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

QDateTime DbQuery::date(int i) const {
    return isNull(i) ? QDateTime() : DbDateFromText(text(i));
}

QByteArray DbQuery::bytes(int i) const {
    const void* data = sqlite3_column_blob(stmt_, i);
    return data ? QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, i)) : QByteArray();
}

DbQuery::Kind DbQuery::kind(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

double DbQuery::real(int i) const {
    return sqlite3_column_double(stmt_, i);
}

QByteArrayView DbQuery::raw(int i) const {
    // The view points into SQLite's own buffer, which lasts only until the next step, reset or
    // finalize; a number column is read as its text.
    const void* data = kind(i) == Kind::Blob ? sqlite3_column_blob(stmt_, i) : sqlite3_column_text(stmt_, i);
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, i));
}
