// GIFs of 6 x 5 pixels written here with giflib's own writer, read through the importer's entry and
// held against what the general image library reads from the same bytes.

#include "codecs/MagickCodec.h"
#include "codecs/PictureReader.h"
#include "tests/TestData.h"
#include "tests/codecs/ReaderChecks.h"

#include <gif_lib.h>

#include <QtTest>

#include <vector>

namespace {

constexpr int Width = 6, Height = 5;

// Four colours make a 2-bit table, which the expected ColorX text reflects.
const QList<QRgb> Colours = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

int IndexAt(int x, int y) {
    return (x + y) % 4;
}

// The defaults give one uninterlaced frame filling the screen, with a global table and no
// transparency.
struct Gif {
    bool interlaced = false;
    bool globalTable = true; // else the frame brings its own
    int transparent = -1;
    QPoint offset = {}; // where the frame lies on a screen
    QSize screen = {Width, Height};
    bool secondFrame = false; // a white one after the picture
};

// giflib's output callback: appends to the QByteArray handed in as user data and reports the whole
// length written.
int Append(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

void PutFrame(GifFileType* gif, const Gif& g, const ColorMapObject* table, bool white) {
    // A graphics control extension carrying the transparent index has to precede the frame's
    // descriptor.
    if (g.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = g.transparent;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    // A local table is passed only when the screen has none.
    EGifPutImageDesc(gif, g.offset.x(), g.offset.y(), Width, Height, g.interlaced,
                     g.globalTable ? nullptr : table);
    // Interlaced rows go in the order the reader must put back: 0, 4, 2, then 1 and 3.
    const std::vector<int> rows =
        g.interlaced ? std::vector<int>{0, 4, 2, 1, 3} : std::vector<int>{0, 1, 2, 3, 4};
    for (const int y : rows) {
        GifPixelType line[Width];
        for (int x = 0; x < Width; ++x)
            line[x] = GifPixelType(white ? 3 : IndexAt(x, y));
        EGifPutLine(gif, line, Width);
    }
}

QByteArray Write(const Gif& g) {
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = {GifByteType(qRed(Colours[i])), GifByteType(qGreen(Colours[i])),
                      GifByteType(qBlue(Colours[i]))};
    ColorMapObject* table = GifMakeMapObject(4, colours);
    // Selects GIF89, which the graphics control extension needs.
    EGifSetGifVersion(gif, true);
    // Colour resolution 2 and background index 0; the table goes on the screen only when it is
    // global.
    EGifPutScreenDesc(gif, g.screen.width(), g.screen.height(), 2, 0, g.globalTable ? table : nullptr);
    PutFrame(gif, g, table, false);
    if (g.secondFrame) PutFrame(gif, g, table, true);
    EGifCloseFile(gif, &error);
    // The table is released only after the file is closed, since both the screen and the frame may
    // refer to it.
    GifFreeMapObject(table);
    return bytes;
}

} // namespace

class TestGifReader : public QObject {
    Q_OBJECT
private slots:
    void readsTheFirstPicture_data();
    void readsTheFirstPicture();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void TestGifReader::readsTheFirstPicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("transparent");
    QTest::newRow("plain") << Write({}) << -1;
    QTest::newRow("interlaced") << Write({.interlaced = true}) << -1;
    QTest::newRow("the frame's own colour table") << Write({.globalTable = false}) << -1;
    QTest::newRow("transparent colour") << Write({.transparent = 2}) << 2;
    QTest::newRow("frame inside a larger screen") << Write({.offset = {2, 1}, .screen = {10, 8}}) << -1;
    // The reader must return the first frame, so the second must not show through.
    QTest::newRow("two frames") << Write({.interlaced = true, .secondFrame = true}) << -1;
}

void TestGifReader::readsTheFirstPicture() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, transparent);
    QImage expected(Width, Height, transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            expected.setPixel(x, y,
                              IndexAt(x, y) == transparent ? qRgba(0, 0, 0, 0) : Colours[IndexAt(x, y)]);
    const SourcePicture picture = ReadPictureBytes(bytes, "gif");
    const QString fault = PictureFault(picture, expected, "4(2B)");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const SourcePicture magick = DecodeWithMagick(bytes, "GIF");
    QVERIFY2(magick.ok(), qPrintable(magick.error));
    // Sizes are compared first so a size mismatch is reported as such, not as a pixel difference.
    QCOMPARE(magick.image.size(), picture.image.size());
    const QString difference = FirstDifference(picture.image, magick.image, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestGifReader::damagedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = Write({});
    // The screen (13 bytes and a table of 12) comes first, then the frame's descriptor.
    constexpr int FrameAt = 13 + 12;
    auto frameSized = [&](quint16 width, quint16 height) {
        QByteArray bytes = good;
        // After the descriptor's separator byte and its 2-byte left and top come the width at +5
        // and height at +7.
        qToLittleEndian(width, bytes.data() + FrameAt + 5);
        qToLittleEndian(height, bytes.data() + FrameAt + 7);
        return bytes;
    };
    QTest::newRow("cut in the pixels") << good.left(good.size() - 8);
    QTest::newRow("cut after the screen") << good.left(FrameAt);
    // ';' is the trailer, so the file ends without any frame.
    QTest::newRow("no picture at all") << good.left(FrameAt) + ";";
    QTest::newRow("frame 0 wide") << frameSized(0, Height);
    QTest::newRow("frame of 65535 x 65535") << frameSized(65535, 65535);
}

// giflib's own message says why.
void TestGifReader::damagedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    // An empty `why` is contained in every message, so only the format prefix is checked.
    const QString fault = RefusalFault(bytes, "gif", "GIF", {});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_GUILESS_MAIN(TestGifReader)
#include "TestGifReader.moc"
