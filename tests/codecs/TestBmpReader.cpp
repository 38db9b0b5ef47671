// Bitmaps of 5 x 3 pixels laid out here in every header, depth and coding real files use, read through
// the importer's entry and held against what the general image library reads from the same bytes.

#include "codecs/MagickCodec.h"
#include "codecs/PictureReader.h"
#include "tests/TestData.h"
#include "tests/codecs/ReaderChecks.h"

#include <QDataStream>
#include <QtTest>

namespace {

// A width of 5 leaves rows that need padding at most depths: 24 bits gives 15 bytes, padded to 16.
constexpr int Width = 5, Height = 3;

const QList<QRgb> Colours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 255, 255)};

// Each row starts one colour further on, so rows and columns cannot be swapped or mirrored unseen.
int IndexAt(int x, int y, int colours) {
    // The second modulo folds indices into the palette in use: with 2 colours, x = 3, y = 0 gives
    // 3 % 2 = 1.
    return (x + y) % 5 % colours;
}

// The defaults describe a plain 40-byte header, 24 bits, no compression, stored bottom-up.
struct Bmp {
    int headerSize = 40;
    int bits = 24;
    quint32 compression = 0;
    bool topDown = false;
    int colours = 5;           // how many of Colours the picture uses
    quint32 named = 0;         // the header's colour count
    int paletteEntries = 0;    // entries written
    QList<quint32> masks = {}; // written after a 40-byte header, or inside a longer one
    QByteArray runs = {};      // the coded pixels of a run-length picture
};

// Writes the low `size` bytes of `value`, least significant first.
void Le(QByteArray& out, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        out.append(char(value >> (8 * i)));
}

// Scales each 8-bit level to its mask's width and shifts it into place, in red, green, blue, alpha
// order; a zero mask is skipped. For mask 0x7C00 the field holds 31 values, so a level of 255
// gives 255 * 31 / 255 = 31, shifted left by 10 to 0x7C00.
quint32 Packed(QRgb c, const QList<quint32>& masks) {
    quint32 p = 0;
    const int levels[] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
    for (int i = 0; i < int(masks.size()); ++i)
        if (masks[i])
            p |= quint32(quint64(levels[i]) * (masks[i] >> std::countr_zero(masks[i])) / 255)
                 << std::countr_zero(masks[i]);
    return p;
}

QByteArray Row(const Bmp& b, int y) {
    QByteArray row;
    if (b.bits <= 8) {
        quint32 acc = 0;
        int filled = 0;
        for (int x = 0; x < Width; ++x) {
            // Indices are packed from the high bits down; a byte is flushed each time 8 bits are
            // filled.
            acc = acc << b.bits | quint32(IndexAt(x, y, b.colours));
            if ((filled += b.bits) == 8) {
                row.append(char(acc)), acc = 0, filled = 0;
            }
        }
        // A part-filled last byte is moved to its high bits: at 4 bits, the fifth pixel fills 4
        // bits and is shifted left by 4.
        if (filled) row.append(char(acc << (8 - filled)));
    }
    // Without explicit masks, 16 bits uses 5-5-5 and 32 bits uses 8-8-8 with the top byte left
    // zero.
    const QList<quint32> masks = !b.masks.isEmpty() ? b.masks
                                 : b.bits == 16     ? QList<quint32>{0x7C00, 0x3E0, 0x1F}
                                                    : QList<quint32>{0xFF0000, 0xFF00, 0xFF};
    for (int x = 0; b.bits > 8 && x < Width; ++x) {
        const QRgb c = Colours[IndexAt(x, y, b.colours)];
        if (b.bits == 24)
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        else
            Le(row, Packed(c, masks), b.bits / 8);
    }
    // Every stored row is padded to a multiple of 4 bytes.
    while (row.size() % 4)
        row.append('\0');
    return row;
}

