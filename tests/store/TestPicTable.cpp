// Picture rows: holders, links, copies, deletion, the list query and the thumbnail query.

#include "LibraryFixture.h"
#include "store/CategoryTable.h"
#include "store/DbQuery.h"
#include "store/PicTable.h"

#include <QtTest>

class TestPicTable : public QObject {
    Q_OBJECT
private slots:
    void holderRowReadsBackAsWritten();
    void linkShowsHolderPictureWithItsOwnTexts();
    void linkOfLinkNamesTheHolder();
    void thumbnailReaderServesManyRows();
    void deletingHolderRemovesItsLinks();
    void copyIsIndependent();
    void savingALinkMakesItAHolder();
    void listFiltersByCategoryAndSorts_data();
    void listFiltersByCategoryAndSorts();
    void unknownSortColumnFails();
    void categoryGuards();

private:
    // Builds a row with a fixed modify date, a given title and size text, and fixed dimensions.
    // Memo1 holds both a single and a double quote, so texts that would end an SQL string literal
    // must still read back unchanged.
    static PicRow sample(int tid, const QString& name, const QString& sizeX = "1.5");
};

PicRow TestPicTable::sample(int tid, const QString& name, const QString& sizeX) {
    PicRow row;
    row.TID = tid;
    row.PicName = name;
    row.PicPath = "/pictures/" + name + ".png";
    row.ModifyDate = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10));
    row.Memo1 = "单引号 ' and \"double\"";
    row.Memo5 = "五";
    row.SizeX = sizeX;
    row.WidthX = 640;
    row.HeightX = 480;
    row.ColorX = "16777216(24B)";
    return row;
}

void TestPicTable::holderRowReadsBackAsWritten() {
    LibraryFixture lib;
    // Taken two seconds early, and the check below allows two seconds late, because AddAt is set
    // by the database clock and not by this process.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const PicRow written = sample(1, "标题 \"一\" 'x'");
    // A successful insert returns the new row's ID, which is always positive.
    const int id = InsertPicture(lib.conn, written, "picture-bytes", "thumb-bytes");
    QVERIFY(id > 0);

    const std::optional<PicRow> read = ReadPicRow(lib.conn, id);
    QVERIFY(read);
    QCOMPARE(read->ID, id);
    QCOMPARE(read->TID, written.TID);
    QCOMPARE(read->PicName, written.PicName);
    QCOMPARE(read->PicPath, written.PicPath);
    QCOMPARE(read->ModifyDate, written.ModifyDate);
    QCOMPARE(read->Memo1, written.Memo1);
    // Memo2 was never set, so it must read back as a null QString.
    QCOMPARE(read->Memo2, QString());
    QCOMPARE(read->Memo5, written.Memo5);
    QCOMPARE(read->SizeX, written.SizeX);
    QCOMPARE(read->WidthX, 640);
    QCOMPARE(read->HeightX, 480);
    QCOMPARE(read->ColorX, written.ColorX);
    QCOMPARE(read->LinkID, 0);
    // AddAt comes from the database, in local time.
    QVERIFY(read->AddAt >= before && read->AddAt <= QDateTime::currentDateTime().addSecs(2));

    QCOMPARE(ReadPicData(lib.conn, *read), QByteArray("picture-bytes"));
    // Passing 0 as the link ID, as a holder row has, makes the thumbnail come from the row itself.
    const std::optional<PicThumb> thumb = ReadThumbnail(lib.conn, id, 0);
    QVERIFY(thumb);
    QCOMPARE(thumb->SmallPic, QByteArray("thumb-bytes"));
    // No row was added after this one, so the next ID reads as an empty optional.
    QVERIFY(!ReadPicRow(lib.conn, id + 1));
}

