// The viewer's save into a real library: sizes, thumbnail, links, and failures that leave the row.

#include "codecs/JpegCodec.h"
#include "editing/PictureOps.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "store/SaveEditedPicture.h"
#include "tests/commands/CommandsFixture.h"

#include <QtTest>

namespace {
// Red on the left half, blue on the right.
QImage Halves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Allows a difference of up to 23 per channel, since the stored picture is lossy and colours drift
// a little.
bool Near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 && qAbs(qBlue(a) - qBlue(b)) < 24;
}

// Everything the save may write, to tell a changed row from an untouched one.
struct RowState {
    PicRow row;
    PicBlobs blobs;
    // Compares only the fields a save may write, so an untouched row compares equal even if other
    // texts differ.
    bool operator==(const RowState& o) const {
        return row.WidthX == o.row.WidthX && row.HeightX == o.row.HeightX && row.SizeX == o.row.SizeX &&
               row.ModifyDate == o.row.ModifyDate && row.LinkID == o.row.LinkID &&
               blobs.PicData == o.blobs.PicData && blobs.SmallPic == o.blobs.SmallPic;
    }
};

RowState StateOf(DbConnection& conn, int id) {
    // A row without blobs compares as empty blobs instead of failing on an empty optional.
    return {*ReadPicRow(conn, id), ReadPicBlobs(conn, id).value_or(PicBlobs())};
}
} // namespace

class TestSaveEditedPicture : public QObject {
    Q_OBJECT
private slots:
    void savedRowHoldsThePicture();
    void linkBecomesAHolder();
    void blackWhiteIsStoredAsColourJpeg();
    void failureLeavesTheRow_data();
    void failureLeavesTheRow();
};

void TestSaveEditedPicture::savedRowHoldsThePicture() {
    LibraryFixture lib;
    // The row starts as a green 40 x 30 picture, so every size check below shows a change.
    const int id = AddPicture(lib.conn, 1, "p", Qt::green, QSize(40, 30));
    const QDateTime now(QDate(2025, 3, 4), QTime(5, 6, 8));
    // A fixed time makes ModifyDate checkable exactly.
    const EditedSave saved = SaveEditedPicture(lib.conn, id, Halves(1000, 500), Global->PicKey, now);
    QVERIFY2(saved.ok(), qPrintable(saved.error));

    const PicRow row = *ReadPicRow(lib.conn, id);
    QCOMPARE(row.WidthX, 1000);
    QCOMPARE(row.HeightX, 500);
    QCOMPARE(row.ModifyDate, now);
    QCOMPARE(row.LinkID, 0);
    const PicBlobs blobs = *ReadPicBlobs(lib.conn, id);
    // SizeX is derived from the byte count of the stored, encrypted picture data.
    QCOMPARE(row.SizeX, KiloText(blobs.PicData.size()));

    const StoredImage picture = DecodeStoredPicture(blobs.PicData, Global->PicKey);
    QVERIFY(picture.ok());
    QCOMPARE(picture.image.size(), QSize(1000, 500));
    QVERIFY(Near(picture.image.pixel(10, 10), qRgb(255, 0, 0)));

    // Letterboxed like an imported picture's: 100 x 50 in the middle of the white square.
    const StoredImage thumb = DecodeStoredPicture(blobs.SmallPic, Global->PicKey);
    QVERIFY(thumb.ok());
    QCOMPARE(thumb.image.size(), QSize(100, 100));
    // The 1000 x 500 picture scales to 100 x 50, filling rows 25 to 74, so y 10 and y 90 fall in
    // the white border.
    QVERIFY(Near(thumb.image.pixel(5, 10), qRgb(255, 255, 255)));
    QVERIFY(Near(thumb.image.pixel(5, 50), qRgb(255, 0, 0)));
    QVERIFY(Near(thumb.image.pixel(95, 50), qRgb(0, 0, 255)));
    QVERIFY(Near(thumb.image.pixel(95, 90), qRgb(255, 255, 255)));
    // The thumbnail returned by the save equals MakeThumbnail of the same image.
    QCOMPARE(saved.thumbnail, MakeThumbnail(Halves(1000, 500)));
}

void TestSaveEditedPicture::linkBecomesAHolder() {
    LibraryFixture lib;
    const int holder = AddPicture(lib.conn, 1, "h", Qt::green);
    const int link = InsertLink(lib.conn, holder, 1);
    const RowState holderBefore = StateOf(lib.conn, holder);

    // Saving into a link writes new bytes into the link's own row and clears its LinkID.
    QVERIFY(SaveEditedPicture(lib.conn, link, Halves(64, 48), Global->PicKey).ok());
    QCOMPARE(ReadPicRow(lib.conn, link)->LinkID, 0);
    // The former holder's size, date, link and blobs are all unchanged.
    QVERIFY(StateOf(lib.conn, holder) == holderBefore);

    // Deleting the former holder takes its links, and this row is no longer one of them.
    DeletePicture(lib.conn, holder);
    QVERIFY(ReadPicRow(lib.conn, link));
    const StoredImage picture = DecodeStoredPicture(ReadPicBlobs(lib.conn, link)->PicData, Global->PicKey);
    // x 60 lies in the right half of a 64-wide image, so blue shows that the edited picture is the
    // one kept.
    QVERIFY(Near(picture.image.pixel(60, 2), qRgb(0, 0, 255)));
}

void TestSaveEditedPicture::blackWhiteIsStoredAsColourJpeg() {
    LibraryFixture lib;
    const int id = AddPicture(lib.conn, 1, "p");
    const QString colorX = ReadPicRow(lib.conn, id)->ColorX;
    // A black-and-white picture is still encoded as a three-component JPEG.
    QVERIFY(SaveEditedPicture(lib.conn, id, ToBlackWhite(Halves(80, 60)), Global->PicKey).ok());
    const QByteArray jpeg = DecryptPicStream(ReadPicBlobs(lib.conn, id)->PicData, Global->PicKey);
    const JpegHeader header = ReadJpegHeader(jpeg);
    QVERIFY(header.ok());
    QCOMPARE(header.info.components, 3);
    // The stored ColorX text is left as it was before the save.
    QCOMPARE(ReadPicRow(lib.conn, id)->ColorX, colorX);
}

void TestSaveEditedPicture::failureLeavesTheRow_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("library made read-only") << "read-only";
    QTest::newRow("row deleted meanwhile") << "gone";
    QTest::newRow("no picture") << "null";
}

void TestSaveEditedPicture::failureLeavesTheRow() {
    QFETCH(QString, failure);
    LibraryFixture lib;
    const int id = AddPicture(lib.conn, 1, "p");
    const int other = AddPicture(lib.conn, 1, "other");
    const RowState before = StateOf(lib.conn, id);
    int target = id;
    QImage picture = Halves(64, 48);
    // With query_only on, every write fails, which tests a library that cannot be written.
    if (failure == "read-only") lib.conn.exec("PRAGMA query_only = ON");
    // The target becomes a deleted row, while the checked row id is a different, untouched one.
    if (failure == "gone") target = other, DeletePicture(lib.conn, other);
    if (failure == "null") picture = QImage();

    const EditedSave saved = SaveEditedPicture(lib.conn, target, picture, Global->PicKey);
    QVERIFY(!saved.ok());
    QVERIFY(!saved.error.isEmpty());
    // On any failure no thumbnail is returned, the error text is set, and row id keeps everything
    // it had.
    QVERIFY(saved.thumbnail.isNull());
    QVERIFY(StateOf(lib.conn, id) == before);
}

QTEST_GUILESS_MAIN(TestSaveEditedPicture)
#include "TestSaveEditedPicture.moc"
