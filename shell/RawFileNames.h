#pragma once
// File names are bytes, which need not be UTF-8. Qt decodes them as UTF-8 and replaces what it
// cannot decode, after which the file can no longer be named. These keep every byte: a byte that
// is not part of a UTF-8 character becomes the lone surrogate U+DC00 + byte (as Python names
// them), which UTF-8 itself can never produce, and turns back into that byte. A name that is valid
// UTF-8 is the same text either way. Files so named are opened, listed and removed here, by bytes.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);
// The name as text can show it: each kept byte as U+FFFD.
QString ShownFileName(const QString& name);
// The byte a character of a decoded name keeps, or -1 for a character of text.
int KeptByte(QChar c);

// The local files among dropped URLs, by the bytes their percent-encoding names (QUrl keeps what is
// not UTF-8 encoded, where toLocalFile would replace it).
QStringList LocalFileNames(const QList<QUrl>& urls);

// A program's arguments as file names to open, absolute, bytes kept; those beginning with "-" are
// options (the toolkit's own among them), not files.
QStringList GivenFileNames(int argc, char** argv);
// The name made absolute against the working folder, whose bytes are kept too.
QString AbsoluteFileName(const QString& name);
// Whether the name is a folder (symbolic links followed).
bool IsFolder(const QString& path);

// Opens the file for reading; -1 with errno set when it cannot be.
int OpenForReading(const QString& path);
bool RemoveFile(const QString& path);

struct FolderFile {
    QString path; // the folder's path, "/", and the entry's name
    qint64 size = 0;
    QDateTime modified;
};
// The regular files of a folder (symbolic links followed, hidden ones included), sorted by name.
QList<FolderFile> RegularFiles(const QString& folder);