void TestPicTable::linkShowsHolderPictureWithItsOwnTexts() {
    LibraryFixture lib;
    const int cat = AddCategory(lib.conn, 1, "其他");
    const int holder = InsertPicture(lib.conn, sample(1, "holder"), "P", "S");
    // The link is a new row in category cat that points at the holder; it gets a later ID than the
    // holder.
    const int link = InsertLink(lib.conn, holder, cat);
    QVERIFY(link > holder);
    // Linking to an ID that does not exist returns 0, and no row is added.
    QCOMPARE(InsertLink(lib.conn, 999, cat), 0);

    // The link carries the holder's texts as they were; later edits of either stay apart.
    PicRow edited = *ReadPicRow(lib.conn, link);
    QCOMPARE(edited.PicName, "holder");
    // The link copies the holder's AddAt as well as its texts.
    QCOMPARE(edited.AddAt, ReadPicRow(lib.conn, holder)->AddAt);
    edited.PicName = "link's own";
    // SavePicTexts writes only the link's own row, which the holder check below confirms.
    SavePicTexts(lib.conn, edited);

    const PicRow row = *ReadPicRow(lib.conn, link);
    QCOMPARE(row.TID, cat);
    QCOMPARE(row.LinkID, holder);
    QCOMPARE(row.PicName, "link's own");
    QCOMPARE(ReadPicRow(lib.conn, holder)->PicName, "holder");
    // ReadPicData follows LinkID, so the link yields the holder's bytes, while ReadPicBlobs
    // further down reads the row's own, empty, blobs.
    QCOMPARE(ReadPicData(lib.conn, row), QByteArray("P"));
    QCOMPARE(ReadThumbnail(lib.conn, row.ID, row.LinkID)->SmallPic, QByteArray("S"));
    // The link itself stores no picture.
    QCOMPARE(ReadPicBlobs(lib.conn, link)->PicData, QByteArray());
}

void TestPicTable::linkOfLinkNamesTheHolder() {
    LibraryFixture lib;
    const int holder = InsertPicture(lib.conn, sample(1, "h"), "P", "S");
    const int link = InsertLink(lib.conn, holder, 1);
    // Linking to a link is resolved to the first holder, so a chain is never more than one step
    // deep: second's LinkID is holder, not link.
    const int second = InsertLink(lib.conn, link, 1);
    QCOMPARE(ReadPicRow(lib.conn, second)->LinkID, holder);
    // A link whose holder is gone shows no picture.
    lib.conn.exec("DELETE FROM Pic WHERE ID = ?", {holder});
    // The holder was removed with plain SQL and not with DeletePicture, so this link is left
    // pointing at a missing row.
    const PicRow orphan = *ReadPicRow(lib.conn, second);
    QVERIFY(!ReadPicData(lib.conn, orphan));
    QVERIFY(!ReadThumbnail(lib.conn, orphan.ID, orphan.LinkID));
}

void TestPicTable::thumbnailReaderServesManyRows() {
    LibraryFixture lib;
    const int first = InsertPicture(lib.conn, sample(1, "a"), "P1", "S1");
    const int second = InsertPicture(lib.conn, sample(1, "b"), "P2", "S2");
    const int bare = InsertPicture(lib.conn, sample(1, "c"), "P3", QByteArray());
    const int link = InsertLink(lib.conn, second, 1);
    const int orphan = InsertLink(lib.conn, first, 1);
    // Rewriting LinkID to an ID no row has makes an orphan without deleting anything.
    lib.conn.exec("UPDATE Pic SET LinkID = 9999 WHERE ID = ?", {orphan});

    // One reader serves rows of every kind in turn: a holder, a link, an orphan and a holder with
    // no thumbnail. Both missing cases give an empty QByteArray rather than an error.
    ThumbnailReader reader(lib.conn);
    const auto read = [&](int id) { return reader.Read(*ReadPicRow(lib.conn, id)); };
    QCOMPARE(read(first), QByteArray("S1"));
    QCOMPARE(read(link), QByteArray("S2"));
    QCOMPARE(read(orphan), QByteArray());
    QCOMPARE(read(bare), QByteArray());
    // Reading the first row again, after two misses, shows that earlier reads leave nothing behind
    // that changes the result.
    QCOMPARE(read(first), QByteArray("S1"));

    // No read is left open between rows: the table can be dropped under the reader, whose next
    // row then fails as a database error.
    lib.conn.exec("DROP TABLE Pic");
    // A default-built PicRow is enough here, because the failure comes from the dropped table.
    QVERIFY_THROWS_EXCEPTION(DbError, reader.Read(PicRow{}));
}

