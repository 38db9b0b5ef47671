// Delete, copy, link, move and export on real library rows.

#include "CommandsFixture.h"
#include "browser/PictureBatch.h"
#include "browser/PictureCommands.h"
#include "codecs/PictureReader.h"
#include "shell/UnitLib.h"
#include "store/DbQuery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {
// Counts every row of Pic, links included, so a test can check that a delete removed exactly the
// rows it expected and no more.
qint64 rowCount(DbConnection& conn) {
    DbQuery q(conn, "SELECT count(*) FROM Pic");
    q.next();
    return q.integer(0);
}

// Takes the row by value, so the caller's copy stays untouched and only the returned row carries
// the new category ID.
PicRow withTid(PicRow row, int tid) {
    row.TID = tid;
    return row;
}

// Compares only the listed columns; picture data is not part of PicRow here, so the tests check it
// separately through ReadPictureJpeg.
bool sameRow(const PicRow& a, const PicRow& b) {
    return a.ID == b.ID && a.TID == b.TID && a.PicName == b.PicName && a.AddAt == b.AddAt &&
           a.ModifyDate == b.ModifyDate && a.SizeX == b.SizeX && a.WidthX == b.WidthX &&
           a.LinkID == b.LinkID && a.Memo1 == b.Memo1;
}
} // namespace

class TestPictureCommands : public QObject {
    Q_OBJECT
private slots:
    // Builds and destroys one LibraryFixture before any test function runs; each test then builds
    // its own library.
    void initTestCase() { LibraryFixture lib; }
    void deletingAHolderTakesItsLinks();
    void deletingALinkLeavesItsHolder();
    void linkOfALinkNamesTheHolder();
    void copyIsIndependentAndMoveChangesOnlyTheCategory();
    void batchReportsWhatLeavesTheList();
    void failingBatchStepIsRolledBack();
    void exportOfSeveralStaysInTheFolder();
    void exportNeverWritesADamagedPictureNorThroughALink();
    void exportWritesByExtension_data();
    void exportWritesByExtension();
    void clipboardPictureOfALink();
};

// Deleting a holder must return the IDs of every row that leaves the library, here the holder and
// both links, while an unrelated picture stays.
void TestPictureCommands::deletingAHolderTakesItsLinks() {
    LibraryFixture lib;
    const int a = AddCategory(lib.conn, 1, "a"), b = AddCategory(lib.conn, 1, "b");
    const int holder = AddPicture(lib.conn, 1, "holder");
    const int other = AddPicture(lib.conn, 1, "other");
    const int linkA = CopyMovePicture(lib.conn, holder, a, CmOperation::Link);
    // linkB is made from linkA, and a link of a link points at the holder itself, so deleting the
    // holder must take linkB too.
    const int linkB = CopyMovePicture(lib.conn, linkA, b, CmOperation::Link);

    const QList<int> gone = DeletePictures(lib.conn, {holder});
    // Compared as sets, so the order in which DeletePictures lists the removed IDs does not
    // matter.
    QCOMPARE(QSet<int>(gone.begin(), gone.end()), (QSet<int>{holder, linkA, linkB}));
    // Four pictures existed (holder, other, linkA, linkB); only other is left.
    QCOMPARE(rowCount(lib.conn), 1);
    QVERIFY(ReadPicRow(lib.conn, other));
    // Deleting an ID that is already gone returns an empty list rather than failing.
    QCOMPARE(DeletePictures(lib.conn, {holder}), QList<int>());
}

void TestPictureCommands::deletingALinkLeavesItsHolder() {
    LibraryFixture lib;
    const int holder = AddPicture(lib.conn, 1, "holder");
    const int link = CopyMovePicture(lib.conn, holder, AddCategory(lib.conn, 1, "a"), CmOperation::Link);
    // Only the link's own ID is returned; its holder still reads as a whole JPEG and remains the
    // single row.
    QCOMPARE(DeletePictures(lib.conn, {link}), QList<int>{link});
    QVERIFY(ReadPictureJpeg(lib.conn, holder).ok());
    QCOMPARE(rowCount(lib.conn), 1);
}

