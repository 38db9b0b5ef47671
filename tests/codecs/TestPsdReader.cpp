// Photoshop documents from two writers, prepared as the importer prepares a file: ImageMagick's,
// kept in tests/data, and documents this test lays out itself in every mode, depth and compression.
// Each shows the same 64 x 48 picture: a green top-left corner, red on the left, blue on the right.

#include "import/ImportPipeline.h"
#include "shell/UnitLib.h"
#include "tests/TestData.h"
#include "tests/import/ImportFixture.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <vector>

namespace {

// The same key is given to the import and to DecryptPicStream, so the stored picture can be
// decoded again.
const QString Key = QStringLiteral("key");
// (4, 4) lies inside the 16 x 12 corner, (20, 30) lies left of x 32, and (50, 30) lies right of
// it.
const QPoint Probes[] = {{4, 4}, {20, 30}, {50, 30}}; // corner, left, right

// The enumerator values are written directly as the header's colour mode field.
enum Mode { Grey = 1, Rgb = 3, Cmyk = 4 };

// The stored channel values of the three regions, in the file's own terms (CMYK ink inverted).
using Channels = std::vector<int>;
// Each list holds one value per colour channel, and BuildPsd takes the channel count from the size
// of the corner list.
struct Regions {
    Channels corner, left, right;
};

struct Document {
    Mode mode = Rgb;
    int depth = 8;
    bool packBits = false;
    bool alpha = false; // one more channel, the merged picture's transparency: 0 in the corner
    Regions regions;
    bool large = false; // the large document layout: wider length fields
};

// Writes the low size bytes of value, most significant first; Put(out, 0xFFFF, 2) appends FF FF.
void Put(QByteArray& out, quint64 value, int size) {
    for (int i = size - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
}

// Runs of two or more equal bytes as repeats, everything else as one-byte literals.
QByteArray PackBits(const QByteArray& row) {
    QByteArray packed;
    for (qsizetype i = 0; i < row.size();) {
        qsizetype run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        packed.append(char(run > 1 ? 1 - run : 0)).append(row[i]);
        i += run;
    }
    return packed;
}

// The channel numbered one past the colour channels is the transparency, and the other channels
// pick their region from the pixel's position.
int ChannelValue(const Document& d, int channel, int x, int y) {
    if (channel == int(d.regions.corner.size())) return x < 16 && y < 12 ? 0 : 255; // transparency
    const Channels& region = x < 16 && y < 12 ? d.regions.corner : x < 32 ? d.regions.left : d.regions.right;
    return region[size_t(channel)];
}

// Writes the header, empty colour mode and resource sections, a layer section, the compression
// word, the row lengths (PackBits only), then all rows of each channel in turn.
QByteArray BuildPsd(const Document& d) {
    const int width = 64, height = 48;
    const int channels = int(d.regions.corner.size()) + (d.alpha ? 1 : 0);
    const int lengthSize = d.large ? 8 : 4, rowLengthSize = d.large ? 4 : 2;
    QByteArray psd("8BPS");
    Put(psd, d.large ? 2 : 1, 2);
    Put(psd, 0, 6);
    Put(psd, quint64(channels), 2);
    Put(psd, height, 4);
    Put(psd, width, 4);
    Put(psd, quint64(d.depth), 2);
    Put(psd, d.mode, 2);
    Put(psd, 0, 4); // colour mode data
    Put(psd, 0, 4); // image resources
    // Builds a layer section whose inner length is 2 and whose layer count is 0xFFFF, and the
    // outer length counts both fields.
    if (d.alpha) {
        Put(psd, quint64(lengthSize + 2), lengthSize);
        Put(psd, 2, lengthSize);
        Put(psd, 0xFFFF, 2); // layer count -1: the first extra channel is the merged transparency
    } else {
        Put(psd, 0, lengthSize);
    }
    Put(psd, d.packBits ? 1 : 0, 2);
    QByteArray counts, data;
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < height; ++y) {
            QByteArray row;
            for (int x = 0; x < width; ++x)
                Put(row, quint64(ChannelValue(d, c, x, y) * (d.depth == 16 ? 257 : 1)), d.depth / 8);
            const QByteArray stored = d.packBits ? PackBits(row) : row;
            // The row length table lists every row of every channel, in the same order as the
            // data.
            Put(counts, quint64(stored.size()), rowLengthSize);
            data += stored;
        }
    }
    return psd + (d.packBits ? counts : QByteArray()) + data;
}

const Regions RgbRegions = {{0, 255, 0}, {255, 0, 0}, {0, 0, 255}};
const Regions GreyRegions = {{150}, {76}, {29}};
// Half black in the corner, cyan ink on the left, magenta and yellow on the right.
const Regions CmykRegions = {{255, 255, 255, 127}, {0, 255, 255, 255}, {255, 0, 0, 255}};

const QList<QColor> RgbColours = {Qt::green, Qt::red, Qt::blue};
const QList<QColor> GreyColours = {QColor(150, 150, 150), QColor(76, 76, 76), QColor(29, 29, 29)};
const QList<QColor> CmykColours = {QColor(127, 127, 127), Qt::cyan, Qt::red};

} // namespace

class TestPsdReader : public QObject {
    Q_OBJECT
private slots:
    void importsTheMergedPicture_data();
    void importsTheMergedPicture();
    void damagedDocumentsAreRefused_data();
    void damagedDocumentsAreRefused();

private:
    PreparedFile prepare(const QByteArray& bytes);
    QTemporaryDir dir_;
};

