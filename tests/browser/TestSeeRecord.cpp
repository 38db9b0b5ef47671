// The list walk on a real library: which rows, in which order, and which thumbnails they show,
// fetched only for the rows shown and held within the cache's bound.

#include "BrowserLibrary.h"
#include "browser/ListSort.h"
#include "browser/PicPreview.h"
#include "browser/PictureListModel.h"
#include "browser/ThumbnailLoader.h"
#include "browser/UnitSeeRecord.h"
#include "codecs/JpegCodec.h"
#include "shell/UnitLib.h"

#include <QSignalSpy>
#include <QtTest>

// Drives PictureListModel, TSeeRecordThread and ThumbnailLoader directly, without a window, on a
// BrowserLibrary made in each test.
class TestSeeRecord : public QObject {
    Q_OBJECT

    // Runs one walk to its end and returns the listed IDs in order.
    static QList<int> walk(PictureListModel& list, TSeeRecordThread* loader = nullptr) {
        // Uses the loader it is given, or makes one on DM->Conn that lives only for this call. The
        // spy is made before Start so a quick finish is not missed. If no finished signal comes
        // within 20 seconds, the whole run aborts.
        std::unique_ptr<TSeeRecordThread> own;
        if (!loader) {
            own = std::make_unique<TSeeRecordThread>(list, DM->Conn);
            loader = own.get();
        }
        QSignalSpy finished(loader, &TSeeRecordThread::finished);
        loader->Start();
        if (!finished.wait(20000)) qFatal("walk did not end");
        QList<int> ids;
        for (int i = 0; i < list.Count(); ++i)
            ids << list.IdAt(i);
        return ids;
    }
    // Reads the pixel at (50, 50), the middle of a 100x100 image, so one sample tells the colour
    // apart.
    static QRgb centre(const QImage& image) { return image.pixel(50, 50); }
    // Shows every row and waits until each has its thumbnail or is known to have none.
    static void showAll(PictureListModel& list, ThumbnailLoader& loader) {
        // The wait needs loaded to fire once per row, including rows that end up with no
        // thumbnail.
        QSignalSpy loaded(&loader, &ThumbnailLoader::loaded);
        list.ShowRows(0, list.Count() - 1);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), list.Count(), 20000);
    }

private slots:
    void listsCategoryInSortOrder_data();
    void listsCategoryInSortOrder();
    void unknownSortFallsBackToId();
    void thumbnailsFollowTheirRows();
    void reportViewQueriesNoThumbnails();
    void removingItemsKeepsThumbnailsById();
    void textsAreReadForTheRowsShown();
    void walkCutShortLeavesTheListAlone();
    void thumbnailsStayWithinTheBoundAndComeBack();
    void lateResultOfAnOldRequestIsDropped();
    void headerCaptionsMapToSortEntries_data();
    void headerCaptionsMapToSortEntries();
    void previewFitsTheBox_data();
    void previewFitsTheBox();
};

// Category 0 stands for the test's sub-category. Pictures b and a are in the root, c and d in the
// sub-category, with sizes "100", "20", "3.5" and "25". The root lists its sub-category's rows
// too, and SizeX sorts by number, giving c(3.5), a(20), d(25), b(100).
void TestSeeRecord::listsCategoryInSortOrder_data() {
    QTest::addColumn<int>("category"); // 0: the sub-category made by the test
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("root lists every row, by ID") << 1 << "ID" << QStringList{"b", "a", "c", "d"};
    QTest::newRow("sub-category only its own") << 0 << "ID" << QStringList{"c", "d"};
    QTest::newRow("title") << 1 << "PicName" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("size by its number") << 1 << "SizeX" << QStringList{"c", "a", "d", "b"};
}

void TestSeeRecord::listsCategoryInSortOrder() {
    QFETCH(int, category);
    QFETCH(QString, sort);
    QFETCH(QStringList, titles);
    BrowserLibrary lib;
    const int sub = AddCategory(lib.conn(), 1, QStringLiteral("sub"));
    lib.addPicture(1, "b", {40, 30}, Qt::red, "100");
    lib.addPicture(1, "a", {40, 30}, Qt::red, "20");
    lib.addPicture(sub, "c", {40, 30}, Qt::red, "3.5");
    lib.addPicture(sub, "d", {40, 30}, Qt::red, "25");
    PictureListModel list;
    list.SetCurrentCategory(category ? category : sub);
    list.SetSortStr(sort);
    walk(list);
    QStringList listed;
    for (int i = 0; i < list.Count(); ++i)
        listed << list.Row(i).PicName;
    QCOMPARE(listed, titles);
}