// A link or a copy made from a link records the original holder in LinkID, never the intermediate
// link, so a chain is always one step deep.
void TestPictureCommands::linkOfALinkNamesTheHolder() {
    LibraryFixture lib;
    const int a = AddCategory(lib.conn, 1, "a");
    const int holder = AddPicture(lib.conn, 1, "holder");
    const int link = CopyMovePicture(lib.conn, holder, a, CmOperation::Link);
    const int linkOfLink = CopyMovePicture(lib.conn, link, 1, CmOperation::Link);
    const int copyOfLink = CopyMovePicture(lib.conn, link, 1, CmOperation::Copy);
    QCOMPARE(ReadPicRow(lib.conn, link)->LinkID, holder);
    QCOMPARE(ReadPicRow(lib.conn, linkOfLink)->LinkID, holder);
    QCOMPARE(ReadPicRow(lib.conn, copyOfLink)->LinkID, holder);
    // A link row stores no picture bytes of its own; reading it yields the holder's JPEG byte for
    // byte.
    QVERIFY(ReadPicBlobs(lib.conn, linkOfLink)->PicData.isEmpty());
    QCOMPARE(ReadPictureJpeg(lib.conn, linkOfLink).jpeg, ReadPictureJpeg(lib.conn, holder).jpeg);
    // 999 is never created here; a missing source makes CopyMovePicture return 0 instead of an ID.
    QCOMPARE(CopyMovePicture(lib.conn, 999, a, CmOperation::Link), 0);
}

void TestPictureCommands::copyIsIndependentAndMoveChangesOnlyTheCategory() {
    LibraryFixture lib;
    const int a = AddCategory(lib.conn, 1, "a");
    const int holder = AddPicture(lib.conn, 1, "holder");
    // Gives the holder a memo and date that AddPicture does not set, so the copy's comparison
    // below can catch a column that is not carried over.
    lib.conn.exec("UPDATE Pic SET Memo1 = 'note', ModifyDate = '2020-01-02 03:04:05' WHERE ID = ?", {holder});
    const QByteArray jpeg = ReadPictureJpeg(lib.conn, holder).jpeg;

    const int copy = CopyMovePicture(lib.conn, holder, a, CmOperation::Copy);
    // A copy is a new row whose ID is larger than its source's; apart from ID and TID every
    // compared column matches the source.
    QVERIFY(copy > holder);
    PicRow expected = withTid(*ReadPicRow(lib.conn, holder), a);
    expected.ID = copy;
    QVERIFY(sameRow(*ReadPicRow(lib.conn, copy), expected));
    // With the holder deleted, the copy still reads the same JPEG, so the copy holds its own data
    // rather than pointing at the holder.
    DeletePictures(lib.conn, {holder});
    QCOMPARE(ReadPictureJpeg(lib.conn, copy).jpeg, jpeg);

    const PicRow before = *ReadPicRow(lib.conn, copy);
    // A move keeps the row's ID and returns it; only TID changes, and no second row appears.
    QCOMPARE(CopyMovePicture(lib.conn, copy, 1, CmOperation::Move), copy);
    QVERIFY(sameRow(*ReadPicRow(lib.conn, copy), withTid(before, 1)));
    QCOMPARE(rowCount(lib.conn), 1);
}

void TestPictureCommands::batchReportsWhatLeavesTheList() {
    LibraryFixture lib;
    const int holder = AddPicture(lib.conn, 1, "holder");
    const int link = CopyMovePicture(lib.conn, holder, 1, CmOperation::Link);
    const int other = AddPicture(lib.conn, 1, "other");
    const int kept = AddPicture(lib.conn, 1, "kept");
    // The callback runs once per listed ID and returns what left the list; deleting holder also
    // returns link, which was never in the input.
    PictureBatch batch(lib.conn, {holder, other}, [&](int id) { return DeletePictures(lib.conn, {id}); });
    QSignalSpy progress(&batch, &PictureBatch::progress);
    QSignalSpy finished(&batch, &PictureBatch::finished);
    batch.Start();
    // wait runs the event loop for up to 20 s until the batch emits finished.
    QVERIFY(finished.wait(20000));
    // The final progress signal carries 2 and 2, matching the two listed IDs.
    QCOMPARE(progress.last(), (QVariantList{2, 2}));
    QCOMPARE(QSet<int>(batch.Removed().begin(), batch.Removed().end()), (QSet<int>{holder, link, other}));
    QVERIFY(batch.Error().isEmpty());
    QCOMPARE(rowCount(lib.conn), 1);
    QVERIFY(ReadPicRow(lib.conn, kept));
}

