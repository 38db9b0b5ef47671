// PaintBrush pictures of 5 x 3 pixels laid out here in every plane layout real files use, read through
// the importer's entry and held against what the general image library reads from the same bytes.

#include "codecs/MagickCodec.h"
#include "tests/codecs/ReaderChecks.h"

#include <QtTest>

namespace {

// The width of 5 is odd, so every layout needs padding: 8-bit planes take 5 bytes padded to 6,
// 4-bit planes take 3 bytes padded to 4, and 1-bit planes take 1 byte padded to 2.
constexpr int Width = 5, Height = 3;

// The five colours serve as indices 0 to 4. They are written into the header's palette and, for
// 8-bit single-plane files, into the table at the end.
const QList<QRgb> Colours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 255, 255)};
// Two-colour layouts store index % 2, so they are read against black and white.
const QList<QRgb> BlackAndWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};

// Pairs of equal pixels, so run-length coding has runs to make.
int IndexAt(int x, int y) {
    // The rows come out as 0 0 1 1 2, then 1 1 2 2 3, then 2 2 3 3 4, so every index appears and
    // each row has runs of two.
    return (x / 2 + y) % 5;
}

// The defaults describe 24-bit colour in three 8-bit planes with run coding. The tests vary the
// layout through designated initializers.
struct Pcx {
    int bits = 8;
    int planes = 3;
    bool runs = true;
    bool runsAcrossRows = false;
};

int PlaneBytes(const Pcx& p) {
    // A worked case: 4-bit samples give (20 + 7) / 8 = 3 bytes, padded to 4.
    const int bytes = (Width * p.bits + 7) / 8;
    return bytes + bytes % 2; // rows keep to whole words
}

QByteArray PlaneRow(const Pcx& p, int plane, int y) {
    QByteArray row(PlaneBytes(p), '\0');
    for (int x = 0; x < Width; ++x) {
        const int index = IndexAt(x, y);
        // Planes 0 to 2 carry red, green and blue. A fourth plane is 0 for index 0 and 255
        // otherwise, which is why readsEveryLayout expects index 0 to be fully transparent when
        // alpha is on.
        if (p.bits == 8 && p.planes >= 3) {
            const QRgb c = Colours[index];
            row[x] = char(plane == 0   ? qRed(c)
                          : plane == 1 ? qGreen(c)
                          : plane == 2 ? qBlue(c)
                          : index      ? 255
                                       : 0);
        } else if (p.bits == 8) {
            row[x] = char(index);
        } else {
            // With four 1-bit planes, plane n holds bit n of the index. A single 1-bit plane holds
            // the index's parity, and 4-bit samples hold the index itself.
            const int value = p.planes == 4 ? index >> plane & 1 : p.bits == 1 ? index % 2 : index;
            // Samples are packed from the high bits down. For 4 bits at x = 1 the shift is 8 - 4 -
            // 4 = 0, and for 1 bit at x = 3 it is 8 - 1 - 3 = 4.
            row[x * p.bits / 8] = char(row[x * p.bits / 8] | value << (8 - p.bits - x * p.bits % 8));
        }
    }
    return row;
}

QByteArray Coded(const QByteArray& plain) {
    QByteArray out;
    for (qsizetype i = 0; i < plain.size();) {
        qsizetype run = 1;
        // A run stops at 63 because the count must fit in the low six bits of a byte whose top two
        // bits are set.
        while (i + run < plain.size() && run < 63 && plain[i + run] == plain[i])
            ++run;
        // A single byte with both top bits set must still get a count of 1, or it would be read as
        // a count. For example, a lone 0xFF is written as C1 FF.
        if (run > 1 || (uchar(plain[i]) & 0xC0) == 0xC0) out.append(char(0xC0 | run));
        out.append(plain[i]);
        i += run;
    }
    return out;
}

QByteArray Build(const Pcx& p) {
    QByteArray header(128, '\0');
    // These are the PCX manufacturer tag, version 5, the run-coding flag and the bits per sample.
    // The left and top edges at offsets 4 and 6 stay 0.
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = p.runs ? 1 : 0;
    header[3] = char(p.bits);
    // The right and bottom edges are inclusive, hence the size minus one.
    qToLittleEndian<quint16>(Width - 1, header.data() + 8);
    qToLittleEndian<quint16>(Height - 1, header.data() + 10);
    for (int i = 0; i < int(Colours.size()); ++i) {
        header[16 + 3 * i] = char(qRed(Colours[i]));
        header[17 + 3 * i] = char(qGreen(Colours[i]));
        header[18 + 3 * i] = char(qBlue(Colours[i]));
    }
    header[65] = char(p.planes);
    qToLittleEndian<quint16>(quint16(PlaneBytes(p)), header.data() + 66);
    header[68] = 1;
    QByteArray pixels;
    for (int y = 0; y < Height; ++y) {
        QByteArray row;
        for (int plane = 0; plane < p.planes; ++plane)
            row += PlaneRow(p, plane, y);
        // Each scanline holds all of its planes in turn. By default each line is coded on its own,
        // so no run crosses a line.
        pixels += p.runs && !p.runsAcrossRows ? Coded(row) : row;
    }
    // Coding the whole pixel area in one pass lets a run carry on from the end of one line into
    // the next.
    if (p.runsAcrossRows) pixels = Coded(pixels);
    QByteArray table;
    if (p.bits == 8 && p.planes == 1) {
        // The 256-colour table is a 0x0C byte followed by 256 RGB triples. Only the 8-bit
        // single-plane layout gets one, and the unused entries stay black.
        table = QByteArray(769, '\0');
        table[0] = 0x0C;
        for (int i = 0; i < int(Colours.size()); ++i) {
            table[1 + 3 * i] = char(qRed(Colours[i]));
            table[2 + 3 * i] = char(qGreen(Colours[i]));
            table[3 + 3 * i] = char(qBlue(Colours[i]));
        }
    }
    return header + pixels + table;
}

} // namespace