// TID is not a sortable list field, so the walk falls back to ID order, emits sortFallback once
// and sets the list's SortStr to ID.
void TestSeeRecord::unknownSortFallsBackToId() {
    BrowserLibrary lib;
    const int first = lib.addPicture(1, "z");
    const int second = lib.addPicture(1, "y");
    PictureListModel list;
    list.SetCurrentCategory(1);
    list.SetSortStr(QStringLiteral("TID")); // a column of Pic, but not of the list query
    TSeeRecordThread loader(list, DM->Conn);
    QSignalSpy fallback(&loader, &TSeeRecordThread::sortFallback);
    QCOMPARE(walk(list, &loader), (QList<int>{first, second}));
    QCOMPARE(fallback.count(), 1);
    QCOMPARE(list.SortStr(), QStringLiteral("ID"));
}

// The six rows are red, one with a damaged thumbnail, one with an empty thumbnail, a link to red,
// a link whose holder was deleted, and blue. All are listed in ID order. The link shows its
// holder's thumbnail, and the three broken rows get the placeholder while counting as having none.
void TestSeeRecord::thumbnailsFollowTheirRows() {
    BrowserLibrary lib;
    const int red = lib.addPicture(1, "red", {100, 100}, Qt::red);
    const int damaged = lib.addPicture(1, "damaged", {100, 100}, Qt::green);
    lib.setColumn(damaged, "SmallPic", QByteArray("not a thumbnail"));
    const int empty = lib.addPicture(1, "empty", {100, 100}, Qt::green);
    lib.setColumn(empty, "SmallPic", QByteArray());
    const int link = InsertLink(lib.conn(), red, 1);
    const int gone = lib.addPicture(1, "gone", {100, 100}, Qt::green);
    const int orphan = InsertLink(lib.conn(), gone, 1);
    lib.conn().exec(QStringLiteral("DELETE FROM Pic WHERE ID = ?"), {gone});
    const int blue = lib.addPicture(1, "blue", {100, 100}, Qt::blue);

    PictureListModel list;
    ThumbnailLoader loader(DM->Conn, Global->PicKey);
    list.SetThumbnailLoader(&loader);
    list.SetCurrentCategory(1);
    QCOMPARE(walk(list), (QList<int>{red, damaged, empty, link, orphan, blue}));
    QVERIFY(!list.HasThumbnail(red)); // nothing is decoded before its row is shown
    showAll(list, loader);
    QVERIFY(qRed(centre(list.Thumbnail(red))) > 240 && qBlue(centre(list.Thumbnail(red))) < 16);
    QCOMPARE(centre(list.Thumbnail(link)), centre(list.Thumbnail(red)));
    for (int placeholder : {damaged, empty, orphan}) {
        QVERIFY(!list.HasThumbnail(placeholder));
        QCOMPARE(list.Thumbnail(placeholder), PictureListModel::Placeholder());
    }
    QVERIFY(qBlue(centre(list.Thumbnail(blue))) > 240);
}

void TestSeeRecord::reportViewQueriesNoThumbnails() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    lib.addPicture(1, "two");
    PictureListModel list;
    ThumbnailLoader loader(DM->Conn, Global->PicKey);
    list.SetThumbnailLoader(&loader);
    list.SetCurrentCategory(1);
    list.SetReportView(true);
    QCOMPARE(walk(list).size(), 2);
    // Even after showing both rows, reading ThumbnailRole directly and processing events, the
    // loader has fetched nothing in report view.
    list.ShowRows(0, 1);
    list.data(list.index(0, 0), PictureListModel::ThumbnailRole);
    QCoreApplication::processEvents();
    QCOMPARE(loader.Fetches, 0);
    QVERIFY(!list.HasThumbnail(list.IdAt(0)));
}

// No library is needed: rows with IDs 10 to 13 are appended by hand. RemoveIds removes 10 and 12,
// ignores 99 because it is not listed, and returns 2. ID 13 moves from index 3 to 1 and keeps its
// thumbnail.
void TestSeeRecord::removingItemsKeepsThumbnailsById() {
    PictureListModel list;
    std::vector<PicRow> rows(4);
    for (int i = 0; i < 4; ++i)
        rows[size_t(i)].ID = 10 + i;
    list.AppendRows(rows.begin(), rows.end());
    QImage marked(100, 100, QImage::Format_RGB32);
    marked.fill(Qt::magenta);
    list.SetThumbnail(13, marked);
    QCOMPARE(list.RemoveIds({10, 12, 99}), 2);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.IndexOf(13), 1);
    QCOMPARE(list.data(list.index(1, 0), PictureListModel::ThumbnailRole).value<QImage>(), marked);
    // A thumbnail that arrives for a row no longer listed is dropped.
    list.SetThumbnail(12, marked);
    QVERIFY(!list.HasThumbnail(12));
}