// Lays out the info header, the palette and the pixels, then puts the 14-byte file header in
// front, whose offset field points just past the palette.
QByteArray Build(const Bmp& b) {
    QByteArray header;
    // The 12-byte core header has 16-bit width and height.
    if (b.headerSize == 12) {
        Le(header, 12, 4), Le(header, Width, 2), Le(header, Height, 2), Le(header, 1, 2),
            Le(header, quint32(b.bits), 2);
    } else {
        Le(header, quint32(b.headerSize), 4), Le(header, Width, 4),
            Le(header, quint32(b.topDown ? -Height : Height), 4);
        Le(header, 1, 2), Le(header, quint32(b.bits), 2), Le(header, b.compression, 4);
        Le(header, 0, 4), Le(header, 2835, 4), Le(header, 2835, 4), Le(header, b.named, 4), Le(header, 0, 4);
        // Masks follow the 40 fixed bytes: after a 40-byte header they stand alone, in a longer
        // header they fill its mask fields and the rest is zero-padded.
        for (const quint32 m : b.masks)
            Le(header, m, 4);
        while (header.size() < b.headerSize)
            header.append('\0');
    }
    // Entries past the five colours are filler; the core header uses 3-byte entries, the others 4.
    for (int i = 0; i < b.paletteEntries; ++i) {
        const QRgb c = i < int(Colours.size()) ? Colours[i] : qRgb(i, 7, 7);
        header.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (b.headerSize != 12) header.append('\0');
    }
    QByteArray pixels = b.runs;
    if (pixels.isEmpty())
        for (int r = 0; r < Height; ++r)
            pixels += Row(b, b.topDown ? r : Height - 1 - r);
    QByteArray file("BM");
    // For a 24-bit file with a 40-byte header: pixels start at 14 + 40 = 54, and three 16-byte
    // rows make 102 bytes in all.
    Le(file, quint32(14 + header.size() + pixels.size()), 4);
    Le(file, 0, 4);
    Le(file, quint32(14 + header.size()), 4);
    return file + header + pixels;
}

// The picture bottom-up: the last row as one literal stretch (padded to a word), the middle row as
// runs of one, and the first as a move past its first pixel and a stretch; then the end.
const QByteArray Rle8("\x00\x05\x02\x03\x04\x00\x01\x00"
                      "\x00\x00"
                      "\x01\x01\x01\x02\x01\x03\x01\x04\x01\x00"
                      "\x00\x00"
                      "\x00\x02\x01\x00\x00\x04\x01\x02\x03\x04"
                      "\x00\x01",
                      34);
// Used only with 4 bits and compression 2.
const QByteArray Rle4("\x00\x05\x23\x40\x10\x00"
                      "\x00\x00"
                      "\x02\x12\x02\x34\x01\x00"
                      "\x00\x00"
                      "\x00\x02\x01\x00\x02\x12\x02\x34"
                      "\x00\x01",
                      26);

} // namespace

class TestBmpReader : public QObject {
    Q_OBJECT
private slots:
    void readsWhatRealFilesUse_data();
    void readsWhatRealFilesUse();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void TestBmpReader::readsWhatRealFilesUse_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QString>("colorX");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("blackIsClear");
    // The tolerance is the largest per-channel difference allowed against the general library.
    QTest::addColumn<int>("magickTolerance"); // -1 where the general library reads it wrong

    const QList<quint32> rgb565 = {0xF800, 0x7E0, 0x1F};
    const QList<quint32> argb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    QTest::newRow("core header, 24 bits")
        << Build({.headerSize = 12, .bits = 24}) << 5 << "16777216(24B)" << false << false << 0;
    QTest::newRow("core header, 4 bits")
        << Build({.headerSize = 12, .bits = 4, .paletteEntries = 16}) << 5 << "16(4B)" << false << false << 0;
    // Only two colours are used, so every index fits in one bit.
    QTest::newRow("1 bit") << Build({.bits = 1, .colours = 2, .paletteEntries = 2}) << 2 << "2(1B)" << false
                           << false << 0;
    QTest::newRow("4 bits, short palette")
        << Build({.bits = 4, .named = 5, .paletteEntries = 5}) << 5 << "16(4B)" << false << false << 0;
    QTest::newRow("8 bits, colour count 0")
        << Build({.bits = 8, .paletteEntries = 256}) << 5 << "256(8B)" << false << false << 0;
    // The header names 5 colours and only 5 entries are written, so the pixels follow immediately
    // after them.
    QTest::newRow("8 bits, short palette")
        << Build({.bits = 8, .named = 5, .paletteEntries = 5}) << 5 << "256(8B)" << false << false << 0;
    QTest::newRow("8 bits, run-length")
        << Build({.bits = 8, .compression = 1, .named = 5, .paletteEntries = 5, .runs = Rle8}) << 5
        << "256(8B)" << false << false << 0;
    QTest::newRow("4 bits, run-length")
        << Build({.bits = 4, .compression = 2, .named = 5, .paletteEntries = 5, .runs = Rle4}) << 5
        << "16(4B)" << false << false << 0;
    // The general library widens 5 bits by shifting them: full red comes out 247.
    QTest::newRow("16 bits, 5-5-5") << Build({.bits = 16}) << 5 << "65536(16B)" << false << false << 8;
    QTest::newRow("16 bits, 5-6-5 masks")
        << Build({.bits = 16, .compression = 3, .masks = rgb565}) << 5 << "65536(16B)" << false << false << 8;
    QTest::newRow("24 bits, top-down")
        << Build({.bits = 24, .topDown = true}) << 5 << "16777216(24B)" << false << false << 0;
    // The general library takes the unused fourth bytes, all zero, for transparency: nothing is left.
    const QByteArray plain32 = Build({.bits = 32});
    QTest::newRow("32 bits") << plain32 << 5 << "真彩色(32B)" << false << false << -1;
    QByteArray clearBlack32 = plain32;
    // Pixels start at 54 and 32-bit rows of 20 bytes need no padding, so stepping by 4 lands on
    // each pixel; the fourth byte becomes 0 for black and 0xFF for every other colour.
    for (qsizetype at = 54; at < clearBlack32.size(); at += 4)
        clearBlack32[at + 3] = clearBlack32.mid(at, 3) == QByteArray(3, '\0') ? '\0' : '\xFF';
    QTest::newRow("32 bits, transparency in the fourth bytes")
        << clearBlack32 << 5 << "真彩色(32B)" << true << true << 0;
    QTest::newRow("V4, 32 bits with alpha mask")
        << Build({.headerSize = 108, .bits = 32, .compression = 3, .masks = argb}) << 5 << "真彩色(32B)"
        << true << false << 0;
    // Red sits in the lowest byte here, and the zero alpha mask means no transparency.
    QTest::newRow("V5, 32 bits, masks without alpha")
        << Build({.headerSize = 124, .bits = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000, 0}}) << 5
        << "真彩色(32B)" << false << false << 0;
}

