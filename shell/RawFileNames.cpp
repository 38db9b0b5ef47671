/*
 * Converts between raw file-name bytes and QString without losing bytes that are not UTF-8. Each
 * well-formed UTF-8 character decodes as usual, and each other byte b becomes the lone code unit
 * 0xDC00 + b, which EncodeFileName turns back into b. The stat, open, unlink and opendir helpers
 * take names through EncodeFileName, so a name read from a folder, argv or a dropped URL reaches
 * the same file again.
 */
#include "shell/RawFileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Kept bytes are always 0x80 to 0xFF, because every ASCII byte is well-formed, so they map to
// U+DC80..U+DCFF, low surrogates that well-formed text never carries alone.
constexpr char16_t KeptByteBase = 0xDC00;

bool IsContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at `at`, or 0 when the byte there starts none
// (overlong forms, surrogates and values past U+10FFFF are not well-formed).
int CharacterLength(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return uchar(bytes[at + i]); };
    const uchar lead = byte(0);
    int length = 0;
    // These bounds reject what the continuation check alone would pass: after E0 the second byte
    // must be A0 or more (no overlong form), after ED at most 9F (no surrogates), after F0 at
    // least 90, and after F4 at most 8F (nothing past U+10FFFF).
    uchar low = 0x80, high = 0xBF; // the bounds of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size check comes before any byte past `at` is read; a sequence cut short at the end
    // returns 0, and its bytes are kept one by one.
    if (bytes.size() - at < length || byte(1) < low || byte(1) > high) return 0;
    for (int i = 2; i < length; ++i)
        if (!IsContinuation(byte(i))) return 0;
    return length;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

QString DecodeFileName(const QByteArray& bytes) {
    QString name;
    name.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const int length = CharacterLength(bytes, at)) {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        } else {
            // For example, the byte E9 followed by an ASCII letter fails CharacterLength and
            // becomes U+DCE9.
            name += QChar(char16_t(KeptByteBase + uchar(bytes[at++])));
        }
    }
    return name;
}

QByteArray EncodeFileName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // The loop runs one past the end so that the last run of ordinary characters is flushed; each
    // kept byte ends a run, which is converted to UTF-8 before the raw byte is appended.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && KeptByte(name[i]) < 0) continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        if (i < name.size()) bytes += char(name[i].unicode() - KeptByteBase);
        runStart = i + 1;
    }
    return bytes;
}

int KeptByte(QChar c) {
    const int byte = c.unicode() - KeptByteBase;
    // Only 0x80..0xFF count, matching what DecodeFileName produces; a character below U+DC00 gives
    // a negative difference and is rejected.
    return byte >= 0x80 && byte <= 0xFF ? byte : -1;
}

QStringList LocalFileNames(const QList<QUrl>& urls) {
    QStringList names;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            names << DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    return names;
}

QString ShownFileName(const QString& name) {
    QString shown = name;
    // Kept bytes become U+FFFD for display only; the shown name no longer encodes back to the
    // file's bytes.
    std::replace_if(shown.begin(), shown.end(), [](QChar c) { return KeptByte(c) >= 0; },
                    QChar(QChar::ReplacementCharacter));
    return shown;
}

QStringList GivenFileNames(int argc, char** argv) {
    QStringList names;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-') names << AbsoluteFileName(DecodeFileName(QByteArray(argv[i])));
    return names;
}

QString AbsoluteFileName(const QString& name) {
    if (name.startsWith(QLatin1Char('/'))) return name;
    // getcwd(nullptr, 0) allocates a buffer of the needed size, as glibc does, and it is released
    // with free; when getcwd fails, the relative name is returned unchanged.
    const std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
    if (!folder) return name;
    QString absolute = DecodeFileName(QByteArray(folder.get()));
    if (!absolute.endsWith(QLatin1Char('/'))) absolute += QLatin1Char('/');
    // A leading "./" is dropped, so "./a.jpg" in /home/u gives /home/u/a.jpg; "../" is kept as it
    // stands.
    return absolute + (name.startsWith(QLatin1String("./")) ? name.mid(2) : name);
}

bool IsFolder(const QString& path) {
    struct stat info {};
    return ::stat(EncodeFileName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenForReading(const QString& path) {
    return ::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
}

bool RemoveFile(const QString& path) {
    return ::unlink(EncodeFileName(path).constData()) == 0;
}

QList<FolderFile> RegularFiles(const QString& folder) {
    QList<FolderFile> files;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(EncodeFileName(folder).constData()));
    if (!dir) return files;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = readdir(dir.get())) {
        struct stat info {};
        // fstatat with flags 0 follows links, so a link to a regular file is listed, while folders
        // and dangling links are skipped.
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        FolderFile file;
        file.path = prefix + DecodeFileName(QByteArray(entry->d_name));
        file.size = info.st_size;
        // The modification time keeps millisecond precision from st_mtim.
        file.modified = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000);
        files << file;
    }
    // Sorted by decoded path, since readdir returns entries in no fixed order.
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.path < b.path; });
    return files;
}