// The list holds IDs; a row's texts are read when it is shown, a block of neighbours at a time,
// and read again once the bound has dropped them.
void TestSeeRecord::textsAreReadForTheRowsShown() {
    // The 200 rows are inserted in reverse, so ID order and title order differ. The bound is 16
    // rows of texts.
    BrowserLibrary lib;
    constexpr int Rows = 200;
    const auto title = [](int i) { return QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')); };
    for (int i = Rows - 1; i >= 0; --i)
        lib.conn().exec(QStringLiteral("INSERT INTO Pic (TID, PicName) VALUES (1, ?)"), {title(i)});
    PictureListModel list;
    list.SetTextBound(16);
    list.SetCurrentCategory(1);
    list.SetSortStr(QStringLiteral("PicName"));
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    walk(list);
    // Sorted apart, then handed over in one insertion.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(list.Count(), Rows);

    // A row deleted behind the list shows its ID alone; an edited one its new texts.
    const int gone = list.IdAt(100);
    // The row is deleted after the walk, so the list still holds its ID but finds no texts for it.
    lib.conn().exec(QStringLiteral("DELETE FROM Pic WHERE ID = ?"), {gone});
    QCOMPARE(list.Row(100).ID, gone);
    QCOMPARE(list.Row(100).PicName, QString());
    PicRow edited = list.Row(20);
    edited.PicName = QStringLiteral("edited");
    list.UpdateRow(edited);
    QCOMPARE(list.data(list.index(20, PictureListModel::ColTitle)).toString(), QStringLiteral("edited"));

    // The indices jump across the list and back, so rows dropped by the 16-row bound must be read
    // again. With the PicName sort, index i shows title(i); for example, index 64 shows "t064".
    // Rows 20 and 100 are left out because they were edited and deleted above.
    for (int i : {0, 199, 64, 0, 130, 199, 63})
        QCOMPARE(list.data(list.index(i, PictureListModel::ColTitle)).toString(), title(i));
    QCOMPARE(list.data(list.index(199, PictureListModel::ColID)).toString(), QString::number(list.IdAt(199)));
}

// A walk dropped while its sort runs hands the list nothing, and the sort ends on its own.
void TestSeeRecord::walkCutShortLeavesTheListAlone() {
    // The walk object is destroyed after one pass of events, while its 50-row sort may still be
    // running. After 200 ms the list must still be empty.
    BrowserLibrary lib;
    for (int i = 0; i < 50; ++i)
        lib.conn().exec(QStringLiteral("INSERT INTO Pic (TID, PicName) VALUES (1, ?)"), {QString::number(i)});
    PictureListModel list;
    list.SetCurrentCategory(1);
    list.SetSortStr(QStringLiteral("PicName"));
    {
        TSeeRecordThread walk(list, DM->Conn);
        walk.Start();
        QCoreApplication::processEvents();
    }
    QTest::qWait(200);
    QCOMPARE(list.Count(), 0);
}

void TestSeeRecord::thumbnailsStayWithinTheBoundAndComeBack() {
    BrowserLibrary lib;
    constexpr int Rows = 30;
    for (int i = 0; i < Rows; ++i)
        lib.addPicture(1, QString::number(i), {100, 100}, i == 0 ? Qt::red : Qt::blue);
    PictureListModel list;
    // The bound is the size of eight placeholder images, so at most eight thumbnails fit.
    const qint64 bound = 8 * PictureListModel::Placeholder().sizeInBytes();
    list.SetThumbnailBound(bound);
    ThumbnailLoader loader(DM->Conn, Global->PicKey);
    list.SetThumbnailLoader(&loader);
    list.SetCurrentCategory(1);
    walk(list);

    // A screen of four rows scrolled from the first row to the last.
    for (int first = 0; first + 4 <= Rows; first += 2) {
        list.ShowRows(first, first + 3);
        for (int i = first; i < first + 4; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(list.HasThumbnail(list.IdAt(i)), 20000);
        QVERIFY2(list.ThumbnailCount() <= 8, qPrintable(QString::number(list.ThumbnailCount())));
        QVERIFY(list.ThumbnailBytes() <= bound);
    }
    const int top = list.IdAt(0);
    // Row 0, the only red picture, has been pushed out by scrolling, and is fetched again once
    // shown.
    QVERIFY(!list.HasThumbnail(top));
    list.ShowRows(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(list.HasThumbnail(top), 20000);
    QVERIFY(qRed(centre(list.Thumbnail(top))) > 240);

    // Rows scrolled past before their turn came are never read: only the last screen and its
    // margin (two rows before it) are.
    list.SetThumbnailBound(0);
    list.SetThumbnailBound(bound);
    const int fetched = loader.Fetches;
    list.ShowRows(0, 3);
    list.ShowRows(Rows - 4, Rows - 1);
    QTRY_VERIFY_WITH_TIMEOUT(list.HasThumbnail(list.IdAt(Rows - 1)), 20000);
    QTRY_COMPARE(loader.Fetches - fetched, 6);
    QVERIFY(!list.HasThumbnail(top));
}

// A row asked for again after a reset (its holder changed meanwhile) shows the newer answer,
// even when the older request's decode ends first. The older thumbnail is the quicker to decode,
// so its result comes in while the newer one is still running.
void TestSeeRecord::lateResultOfAnOldRequestIsDropped() {
    // Stores a solid-colour JPEG of the given size as an encrypted SmallPic for a new picture, and
    // returns that picture's ID.
    BrowserLibrary lib;
    const auto holder = [&](QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const int id = lib.addPicture(1, colour.name());
        lib.setColumn(id, "SmallPic",
                      EncryptPicStream(EncodeJpeg(image, 85, JpegEncodeColor::YCbCr).data, Global->PicKey));
        return id;
    };
    const int older = holder({1500, 1500}, Qt::red), newer = holder({6000, 4000}, Qt::blue);
    const int row = InsertLink(lib.conn(), older, 1);
    ThumbnailLoader loader(DM->Conn, Global->PicKey);
    QSignalSpy loaded(&loader, &ThumbnailLoader::loaded);
    // Each sendPostedEvents makes the queued request run now, so Fetches counts 1 and then 2.
    // Reset between the two requests makes the first one stale, and the first loaded signal that
    // arrives must carry the newer, blue image for the link row.
    loader.Request(row, older);
    QCoreApplication::sendPostedEvents(&loader, QEvent::MetaCall);
    QCOMPARE(loader.Fetches, 1);
    loader.Reset();
    loader.Request(row, newer);
    QCoreApplication::sendPostedEvents(&loader, QEvent::MetaCall);
    QCOMPARE(loader.Fetches, 2);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    QCOMPARE(loaded[0][0].toInt(), row);
    const QRgb shown = centre(loaded[0][1].value<QImage>());
    QVERIFY2(qBlue(shown) > 200 && qRed(shown) < 50, qPrintable(QString::number(shown, 16)));
}

// A known header caption maps to its field. The unknown "Hide" and the menu's "大小" (without "(K)")
// both fall back to ID.
void TestSeeRecord::headerCaptionsMapToSortEntries_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::newRow("title") << "标题"
                           << "PicName";
    QTest::newRow("size") << "大小(K)"
                          << "SizeX";
    QTest::newRow("added") << "加入时间"
                           << "AddAt";
    QTest::newRow("modified") << "修改时间"
                              << "ModifyDate";
    QTest::newRow("remark 3") << "备注3"
                              << "Memo3";
    QTest::newRow("ID") << "ID"
                        << "ID";
    QTest::newRow("hidden column") << "Hide"
                                   << "ID";
    QTest::newRow("menu's size caption is no header") << "大小"
                                                      << "ID";
}

void TestSeeRecord::headerCaptionsMapToSortEntries() {
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QCOMPARE(SortFieldOf(SortEntryForCaption(caption)), field);
}

// The box is 180x200. 120x90 fits and keeps its natural size. 2000x1000 is limited by the width,
// giving 180x90, and 600x1200 by the height, giving 100x200.
void TestSeeRecord::previewFitsTheBox_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("smaller: natural size") << QSize(120, 90) << QSize(120, 90);
    QTest::newRow("wider: scaled, proportions kept") << QSize(2000, 1000) << QSize(180, 90);
    QTest::newRow("taller") << QSize(600, 1200) << QSize(100, 200);
}

void TestSeeRecord::previewFitsTheBox() {
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    BrowserLibrary lib;
    const int id = lib.addPicture(1, "p", picture);
    const int link = InsertLink(lib.conn(), id, 1);
    // The link is loaded under its own ID but shows its holder's picture at the same size. An
    // unknown ID such as 9999 gives an empty result.
    for (int row : {id, link}) {
        const std::optional<PicPreview> preview =
            LoadPicPreview(lib.conn(), row, Global->PicKey, QSize(180, 200));
        QVERIFY(preview);
        QCOMPARE(preview->row.ID, row);
        QCOMPARE(preview->image.size(), shown);
    }
    QVERIFY(!LoadPicPreview(lib.conn(), 9999, Global->PicKey, QSize(180, 200)));
}

QTEST_GUILESS_MAIN(TestSeeRecord)
#include "TestSeeRecord.moc"
