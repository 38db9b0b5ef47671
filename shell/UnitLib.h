#pragma once
// The program's toolbox of free routines: validation, preferences, rectangles, file facts,
// temporary names, and the text and picture ciphers with the password digest.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Right and Bottom are exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// Texts as bytes of code page 936, the code page keys and digests are computed over.
// A character outside it becomes "?".
QByteArray AnsiBytes(const QString& text);
QString AnsiText(const QByteArray& bytes);

// Removes leading and trailing blanks and control characters (everything up to U+0020).
QString TrimBlanks(const QString& text);

// kind: 1 whole number (32-bit), 2 date in the locale's short format, 3 floating number with the
// locale's decimal separator, 4 time of day. Blank text is never valid.
bool IsValidValue(const QString& text, int kind);

// Per-user preference values through Global->Reg. Absent values read as "" and -1.
// WriteRegStr throws std::runtime_error when the value cannot be stored.
QString ReadRegStr(const QString& name);
int ReadRegInt(const QString& name);
void WriteRegStr(const QString& value, const QString& name);

// Places a picture in a box: mode 0 centred (scaled down only), 1 top-left (scaled down only),
// 2 scaled to the box at the top-left. Throws std::invalid_argument when scaling meets a zero size.
TRect FitRect(int boxW, int boxH, int picW, int picH, int mode);

// File name without folder and extension; "\\", ":" and "/" separate folders.
QString FileTitle(const QString& path);

// Size as KiloText and the last-write time in DOS resolution; false for folders and unreadable files.
bool GetFileSizeAndDate(const QString& path, QString& sizeText, QDateTime& modified);

// Bytes as kilobytes in the "#.#" form: 102400 -> "100", 1536 -> "1.5", 512 -> ".5", 0 -> "".
QString KiloText(qint64 bytes);

template <class T> T IIF(bool flag, T whenTrue, T whenFalse) {
    return flag ? whenTrue : whenFalse;
}

// The compiled-in version, for the program's own executables; false (outputs untouched) otherwise.
bool GetFileVersion(const QString& path, int& major, int& minor, int& release, int& build);

// A free name "~SMxxxx.TMP" in the temporary folder; the file does not exist on return.
QString GetTempFile();

// Stored texts: DES-CFB-8 under the built-in pass phrase, Base64 with "=" padding.
QString DecryptText(const QString& base64);
QString EncipherText(const QString& plain);

// Picture bytes: DES-CBC with the short-tail rule, as long as the input. The one-argument forms
// use Global->PicKey.
QByteArray EncryptPicStream(const QByteArray& plain);
QByteArray DecryptPicStream(const QByteArray& cipher);
QByteArray EncryptPicStream(const QByteArray& plain, const QString& keyText);
QByteArray DecryptPicStream(const QByteArray& cipher, const QString& keyText);

// 40 upper-case hex digits of the SHA-1 of the trimmed password's code-page-936 bytes.
QString HashPassword(const QString& password);
