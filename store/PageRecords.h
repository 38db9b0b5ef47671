#pragma once
// Reads the records of an encrypted library file page by page, with the key but without the
// database engine: every intact b-tree page gives its rows, whatever became of the pages above
// it (the first page with the schema, a damaged inner page, a lost end of the file).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

struct PageRecord {
    bool index = false;  // an index entry: its last value is the rowid of its table row
    qint64 rowid = 0;    // of a table row
    quint32 page = 0;    // the page the entry lies on
    QList<quint32> overflow; // the pages of its overflow chain, as far as they were read
    QList<qint64> types; // the record's serial types: how many columns, and of what kind
    // The values; nothing when a page of the row's overflow chain is damaged or missing. Text
    // is QString, blobs QByteArray, integers qint64, NULL an invalid QVariant.
    std::optional<QVariantList> values;
};

struct PageScan {
    quint32 pages = 0;        // whole pages in the file
    quint32 intactPages = 0;  // pages whose digest matched
    quint32 headerPages = 0;  // pages the file's header names (0 when the first page is damaged)
    QString error;            // the file could not be read at all
};

// Hands every table row and index entry found on an intact page to `sink`, and every link from
// an intact inner page to a page below it to `link` (child, parent). `passphrase` and `kdfIter`
// are the key the file was written with (kdfIter 0: the engine's default).
PageScan ScanPageRecords(const QString& path, const QByteArray& passphrase, int kdfIter,
                         const std::function<void(const PageRecord&)>& sink,
                         const std::function<void(quint32, quint32)>& link);

// Serial type helpers: whether a column of this type holds an integer, a text.
bool IsIntegerType(qint64 serialType);
bool IsTextType(qint64 serialType);
