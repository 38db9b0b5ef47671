// Targa pictures of 5 x 3 pixels laid out here in every type, depth, coding and corner, read through
// the importer's entry and held against what the general image library reads from the same bytes.

#include "codecs/MagickCodec.h"
#include "codecs/PictureReader.h"
#include "tests/TestData.h"
#include "tests/codecs/ReaderChecks.h"

#include <QtTest>

namespace {

// A width of 5 is odd, so with IndexAt pairing columns the last pixel of each row stands alone,
// and each row holds both repeated and single pixels.
constexpr int Width = 5, Height = 3;

// IndexAt only yields 0 to 4, so every index has one of these five colours, and Build writes
// exactly five colour map entries.
const QList<QRgb> Colours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 255, 255)};

// Pairs of equal pixels, so run-length coding has runs to make.
int IndexAt(int x, int y) {
    // Example rows: y = 0 gives 0,0,1,1,2; y = 1 gives 1,1,2,2,3; y = 2 gives 2,2,3,3,4.
    return (x / 2 + y) % 5;
}

// These are the header's picture type codes; Build adds 8 to a code for its run-length form.
enum Type { Mapped = 1, TrueColour = 2, Grey = 3 };

// Describes one file for Build; the defaults give an uncompressed 24-bit true-colour picture
// stored bottom-up and left to right, so Build({}) is the plain case.
struct Tga {
    int type = TrueColour;
    int bits = 24;
    bool runs = false;
    bool topDown = false;
    bool rightToLeft = false;
    int alphaBits = 0; // in the descriptor; 32-bit pixels then keep black clear
    // Written both as the header's first-entry field and as an offset added to every pixel's index
    // byte.
    int mapFirst = 0;  // the index of the colour map's first entry
};