// Every call writes the same picture.psd, replacing the previous row's document.
PreparedFile TestPsdReader::prepare(const QByteArray& bytes) {
    return PrepareFile(WriteBytes(dir_.filePath("picture.psd"), bytes), ImportOptions{SizeLimit{}, Key});
}

void TestPsdReader::importsTheMergedPicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("colorX");
    QTest::addColumn<QList<QColor>>("colours");

    // The description follows channels times depth, for example four CMYK channels at 16 bits give
    // 64B.
    QTest::newRow("ImageMagick RGB 8 bits")
        << TestDataFile("psd_rgb8_red_blue_green_corner_64x48.psd") << "16777216(24B)" << RgbColours;
    QTest::newRow("ImageMagick CMYK 16 bits")
        << TestDataFile("psd_cmyk16_red_blue_green_corner_64x48.psd") << "真彩色(64B)" << RgbColours;
    QTest::newRow("RGB 8 PackBits") << BuildPsd({Rgb, 8, true, false, RgbRegions}) << "16777216(24B)" << RgbColours;
    QTest::newRow("RGB 16 raw") << BuildPsd({Rgb, 16, false, false, RgbRegions}) << "真彩色(48B)" << RgbColours;
    QTest::newRow("grey 8 PackBits") << BuildPsd({Grey, 8, true, false, GreyRegions}) << "256(8B)" << GreyColours;
    QTest::newRow("grey 16 raw") << BuildPsd({Grey, 16, false, false, GreyRegions}) << "65536(16B)" << GreyColours;
    QTest::newRow("CMYK 8 raw") << BuildPsd({Cmyk, 8, false, false, CmykRegions}) << "真彩色(32B)" << CmykColours;
    QTest::newRow("CMYK 16 PackBits") << BuildPsd({Cmyk, 16, true, false, CmykRegions}) << "真彩色(64B)"
                                      << CmykColours;
    // With transparency the clear corner is expected as white in the stored picture, and four
    // 8-bit channels give 32B.
    const QList<QColor> clearCorner = {Qt::white, Qt::red, Qt::blue};
    QTest::newRow("RGB with transparency") << BuildPsd({Rgb, 8, true, true, RgbRegions}) << "真彩色(32B)"
                                           << clearCorner;
    QTest::newRow("large document with transparency")
        << BuildPsd({Rgb, 8, true, true, RgbRegions, true}) << "真彩色(32B)" << clearCorner;
}

void TestPsdReader::importsTheMergedPicture() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, colorX);
    QFETCH(QList<QColor>, colours);
    const PreparedFile file = prepare(bytes);
    QVERIFY2(file.ok(), qPrintable(file.error));
    QCOMPARE(file.row.WidthX, 64);
    QCOMPARE(file.row.HeightX, 48);
    QCOMPARE(file.row.ColorX, colorX);
    // The stored picture is decrypted with Key and decoded as JPEG, and each probe may stray 24
    // from its colour.
    const QImage stored = DecodeJpeg(DecryptPicStream(file.picture.picData, Key)).image;
    for (int i = 0; i < 3; ++i)
        QVERIFY2(NearColour(stored.pixel(Probes[i]), colours[i], 24),
                 qPrintable(QStringLiteral("probe %1: %2").arg(i).arg(stored.pixel(Probes[i]), 8, 16)));
}

void TestPsdReader::damagedDocumentsAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = BuildPsd({Rgb, 8, true, false, RgbRegions});
    // Header fields from byte 12, section lengths at 26, 30 and 34, compression at 38, row lengths at 40.
    auto patched = [&](int at, QByteArray with) { return QByteArray(good).replace(at, with.size(), with); };
    QTest::newRow("cut in the pixels") << good.left(good.size() - 40);
    QTest::newRow("cut in the header") << good.left(20);
    QTest::newRow("row length past the data") << patched(40, QByteArray("\x7F\xFF", 2));
    // 40 + 2 * 3 * 48 = 328 is the first data byte, just past the table of three channels of 48
    // two-byte row lengths; it holds F1, a run of 16, and 7F turns it into a literal of 128 bytes,
    // longer than the 64-byte row.
    QTest::newRow("row that unpacks too long") << patched(40 + 2 * 3 * 48, QByteArray("\x7F", 1));
    QTest::newRow("ZIP compression") << patched(38, QByteArray("\0\2", 2));
    QTest::newRow("32 bits per channel") << patched(22, QByteArray("\0\x20", 2));
    QTest::newRow("Lab colour") << patched(24, QByteArray("\0\x09", 2));
    QTest::newRow("too few channels") << patched(12, QByteArray("\0\2", 2));
    // Width and height are both set to 0x7530, which is 30000.
    QTest::newRow("30000 x 30000") << patched(14, QByteArray("\0\0\x75\x30\0\0\x75\x30", 8));
    // 0x7FFFFFFF as the layer section length reaches far past the end of the file.
    QTest::newRow("layer section past the end") << patched(34, QByteArray("\x7F\xFF\xFF\xFF", 4));
}

void TestPsdReader::damagedDocumentsAreRefused() {
    QFETCH(QByteArray, bytes);
    const PreparedFile file = prepare(bytes);
    QVERIFY(!file.ok());
    // Every refusal checked here must start with this prefix.
    QVERIFY2(file.error.startsWith("cannot read Photoshop picture"), qPrintable(file.error));
}

QTEST_GUILESS_MAIN(TestPsdReader)
#include "TestPsdReader.moc"