void TestPicTable::deletingHolderRemovesItsLinks() {
    LibraryFixture lib;
    const int cat = AddCategory(lib.conn, 1, "c");
    const int holder = InsertPicture(lib.conn, sample(1, "h"), "P", "S");
    const int other = InsertPicture(lib.conn, sample(1, "other"), "P2", "S2");
    const int linkA = InsertLink(lib.conn, holder, cat);
    const int linkB = InsertLink(lib.conn, holder, cat);

    // Deleting a link removes only that one row.
    QCOMPARE(DeletePicture(lib.conn, linkA), 1);
    QVERIFY(ReadPicRow(lib.conn, holder));
    QVERIFY(ReadPicRow(lib.conn, linkB));

    // The count includes the holder's remaining link: holder plus linkB makes 2.
    QCOMPARE(DeletePicture(lib.conn, holder), 2);
    QVERIFY(!ReadPicRow(lib.conn, holder));
    QVERIFY(!ReadPicRow(lib.conn, linkB));
    // A holder with no links to the deleted one is untouched.
    QVERIFY(ReadPicRow(lib.conn, other));
}

void TestPicTable::copyIsIndependent() {
    LibraryFixture lib;
    const int cat = AddCategory(lib.conn, 1, "c");
    const int holder = InsertPicture(lib.conn, sample(1, "h"), "P", "S");
    const int link = InsertLink(lib.conn, holder, 1);
    // Copying a holder makes a new holder with its own picture bytes, so LinkID is 0.
    const int copy = CopyPicture(lib.conn, holder, cat);
    // Copying a link makes another link to the same holder rather than a copy of the bytes.
    const int linkCopy = CopyPicture(lib.conn, link, cat);

    QCOMPARE(ReadPicRow(lib.conn, copy)->LinkID, 0);
    QCOMPARE(ReadPicBlobs(lib.conn, copy)->PicData, QByteArray("P"));
    QCOMPARE(ReadPicRow(lib.conn, linkCopy)->LinkID, holder); // another link to the same holder
    // MovePicture returns the number of rows changed and sets the row's TID to the new category.
    QCOMPARE(MovePicture(lib.conn, copy, 1), 1);
    QCOMPARE(ReadPicRow(lib.conn, copy)->TID, 1);

    DeletePicture(lib.conn, holder);
    // The copy keeps "P" after its source is deleted, because the copy holds its own bytes.
    QCOMPARE(ReadPicData(lib.conn, *ReadPicRow(lib.conn, copy)), QByteArray("P"));
}

void TestPicTable::savingALinkMakesItAHolder() {
    LibraryFixture lib;
    const int holder = InsertPicture(lib.conn, sample(1, "h"), "P", "S");
    const int link = InsertLink(lib.conn, holder, 1);
    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    // The arguments are the new picture, the new thumbnail, width, height, size text and modify
    // date.
    SavePictureData(lib.conn, link, "NEW", "NEWS", 10, 20, "2.5", now);

    const PicRow row = *ReadPicRow(lib.conn, link);
    // Saving picture data into a link clears its LinkID, so the row stands as a holder with its
    // own bytes.
    QCOMPARE(row.LinkID, 0);
    QCOMPARE(row.WidthX, 10);
    QCOMPARE(row.ModifyDate, now);
    QCOMPARE(ReadPicData(lib.conn, row), QByteArray("NEW"));
    // The former holder still keeps its own picture.
    QCOMPARE(ReadPicData(lib.conn, *ReadPicRow(lib.conn, holder)), QByteArray("P"));
}

void TestPicTable::listFiltersByCategoryAndSorts_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("names");
    // Rows: a 100 KB, b 20, c 3.5, d 1024 (in category 2), e .5, and with the decimal comma of a
    // German desktop f 3,75 and g 0,25.
    QTest::newRow("all by ID") << 1 << "ID" << QStringList{"a", "b", "c", "d", "e", "f", "g"};
    // SizeX sorts as a number, with the comma read as a decimal point: 0,25, .5, 3.5, 3,75, 20,
    // 100, 1024. A text sort would put ".5" first and "100" before "20".
    QTest::newRow("size as number") << 1 << "SizeX" << QStringList{"g", "e", "c", "f", "b", "a", "d"};
    // The sort column name is matched without regard to case.
    QTest::newRow("column name in other case")
        << 1 << "sizex" << QStringList{"g", "e", "c", "f", "b", "a", "d"};
    // The titles are single lowercase letters, so title order equals insertion order here.
    QTest::newRow("title") << 1 << "PicName" << QStringList{"a", "b", "c", "d", "e", "f", "g"};
    // Category 1 lists every row, d included even though its TID is 2; category 2 lists only d.
    QTest::newRow("one category") << 2 << "ID" << QStringList{"d"};
    QTest::newRow("empty category") << 3 << "ID" << QStringList{};
}