class TestPcxReader : public QObject {
    Q_OBJECT
private slots:
    void readsEveryLayout_data();
    void readsEveryLayout();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void TestPcxReader::readsEveryLayout_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>("palette");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QString>("colorX");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("24 bits in three planes") << Build({}) << Colours << false << "16777216(24B)"
                                             << "pcx";
    QTest::newRow("24 bits, not coded") << Build({.runs = false}) << Colours << false << "16777216(24B)"
                                        << "pcx";
    QTest::newRow("32 bits in four planes") << Build({.planes = 4}) << Colours << true << "真彩色(32B)"
                                            << "pcx";
    QTest::newRow("256 colours, table at the end")
        << Build({.bits = 8, .planes = 1}) << Colours << false << "256(8B)"
        << "pcx";
    QTest::newRow("16 colours in one plane")
        << Build({.bits = 4, .planes = 1}) << Colours << false << "16(4B)"
        << "pcx";
    QTest::newRow("16 colours in four planes")
        << Build({.bits = 1, .planes = 4}) << Colours << false << "16(4B)"
        << "pcx";
    QTest::newRow("two colours") << Build({.bits = 1, .planes = 1}) << BlackAndWhite << false << "2(1B)"
                                 << "pcx";
    // Some writers let a run go on into the next row.
    QTest::newRow("runs across rows")
        << Build({.bits = 1, .planes = 1, .runsAcrossRows = true}) << BlackAndWhite << false << "2(1B)"
        << "pcx";
    // The first page of a multi-page file: a page table, then the picture.
    QByteArray dcx("\xB1\x68\xDE\x3A", 4);
    // The first table entry, 12, is the offset just past the 4-byte magic and this 8-byte table,
    // where Build's header begins. The zero after it ends the list.
    dcx += QByteArray("\x0C\0\0\0\0\0\0\0", 8) + Build({});
    QTest::newRow("first page of a DCX") << dcx << Colours << false << "16777216(24B)"
                                         << "dcx";
}

void TestPcxReader::readsEveryLayout() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, palette);
    QFETCH(bool, alpha);
    QFETCH(QString, colorX);
    QFETCH(QString, suffix);
    QImage expected(Width, Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // The index is reduced modulo the palette size, so two-colour rows alternate black and
            // white by parity, as PlaneRow wrote them.
            const int index = IndexAt(x, y) % int(palette.size());
            expected.setPixel(x, y, alpha && index == 0 ? qRgba(0, 0, 0, 0) : palette[index]);
        }
    }
    const SourcePicture picture = ReadPictureBytes(bytes, suffix);
    const QString fault = PictureFault(picture, expected, colorX);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The same bytes are decoded by the general image library, with the upper-case suffix as the
    // coder name. A tolerance of 0 then requires the two images to match exactly.
    const SourcePicture magick = DecodeWithMagick(bytes, qPrintable(suffix.toUpper()));
    QVERIFY2(magick.ok(), qPrintable(magick.error));
    const QString difference = FirstDifference(picture.image, magick.image, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPcxReader::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QByteArray good = Build({});
    auto patched = [&](int at, quint16 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    QTest::newRow("pixels cut short") << good.left(good.size() - 3) << "pixels are cut short";
    QTest::newRow("plain pixels cut short")
        << Build({.runs = false}).left(128 + 20) << "pixels are cut short";
    // Setting the left edge to 9, past the right edge of 4, leaves no width.
    QTest::newRow("right edge before the left") << patched(4, 9) << "empty picture";
    // A line of 2 bytes per plane cannot hold five 8-bit samples.
    QTest::newRow("rows too short for the width") << patched(66, 2) << "cannot hold";
    QTest::newRow("40000 x 40000") << [&] {
        // Setting both inclusive edges to 39999 declares 40000 x 40000.
        QByteArray bytes = patched(8, 39999);
        qToLittleEndian<quint16>(39999, bytes.data() + 10);
        return bytes;
    }() << "too large";
}

void TestPcxReader::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString fault = RefusalFault(bytes, "pcx", "PCX", why);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestPcxReader)
#include "TestPcxReader.moc"