void TestBmpReader::readsWhatRealFilesUse() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, colours);
    QFETCH(QString, colorX);
    QFETCH(bool, alpha);
    QFETCH(bool, blackIsClear);
    QFETCH(int, magickTolerance);
    QImage expected(Width, Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int index = IndexAt(x, y, colours);
            // With blackIsClear, index 0 is expected fully transparent instead of opaque black.
            expected.setPixel(x, y, blackIsClear && index == 0 ? qRgba(0, 0, 0, 0) : Colours[index]);
        }
    }
    const SourcePicture picture = ReadPictureBytes(bytes, "bmp");
    const QString fault = PictureFault(picture, expected, colorX);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // A negative tolerance ends the check after the reader's own result.
    if (magickTolerance < 0) return;
    const SourcePicture magick = DecodeWithMagick(bytes, "BMP");
    QVERIFY2(magick.ok(), qPrintable(magick.error));
    const QString difference = FirstDifference(picture.image, magick.image, magickTolerance);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestBmpReader::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QByteArray rgb = Build({.bits = 24});
    const QByteArray palette = Build({.bits = 8, .paletteEntries = 256});
    const QByteArray runs =
        Build({.bits = 8, .compression = 1, .named = 5, .paletteEntries = 5, .runs = Rle8});
    // Overwrites a 32-bit little-endian field at byte `at` of a copy.
    auto patched = [](QByteArray bytes, int at, quint32 value) {
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    QTest::newRow("pixels cut short") << rgb.left(rgb.size() - 4) << "pixels are cut short";
    // Keeps the headers and only 40 bytes of the 256-entry palette, ten entries.
    QTest::newRow("palette cut short") << palette.left(54 + 40) << "palette is cut short";
    // 30 bytes hold the 14-byte file header and only 16 of the 40-byte info header.
    QTest::newRow("header cut short") << rgb.left(30) << "header is cut short";
    QTest::newRow("runs cut short") << runs.left(runs.size() - 12) << "runs end before the picture";
    // Drops only the two closing bytes, the end mark.
    QTest::newRow("runs without their end") << runs.left(runs.size() - 2) << "runs end before the picture";
    // Offset 10 is the file header's pixel offset field.
    QTest::newRow("pixel offset past the end") << patched(rgb, 10, 5000) << "pixel offset";
    // Offset 18 is the info header's width.
    QTest::newRow("width 0") << patched(rgb, 18, 0) << "empty picture";
    QTest::newRow("negative width") << patched(rgb, 18, quint32(-5)) << "empty picture";
    // Offset 22 is the height; a negative one is top-down, which run-length coding must refuse.
    QTest::newRow("run-length top-down") << patched(runs, 22, quint32(-3)) << "top-down";
    // Offset 30 is the compression field, set to 8-bit run-length on a 24-bit file.
    QTest::newRow("run-length with 24 bits") << patched(rgb, 30, 1) << "does not fit";
    // No masks are written, so after the 40-byte header only 6 bytes remain where three 4-byte
    // masks are read.
    QTest::newRow("masks cut short") << Build({.bits = 16, .compression = 3}).left(54 + 6)
                                     << "masks are cut short";
    // Width and height are both patched to 40000.
    QTest::newRow("40000 x 40000") << patched(patched(rgb, 18, 40000), 22, 40000) << "too large";
}

void TestBmpReader::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString fault = RefusalFault(bytes, "bmp", "BMP", why);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestBmpReader)
#include "TestBmpReader.moc"