void TestPictureCommands::failingBatchStepIsRolledBack() {
    LibraryFixture lib;
    const int sub = AddCategory(lib.conn, 1, "sub");
    QList<int> ids;
    for (int i = 0; i < 4; ++i)
        ids << AddPicture(lib.conn, 1, QString::number(i));
    // The third move fails: the moves of its step are undone and not reported as removed.
    PictureBatch batch(lib.conn, ids, [&](int id) {
        // The third ID throws a database-full error before moving anything; the batch turns it
        // into the message checked below.
        if (id == ids[2]) throw DbError(SQLITE_FULL, QStringLiteral("database or disk is full"));
        CopyMovePicture(lib.conn, id, sub, CmOperation::Move);
        return QList<int>{id};
    });
    QSignalSpy finished(&batch, &PictureBatch::finished);
    batch.Start();
    QVERIFY(finished.wait(20000));
    // The message is filled with lib.path(), so the batch's error text must name the library's
    // file.
    QCOMPARE(batch.Error(), QStringLiteral("磁盘已满，“%1”无法写入").arg(lib.path()));
    // Steps committed before the failing one stay (usually there are none: four moves fit a step).
    QVERIFY(batch.Done() < 2);
    // Removed holds exactly the IDs of committed steps, in input order, as many as Done() reports.
    QCOMPARE(batch.Removed(), ids.mid(0, batch.Done()));
    // IDs before Done() are in sub; every later one, including moves run in the failed step before
    // the throw, is back in category 1.
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(ReadPicRow(lib.conn, ids[i])->TID, i < batch.Done() ? sub : 1);
}

void TestPictureCommands::exportOfSeveralStaysInTheFolder() {
    LibraryFixture lib;
    QTemporaryDir outer;
    const QString folder = outer.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    const int plain = AddPicture(lib.conn, 1, "a");
    // This title holds slashes and parent-folder parts; the row is deleted below, so only the link
    // made from it refers to it.
    const int gone = AddPicture(lib.conn, 1, "x/../../y");
    const int dots = AddPicture(lib.conn, 1, "..");
    const int link = CopyMovePicture(lib.conn, plain, 1, CmOperation::Link);
    lib.conn.exec("UPDATE Pic SET PicName = 'linked' WHERE ID = ?", {link});
    // orphan links to gone, and gone is then deleted, so orphan's holder is missing and its export
    // must fail.
    const int orphan = CopyMovePicture(lib.conn, gone, 1, CmOperation::Link);
    lib.conn.exec("UPDATE Pic SET PicName = '../../z' WHERE ID = ?", {orphan});
    lib.conn.exec("DELETE FROM Pic WHERE ID = ?", {gone});
    // Added after gone is removed, with the same title, so it is exported as an ordinary picture
    // under a new ID.
    const int slash = AddPicture(lib.conn, 1, "x/../../y");

    // Failures come back in the order of the input list: orphan, then the never-created 4242, each
    // prefixed with its ID and a colon.
    const ExportResult result = ExportPictures(lib.conn, {orphan, link, dots, slash, plain, 4242}, folder);
    QCOMPARE(result.failures.size(), 2);
    QVERIFY(result.failures[0].startsWith(QString::number(orphan) + ":"));
    QVERIFY(result.failures[1].startsWith("4242:"));
    QStringList files;
    // Walks the outer folder rather than folder, so a file written outside it would appear as a
    // "../" path and fail the comparison.
    for (QDirIterator it(outer.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    // Names are "<ID>_<title>.JPG" with each slash turned into an underscore; the title ".." alone
    // becomes a single underscore.
    QStringList expected = {QString("%1_linked.JPG").arg(link), QString("%1__.JPG").arg(dots),
                            QString("%1_x_.._.._y.JPG").arg(slash), QString("%1_a.JPG").arg(plain)};
    expected.sort();
    QCOMPARE(files, expected);
    // A link is written under its own ID and title with its holder's picture, as stored.
    QFile linked(QDir(folder).filePath(QString("%1_linked.JPG").arg(link)));
    QVERIFY(linked.open(QIODevice::ReadOnly));
    // The link's file holds the holder's stored bytes unchanged, not a re-encoded picture.
    QCOMPARE(linked.readAll(), ReadPictureJpeg(lib.conn, plain).jpeg);
}

// A picture cut short is listed as failed and written nowhere; a name already in the folder (a
// link to a file outside it) is replaced, never written through. Exported files are the user's
// to share: they get the mode of the umask.
void TestPictureCommands::exportNeverWritesADamagedPictureNorThroughALink() {
    LibraryFixture lib;
    QTemporaryDir outer;
    const QString folder = outer.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    const int whole = AddPicture(lib.conn, 1, "whole");
    const int cut = AddPicture(lib.conn, 1, "cut", Qt::red, QSize(300, 200));
    const QByteArray jpeg = ReadPictureJpeg(lib.conn, cut).jpeg;
    // Keeps the first two thirds of the JPEG and encrypts it with Global->PicKey, so it is read
    // back like stored data, only shorter.
    lib.conn.exec("UPDATE Pic SET PicData = ? WHERE ID = ?",
                  {EncryptPicStream(jpeg.left(jpeg.size() * 2 / 3), Global->PicKey), cut});
    const QString secret = outer.filePath("secret.txt");
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("secret");
    }
    const QString wholeName = QDir(folder).filePath(QString("%1_whole.JPG").arg(whole));
    // The export target already exists as a symbolic link to a file outside the folder.
    QVERIFY(QFile::link(secret, wholeName));

    // Under umask 027 a file created with mode 0666 ends up 0640, owner read and write plus group
    // read, as checked below; the old mask is restored right after.
    const mode_t mask = umask(027);
    const ExportResult result = ExportPictures(lib.conn, {whole, cut}, folder);
    umask(mask);
    // Only the whole picture is listed as written; the damaged one is reported in failures
    // instead.
    QCOMPARE(result.written, QStringList{wholeName});
    QCOMPARE(result.failures.size(), 1);
    QCOMPARE(result.failures[0], QStringLiteral("%1: 图片“cut”无法读取：数据不完整或已损坏").arg(cut));
    QFile f(secret);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The linked-to file still holds its old contents, so nothing was written through the link.
    QCOMPARE(f.readAll(), QByteArray("secret"));
    QVERIFY(!QFileInfo(wholeName).isSymLink());
    QCOMPARE(QFileInfo(wholeName).size(), ReadPictureJpeg(lib.conn, whole).jpeg.size());
    // 0x0F00 clears Qt's ReadUser, WriteUser and ExeUser bits, which describe the current user's
    // access rather than the mode, leaving owner, group and other.
    QCOMPARE(QFile::permissions(wholeName) & ~QFile::Permissions(0x0F00),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Nothing else is left in the folder: no file of the damaged picture, no temporary file.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QFileInfo(wholeName).fileName()});
}