// Writes the low byte first, as the header's 16-bit fields are little-endian.
void Le16(QByteArray& out, int value) {
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

QByteArray Pixel(const Tga& t, int index) {
    const QRgb c = Colours[index];
    QByteArray p;
    if (t.type == Mapped) {
        p.append(char(t.mapFirst + index));
    } else if (t.type == Grey) {
        p.append(char(qGray(c)));
    } else if (t.bits == 16) {
        // Five bits each of red, green and blue, top bit clear; red (255, 0, 0) gives 31 << 10 =
        // 0x7C00, written as 0x00, 0x7C.
        Le16(p, (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
    } else {
        p.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        // Only with alphaBits set does index 0 (black) get alpha 0, which is the clear pixel
        // readsEveryKind then expects.
        if (t.bits == 32) p.append(t.alphaBits && index == 0 ? '\0' : '\xFF');
    }
    return p;
}

// Repeats as run packets, everything else as one-pixel raw packets.
QByteArray Coded(const QList<QByteArray>& pixels) {
    // Each packet starts with a byte whose high bit marks a run and whose low seven bits hold the
    // count less one; pixels A, A, B become 0x81 A, 0x00 B.
    QByteArray out;
    for (qsizetype i = 0; i < pixels.size();) {
        qsizetype run = 1;
        // Stopping at 128 keeps run - 1 within seven bits.
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            ++run;
        out.append(char(run > 1 ? 0x80 | (run - 1) : 0)).append(pixels[i]);
        i += run;
    }
    return out;
}

// Header is 18 bytes: id length, map type, picture type, map first entry, map length, map entry
// bits, origin, width, height, pixel bits, descriptor; then the 3-byte id, the map and the pixels.
// The damaged rows patch bytes 2, 12, 13 and 16 by these offsets.
QByteArray Build(const Tga& t) {
    QByteArray file;
    file.append('\x03'); // a short picture id, skipped
    file.append(char(t.type == Mapped ? 1 : 0));
    file.append(char(t.type + (t.runs ? 8 : 0)));
    // The comma operator runs its parts left to right, so the three map fields land in header
    // order.
    Le16(file, t.mapFirst), Le16(file, t.type == Mapped ? 5 : 0), file.append(char(t.type == Mapped ? 24 : 0));
    Le16(file, 0), Le16(file, 0), Le16(file, Width), Le16(file, Height);
    file.append(char(t.bits));
    // Descriptor bit 0x10 marks right-to-left columns, 0x20 top-down rows.
    file.append(char(t.alphaBits | (t.rightToLeft ? 0x10 : 0) | (t.topDown ? 0x20 : 0)));
    file.append("id!");
    for (int i = 0; t.type == Mapped && i < 5; ++i)
        file.append(char(qBlue(Colours[i]))).append(char(qGreen(Colours[i]))).append(char(qRed(Colours[i])));
    QList<QByteArray> pixels;
    for (int r = 0; r < Height; ++r)
        for (int c = 0; c < Width; ++c)
            pixels << Pixel(t, IndexAt(t.rightToLeft ? Width - 1 - c : c, t.topDown ? r : Height - 1 - r));
    return file + (t.runs ? Coded(pixels) : pixels.join());
}

} // namespace

class TestTgaReader : public QObject {
    Q_OBJECT
private slots:
    void readsEveryKind_data();
    void readsEveryKind();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

// sameAsMagick marks rows whose bytes the general library reads to the same pixels; colorX is the
// colour description the reader must report.
void TestTgaReader::readsEveryKind_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QString>("colorX");
    QTest::addColumn<bool>("sameAsMagick");
    QTest::newRow("24 bits") << Build({}) << false << false << "16777216(24B)" << true;
    QTest::newRow("24 bits, run-length, top-down")
        << Build({.runs = true, .topDown = true}) << false << false << "16777216(24B)" << true;
    // The general library ignores the right-to-left mark.
    QTest::newRow("24 bits, right to left")
        << Build({.rightToLeft = true}) << false << false << "16777216(24B)" << false;
    QTest::newRow("16 bits") << Build({.bits = 16}) << false << false << "65536(16B)" << true;
    QTest::newRow("32 bits with alpha")
        << Build({.bits = 32, .alphaBits = 8}) << false << true << "真彩色(32B)" << true;
    QTest::newRow("32 bits, run-length with alpha")
        << Build({.bits = 32, .runs = true, .alphaBits = 8}) << false << true << "真彩色(32B)" << true;
    QTest::newRow("colour-mapped") << Build({.type = Mapped, .bits = 8}) << false << false << "256(8B)"
                                   << true;
    QTest::newRow("colour-mapped, run-length")
        << Build({.type = Mapped, .bits = 8, .runs = true}) << false << false << "256(8B)" << true;
    // The map holds entries 250 to 254 only: a pixel's index counts from its first entry (which
    // the general library ignores).
    QTest::newRow("colour-mapped, map from entry 250")
        << Build({.type = Mapped, .bits = 8, .mapFirst = 250}) << false << false << "256(8B)" << false;
    QTest::newRow("grey") << Build({.type = Grey, .bits = 8}) << true << false << "256(8B)" << true;
    QTest::newRow("grey, run-length")
        << Build({.type = Grey, .bits = 8, .runs = true}) << true << false << "256(8B)" << true;
}

// The expected picture is built in plain top-down order from IndexAt alone, whatever the file's
// layout; grey rows expect each colour's qGray level, alpha rows a fully clear index 0.
void TestTgaReader::readsEveryKind() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, grey);
    QFETCH(bool, alpha);
    QFETCH(QString, colorX);
    QFETCH(bool, sameAsMagick);
    QImage expected(Width, Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int index = IndexAt(x, y);
            const int level = qGray(Colours[index]);
            expected.setPixel(x, y,
                              grey                  ? qRgb(level, level, level)
                              : alpha && index == 0 ? qRgba(0, 0, 0, 0)
                                                    : Colours[index]);
        }
    }
    const SourcePicture picture = ReadPictureBytes(bytes, "tga");
    const QString fault = PictureFault(picture, expected, colorX);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Rows marked false are those the general library reads differently, so only the importer's
    // result is checked.
    if (!sameAsMagick) return;
    const SourcePicture magick = DecodeWithMagick(bytes, "TGA");
    QVERIFY2(magick.ok(), qPrintable(magick.error));
    // A tolerance of 0: every pixel must match exactly.
    const QString difference = FirstDifference(picture.image, magick.image, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestTgaReader::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QByteArray plain = Build({});
    const QByteArray runs = Build({.runs = true});
    const QByteArray mapped = Build({.type = Mapped, .bits = 8});
    // Takes its bytes by value, so each row patches its own copy and the three base files stay
    // whole.
    auto patched = [](QByteArray bytes, int at, char value) {
        bytes[at] = value;
        return bytes;
    };
    QTest::newRow("pixels cut short") << plain.left(plain.size() - 1) << "pixels are cut short";
    // The last picture row, written last, codes as 0x81 + 3 bytes, 0x81 + 3 bytes, 0x00 + 3 bytes;
    // cutting 2 bytes leaves the final raw pixel with one of its three bytes.
    QTest::newRow("runs cut short") << runs.left(runs.size() - 2) << "pixels are cut short";
    // 12 bytes falls short of the 18-byte header.
    QTest::newRow("header cut short") << plain.left(12) << "header is cut short";
    // Header and id, then 7 of the map's 5 x 3 = 15 bytes.
    QTest::newRow("colour map cut short") << mapped.left(18 + 3 + 7) << "colour map is cut short";
    // The last byte is a pixel index; 9 lies past the five entries 0 to 4.
    QTest::newRow("index past the colour map")
        << patched(mapped, int(mapped.size()) - 1, 9) << "past the colour map";
    QTest::newRow("12 bits a pixel") << patched(plain, 16, 12) << "do not fit";
    QTest::newRow("no picture type") << patched(plain, 2, 0) << "type 0";
    // Bytes 12 and 13 are the width, low byte first.
    QTest::newRow("width 0") << patched(patched(plain, 12, 0), 13, 0) << "empty picture";
}

void TestTgaReader::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString fault = RefusalFault(bytes, "tga", "TGA", why);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestTgaReader)
#include "TestTgaReader.moc"
