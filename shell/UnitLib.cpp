/*
 * Free helpers used across the program: code-page 936 conversion, blank trimming, locale-aware
 * checks of typed values, preference access through Global->Reg, picture placement, file facts
 * read by the name's raw bytes, and exclusive temporary names. Preference calls throw
 * std::logic_error until Global and its store exist.
 */
#include "shell/UnitLib.h"

#include "shell/RawFileNames.h"
#include "shell/UnitGlobal.h"
#include "shell/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

QByteArray AnsiBytes(const QString& text) {
    // GBK is code page 936 under Qt's converters; unmappable characters come out as "?".
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString AnsiText(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

// Only the ends are cut; inner blanks stay, so " a b " gives "a b".
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= ' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

namespace {
// The locale's short formats often carry two-digit years; four digits are accepted as well.
bool IsDate(const QLocale& locale, const QString& text) {
    // A short format "dd/MM/yy" is tried as is, then as "dd/MM/yyyy"; a format already holding
    // yyyy is tried twice unchanged.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (locale.toDate(text, format).isValid()) return true;
    QString longYear = format;
    if (!longYear.contains("yyyy")) longYear.replace("yy", "yyyy");
    return locale.toDate(text, longYear).isValid();
}

bool IsTime(const QLocale& locale, const QString& text) {
    for (const QString& format :
         {locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat),
          QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")}) {
        if (locale.toTime(text, format).isValid()) return true;
    }
    return false;
}

PreferenceStore& Preferences() {
    if (!Global || !Global->Reg) throw std::logic_error("preferences used before the global state exists");
    return *Global->Reg;
}
} // namespace

bool IsValidValue(const QString& text, int kind) {
    // Blank or control-only text fails before any parsing.
    if (TrimBlanks(text).isEmpty()) return false;
    const QLocale locale;
    bool ok = false;
    switch (kind) {
    case 1:
        // Whole numbers are parsed by QString::toInt, not by the locale, while kind 3 uses the
        // locale's separator.
        text.toInt(&ok);
        return ok;
    case 2:
        return IsDate(locale, text);
    case 3:
        locale.toDouble(text, &ok);
        return ok;
    case 4:
        return IsTime(locale, text);
    default:
        return false;
    }
}

QString ReadRegStr(const QString& name) {
    return Preferences().ReadString(name);
}

int ReadRegInt(const QString& name) {
    const QString text = ReadRegStr(name);
    // Absent or non-numeric text gives -1, so a stored "-1" cannot be told from a missing value.
    return IsValidValue(text, 1) ? text.toInt() : -1;
}

void WriteRegStr(const QString& value, const QString& name) {
    Preferences().WriteString(name, value);
}

TRect FitRect(int boxW, int boxH, int picW, int picH, int mode) {
    const bool fits = boxW >= picW && boxH >= picH;
    if (fits && mode == 0) {
        const int left = int((boxW - picW) / 2.0);
        const int top = int((boxH - picH) / 2.0);
        return {left, top, left + picW, top + picH};
    }
    if (fits && mode == 1) return {0, 0, picW, picH};
    // Checked before the divisions by picW, picH and boxH below; a picture that already fits in
    // mode 0 or 1 never reaches it.
    if (picW == 0 || picH == 0 || boxH == 0)
        throw std::invalid_argument("FitRect: cannot scale with a zero width or height");
    // Box 100x50, picture 200x50, mode 0: it does not fit and its ratio 4 beats 2, so it takes the
    // width: 100 wide, int(100 / 200 * 50) = 25 high, top int(25 / 2.0) = 12, giving {0, 12, 100,
    // 37}.
    const bool wide = double(picW) / picH >= double(boxW) / boxH;
    int w, h;
    if (wide) {
        w = boxW;
        h = int(double(boxW) / picW * picH);
    } else {
        w = int(double(boxH) / picH * picW);
        h = boxH;
    }
    // Only mode 2 stays at the top-left once scaled; the other modes centre the scaled picture.
    if (mode == 2) return {0, 0, w, h};
    const int left = int((boxW - w) / 2.0);
    const int top = int((boxH - h) / 2.0);
    return {left, top, w + left, h + top};
}

QString FileTitle(const QString& path) {
    qsizetype separator = -1;
    for (const QChar c : {QChar('\\'), QChar(':'), QChar('/')})
        separator = std::max(separator, path.lastIndexOf(c));
    const QString name = path.mid(separator + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype extLength = dot < 0 ? 0 : name.size() - dot;
    // C:\pics\cat.v1.jpg gives "cat.v1"; a name that is all extension, as ".hidden", is kept
    // whole.
    if (!name.isEmpty() && extLength < name.size()) return name.left(name.size() - extLength);
    return name;
}

QString KiloText(qint64 bytes) {
    // Tenths of a kilobyte, rounded half away from zero.
    const qint64 tenths = (bytes * 10 * 2 + (bytes < 0 ? -1024 : 1024)) / 2048;
    // The sum rounds bytes * 10 / 1024: 1536 gives (30720 + 1024) / 2048 = 15, split into whole 1
    // and digit 5.
    const qint64 whole = std::abs(tenths) / 10;
    const qint64 digit = std::abs(tenths) % 10;
    QString text = tenths < 0 ? QStringLiteral("-") : QString();
    // Zero parts are left out, hence ".5" for 512 bytes and an empty text for 0.
    if (whole > 0) text += QString::number(whole);
    if (digit > 0) text += QLocale().decimalPoint() + QString::number(digit);
    return text;
}

bool GetFileSizeAndDate(const QString& path, QString& sizeText, QDateTime& modified) {
    // By the name's bytes, which need not be UTF-8.
    struct stat info {};
    // stat follows symbolic links; a folder or any other non-regular file gives false.
    if (::stat(EncodeFileName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Opened for reading only, so read-only pictures are accepted too.
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    ::close(fd);
    const qint64 size = info.st_size;
    QDateTime time = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
    if (!time.isValid()) return false;
    // DOS date-times count whole even seconds.
    const QTime t = time.time();
    // Odd seconds round down, so 12:00:07 becomes 12:00:06; sizeText and modified are written only
    // on success.
    time.setTime(QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
    sizeText = KiloText(size);
    modified = time;
    return true;
}

bool GetFileVersion(const QString& path, int& major, int& minor, int& release, int& build) {
    if (!QCoreApplication::instance()) return false;
    const QFileInfo file(path);
    if (!file.isFile()) return false;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Only the running executable itself, or one of the two listed names beside it, counts;
    // canonical paths make links and relative names compare equal.
    const bool ownProgram = file.canonicalFilePath() == program.canonicalFilePath() ||
                            (file.canonicalPath() == program.canonicalPath() &&
                             (file.fileName() == "Morvane" || file.fileName() == "morvane-cli"));
    if (!ownProgram) return false;
    major = ProgramVersion.major;
    minor = ProgramVersion.minor;
    release = ProgramVersion.release;
    build = ProgramVersion.build;
    return true;
}

QString GetTempFile() {
    const QDir temp(QDir::tempPath());
    // Like the system's unique names: a 16-bit counter from a varying start, the name claimed
    // by creating the file exclusively, so two callers never get the same name.
    const quint32 start = QRandomGenerator::global()->bounded(0x10000u);
    for (quint32 i = 0; i < 0x10000u; ++i) {
        // Zero is turned into 1; names are upper-case hex without padding, so 0xA3F gives
        // ~SMA3F.TMP.
        const quint32 unique = ((start + i) & 0xFFFFu) | (((start + i) & 0xFFFFu) == 0);
        const QString name = temp.absoluteFilePath("~SM" + QString::number(unique, 16).toUpper() + ".TMP");
        QFile file(name);
        // NewOnly fails when the name exists, so the loop moves on to the next number.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            file.remove();
            return name;
        }
    }
    // Every name is taken: an empty name makes the caller's create fail rather than overwrite.
    return QString();
}