void TestPicTable::listFiltersByCategoryAndSorts() {
    QFETCH(int, category);
    QFETCH(QString, sort);
    QFETCH(QStringList, names);
    LibraryFixture lib;
    // New categories take IDs 2 and 3 after the top category 1, which the data rows rely on.
    QCOMPARE(AddCategory(lib.conn, 1, "two"), 2);
    QCOMPARE(AddCategory(lib.conn, 1, "three"), 3);
    const QList<std::pair<QString, QString>> rows = {{"a", "100"}, {"b", "20"},   {"c", "3.5"}, {"d", "1024"},
                                                     {"e", ".5"},  {"f", "3,75"}, {"g", "0,25"}};
    // Only d goes to category 2; every other row stays in category 1.
    for (const auto& [name, size] : rows)
        InsertPicture(lib.conn, sample(name == "d" ? 2 : 1, name, size), "P", "S");

    QStringList listed;
    for (const PicRow& row : ListPictures(lib.conn, category, sort))
        listed << row.PicName;
    QCOMPARE(listed, names);
}

void TestPicTable::unknownSortColumnFails() {
    LibraryFixture lib;
    InsertPicture(lib.conn, sample(1, "a"), "P", "S");
    // The bad names are an unknown column, a blob column, text that would add a second SQL
    // statement, and an empty name.
    for (const char* bad : {"NoSuch", "PicData", "ID; DROP TABLE Pic", ""}) {
        QVERIFY(!IsSortColumn(lib.conn, bad));
        // A name that is not a sort column throws DbError instead of being placed into the query.
        QVERIFY_THROWS_EXCEPTION(DbError, ListPictures(lib.conn, 1, bad));
    }
    // The table still holds its one row, so none of the bad names ran as SQL.
    QCOMPARE(ListPictures(lib.conn, 1, "ID").size(), size_t(1));
}

void TestPicTable::categoryGuards() {
    LibraryFixture lib;
    const int parent = AddCategory(lib.conn, 1, "parent");
    const int child = AddCategory(lib.conn, parent, "child");
    const int withLink = AddCategory(lib.conn, 1, "links only");
    InsertLink(lib.conn, InsertPicture(lib.conn, sample(1, "h"), "P", "S"), withLink);

    // Category 1 is the top and is refused before any other check.
    QCOMPARE(DeleteCategory(lib.conn, 1), CategoryDelete::IsTop);
    QCOMPARE(CategoryDeleteMessage(CategoryDelete::IsTop), "不能删除最顶项");
    // A category that holds only a link row still counts as holding pictures.
    QCOMPARE(DeleteCategory(lib.conn, withLink), CategoryDelete::HasPictures);
    QCOMPARE(CategoryDeleteMessage(CategoryDelete::HasPictures), "有图片者不能删除");
    QCOMPARE(DeleteCategory(lib.conn, parent), CategoryDelete::HasChildren);
    QCOMPARE(CategoryDeleteMessage(CategoryDelete::HasChildren), "有子项者不能删除");
    // The order matters: once its child is gone, parent can be deleted on the second try.
    QCOMPARE(DeleteCategory(lib.conn, child), CategoryDelete::Deleted);
    QCOMPARE(DeleteCategory(lib.conn, parent), CategoryDelete::Deleted);

    RenameCategory(lib.conn, withLink, "改名");
    QStringList names;
    // After the deletions, only the renamed category and the top one are left to list.
    for (const Category& c : ListCategories(lib.conn))
        names << c.sType;
    // In pinyin order: gǎi before quán.
    QCOMPARE(names, (QStringList{"改名", "全部图片"}));
}

QTEST_GUILESS_MAIN(TestPicTable)
#include "TestPicTable.moc"
