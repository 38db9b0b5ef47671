#pragma once
// A prepared statement with bound parameters and field access by name (letter case ignored)
// or by position. Parameters: int, qint64, QString, QByteArray, QDateTime (stored as local
// "YYYY-MM-DD HH:MM:SS" text), null QVariant. Failures throw DbError. One query may be run again
// with new values (rebind), so that a statement run for many rows is prepared only once.

#include "store/DbConnection.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantList>

struct sqlite3_stmt;

class DbQuery {
public:
    DbQuery(DbConnection& conn, const QString& sql, const QVariantList& params = {});
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    // Steps to the next row; false at the end.
    bool next();
    // Ends the current run and binds new values for the next one.
    void rebind(const QVariantList& params);
    // Ends the current run, so that no read stays open on the connection.
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    // Position of a column by name, letter case ignored; -1 when there is none.
    int indexOf(const QString& name) const;

    // Empty fields read as "", 0, a null date and empty bytes. An unknown name throws.
    bool isNull(int i) const;
    QString text(int i) const;
    qint64 integer(int i) const;
    QDateTime date(int i) const;
    QByteArray bytes(int i) const;
    // The stored type of a field, and a number or text field as it is stored, without a copy (the
    // bytes last until the next step).
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind(int i) const;
    double real(int i) const;
    QByteArrayView raw(int i) const;
    QString text(const QString& name) const { return text(column(name)); }
    qint64 integer(const QString& name) const { return integer(column(name)); }
    QDateTime date(const QString& name) const { return date(column(name)); }
    QByteArray bytes(const QString& name) const { return bytes(column(name)); }
    bool isNull(const QString& name) const { return isNull(column(name)); }

private:
    int column(const QString& name) const;
    void bind(int pos, const QVariant& value);
    DbConnection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The stored text form of a date and time, and back; an empty or unreadable text is a null date.
QString DbDateText(const QDateTime& value);
QDateTime DbDateFromText(const QString& text);
