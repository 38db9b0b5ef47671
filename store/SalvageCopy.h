#pragma once
// Rebuilding a damaged library from the rows on its intact pages. The pages are read with the
// key, without the database engine, so that neither a damaged first page nor a damaged inner
// page of a table hides the rows below it.

#include <QList>
#include <QString>
#include <QStringList>

struct SalvageResult {
    qint64 pictures = 0;         // picture rows the file shows signs of: rows and index entries
    qint64 salvagedPictures = 0; // rows taken over
    QList<qint64> damagedPictures; // taken over, but the picture or thumbnail no longer decodes
    qint64 highestPictureId = 0;   // the highest ID the file ever gave, when its counter is readable
    qint64 lostCategories = 0;     // category rows known to have existed, not taken over
    QStringList resetSettings;     // settings whose rows were lost: back at their first values
    qint64 refiledPictures = 0;    // filed under the top category: theirs was lost
    quint32 pages = 0;             // pages in the file
    quint32 intactPages = 0;       // of these, pages whose digest matched
    quint32 expectedPages = 0;     // pages the file's header names, when the first page is intact
};

// Makes `target` (which must not exist) a library keyed with `password` and fills it with every
// row found on an intact page of `damaged` (read with the same key; kdfIter 0: the engine's
// default). The result always has the top category and the eight settings (first values where
// lost); pictures whose category was lost go to the top category, categories whose parent was
// lost hang under it. The ID counters are kept, so IDs of lost rows are never given again.
// Throws DbError when the target cannot be written, or when no page deciphers (another key, a
// foreign file, or a damaged salt in the file's first 16 bytes: nothing can be recovered).
SalvageResult SalvageLibrary(const QString& damaged, const QString& target, const QString& password,
                             int kdfIter, const QString& picKey);