// The extension chooses the format regardless of case ("p.PNG"); an unknown extension or a folder
// that does not exist must fail.
void TestPictureCommands::exportWritesByExtension_data() {
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("jpeg") << "p.jpeg" << true;
    QTest::newRow("png") << "p.PNG" << true;
    QTest::newRow("bmp") << "p.bmp" << true;
    QTest::newRow("tiff") << "p.tif" << true;
    QTest::newRow("jpeg 2000") << "p.jp2" << true;
    QTest::newRow("unknown") << "p.xyz" << false;
    QTest::newRow("no such folder") << "missing/p.jpg" << false;
    // clang-format on
}

void TestPictureCommands::exportWritesByExtension() {
    QFETCH(QString, name);
    QFETCH(bool, written);
    LibraryFixture lib;
    const int id = AddPicture(lib.conn, 1, "p", Qt::red, QSize(40, 30));
    // The path lies inside the fixture's folder; "missing/p.jpg" names a subfolder that is never
    // created.
    const QString path = lib.dir.filePath(name);
    const QString error = ExportPicture(lib.conn, id, path);
    QCOMPARE(error.isEmpty(), written);
    // A failure names the file.
    QVERIFY2(written || error.contains(path), qPrintable(error));
    QCOMPARE(QFile::exists(path), written);
    if (written) {
        const QImage back = ReadPicture(path).image;
        QCOMPARE(back.size(), QSize(40, 30));
        // A tolerance of 8 on red lets lossy formats such as JPEG shift the colour slightly.
        QVERIFY(qAbs(back.pixelColor(20, 15).red() - 255) < 8);
    }
}

void TestPictureCommands::clipboardPictureOfALink() {
    LibraryFixture lib;
    const int holder = AddPicture(lib.conn, 1, "holder", Qt::blue, QSize(300, 200));
    const int link = CopyMovePicture(lib.conn, holder, 1, CmOperation::Link);
    // Reading through the link decodes the holder's picture at its full 300 x 200.
    const QImage image = ReadPictureImage(lib.conn, link);
    QCOMPARE(image.size(), QSize(300, 200));
    QString error;
    // Removed with plain SQL, bypassing DeletePictures, so the link row stays without a holder.
    lib.conn.exec("DELETE FROM Pic WHERE ID = ?", {holder});
    // With no holder, the image is null and the error text is set.
    QVERIFY(ReadPictureImage(lib.conn, link, &error).isNull());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPictureCommands)
#include "TestPictureCommands.moc"
