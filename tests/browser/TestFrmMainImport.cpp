// The main window's import sources on a real library: the add command, paste, dropped files and
// the watched folder at start.

#include "browser/UnitFrmMain.h"
#include "browser/FrmMainImport.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/browser/MainWindowFixture.h"
#include "tests/import/ImportFixture.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "platform/SingleInstance.h"
#include "shell/RawFileNames.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QtTest>

#include <sys/inotify.h>
#include <sys/stat.h>

#include <optional>

namespace {

struct Window : ShownMainWindow {
    TFrmMainImport& import = TFrmMainImport::Of(form);
};

QStringList TempLeftovers() {
    return QDir(QDir::tempPath()).entryList({"~SM*"}, QDir::Files);
}

} // namespace

class TestFrmMainImport : public QObject {
    Q_OBJECT
    std::optional<ShowMsgRecorder> shown;

private slots:
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void addCommandStoresChosenFilesInOrder();
    void pasteLeavesNoTemporaryFile();
    void pasteWithoutPicture();
    void droppedFilesFilteredByExtension();
    void watchedFolderAtStart();
    void unwatchableFolderIsStillTakenIn();
    void givenFilesAndLaterStarts();
};

void TestFrmMainImport::addCommandStoresChosenFilesInOrder() {
    BrowserLibrary library;
    Window window;
    const QStringList files{WriteJpeg(library.dir.filePath("one.jpg"), Ramp(90, 60)),
                            WriteBytes(library.dir.filePath("two.png"), "broken"),
                            WritePng(library.dir.filePath("three.png"), Ramp(40, 40))};
    window.import.OpenPictures = [&] { return files; };
    window.import.BtnAddClick();
    window.waitForWalk();
    QCOMPARE(window.titles(), (QStringList{"one", "three"}));
    QCOMPARE(shown->messages, QStringList{"不支持的文件"});
    // The last stored picture is the selected one.
    QCOMPARE(window.form.SelectedIDs().size(), 1);
    QCOMPARE(window.form.FocusedID(), window.form.List().Row(1).ID);

    // Cancelled: nothing happens.
    window.import.OpenPictures = [] { return QStringList(); };
    window.import.BtnAddClick();
    QVERIFY(!window.form.Busy());
}

void TestFrmMainImport::pasteLeavesNoTemporaryFile() {
    BrowserLibrary library;
    Window window;
    const QStringList before = TempLeftovers();
    QGuiApplication::clipboard()->setImage(Ramp(64, 48));
    window.import.BtnPasteClick();
    QVERIFY(!window.form.Busy());
    QCOMPARE(TempLeftovers(), before);
    QCOMPARE(window.form.List().Count(), 1);
    const PicRow row = window.form.List().Row(0);
    QVERIFY(row.PicName.startsWith("~SM"));
    QCOMPARE(QSize(row.WidthX, row.HeightX), QSize(64, 48));
    QCOMPARE(window.form.FocusedID(), row.ID);
    QVERIFY(shown->messages.isEmpty());
}

void TestFrmMainImport::pasteWithoutPicture() {
    BrowserLibrary library;
    Window window;
    QGuiApplication::clipboard()->setText("only text");
    window.import.BtnPasteClick();
    QCOMPARE(shown->messages, QStringList{"剪切板没有图片"});
    QCOMPARE(window.form.List().Count(), 0);
}

void TestFrmMainImport::droppedFilesFilteredByExtension() {
    BrowserLibrary library;
    Window window;
    const QString picture = WriteJpeg(library.dir.filePath("DROP.JPG"), Ramp(50, 50));
    const QString letter = WriteJpeg(library.dir.filePath("letter.doc"), Ramp(50, 50));
    window.form.WMDropFiles({picture, letter});
    window.waitForWalk();
    QCOMPARE(window.titles(), QStringList{"DROP"});
    QVERIFY(QFile::exists(picture));
}

// Pictures lying in the watched folder at start go into the top category and are deleted once
// settled; a text file and an unreadable picture stay.
void TestFrmMainImport::watchedFolderAtStart() {
    BrowserLibrary library;
    QTemporaryDir watched;
    const QString picture = WriteJpeg(watched.filePath("watched.jpg"), Ramp(70, 50));
    const QString broken = WriteBytes(watched.filePath("broken.jpg"), "not a picture");
    const QString text = WriteBytes(watched.filePath("notes.txt"), "text");
    const int other = AddCategory(library.conn(), 1, QStringLiteral("杂项")); // after "全部图片" in pinyin
    Global->UserWatch = "1";
    Global->WatchDir = watched.path();

    Window window;
    window.import.StartWatch();
    QVERIFY(window.import.WatchThread());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(picture), 30000);
    window.waitForWalk();
    const std::vector<PicRow> rows = ListPictures(library.conn(), 1, "ID");
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].TID, 1);
    QCOMPARE(ListPictures(library.conn(), other, "ID").size(), size_t(0));
    QVERIFY(QFile::exists(broken));
    QVERIFY(QFile::exists(text));
    QVERIFY(shown->messages.isEmpty());

    // A picture arriving later is taken once settled; one still growing is left until it stops.
    const QString later = WriteJpeg(watched.filePath("later.jpg"), Ramp(60, 40));
    QFile growing(watched.filePath("growing.jpg"));
    QVERIFY(growing.open(QIODevice::WriteOnly));
    const QByteArray whole = JpegBytes(Ramp(200, 200));
    growing.write(whole.left(100));
    growing.flush();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(later), 30000);
    const int step = int(whole.size() / 12) + 1;
    for (int at = 100; at < whole.size(); at += step) {
        QTest::qWait(200);
        QVERIFY(growing.exists());
        growing.write(whole.mid(at, step));
        growing.flush();
    }
    growing.close();
    QTRY_VERIFY_WITH_TIMEOUT(!growing.exists(), 30000);
    window.waitForWalk();
    QCOMPARE(ListPictures(library.conn(), 1, "ID").size(), size_t(3));
    QVERIFY(shown->messages.isEmpty());

    window.import.StopWatch();
    QTRY_VERIFY_WITH_TIMEOUT(!window.import.WatchThread(), 30000);
}

// When the system will not watch the folder, the pictures in it at start are still taken in once
// they settle, and a picture arriving later is found by the regular look.
void TestFrmMainImport::unwatchableFolderIsStillTakenIn() {
    BrowserLibrary library;
    QTemporaryDir watched;
    const QString first = WriteJpeg(watched.filePath("first.jpg"), Ramp(70, 50));
    const QString second = WriteJpeg(watched.filePath("second.jpg"), Ramp(50, 70));
    Window window;
    // Asking to create and to extend a watch at once is refused.
    window.import.WatchEvents = IN_CREATE | IN_MASK_CREATE | IN_MASK_ADD;
    Global->UserWatch = "1";
    Global->WatchDir = watched.path();
    window.import.StartWatch();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(first) && !QFile::exists(second), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.import.WatchThread(), 30000);
    const QString later = WriteJpeg(watched.filePath("later.jpg"), Ramp(60, 40));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(later), 30000);
    window.waitForWalk();
    QCOMPARE(ListPictures(library.conn(), 1, "ID").size(), size_t(3));
    QVERIFY(shown->messages.isEmpty());
    window.import.StopWatch();
}

// Files and folders given to open go in as dropped ones do, once the window is free: a folder by its
// pictures (not its subfolders, kept bytes in its names), a file of another kind skipped, an
// unreadable picture refused with the importer's message. A later start's files come over the
// single-instance channel into the same window.
void TestFrmMainImport::givenFilesAndLaterStarts() {
    BrowserLibrary library;
    QTemporaryDir given;
    const QString first = WriteJpeg(given.filePath("first.jpg"), Ramp(50, 40));
    const QString letter = WriteJpeg(given.filePath("letter.doc"), Ramp(50, 50));
    const QByteArray album = EncodeFileName(given.path()) + "/album\xff";
    QCOMPARE(::mkdir(album.constData(), 0700), 0);
    QCOMPARE(::mkdir((album + "/inner").constData(), 0700), 0);
    QVERIFY(WriteRaw(album + "/a.jpg", "broken"));
    QVERIFY(WriteRaw(album + "/b.png", JpegBytes(Ramp(30, 30))));
    QVERIFY(WriteRaw(album + "/\xfe.png", JpegBytes(Ramp(30, 20))));
    QVERIFY(WriteRaw(album + "/notes.txt", JpegBytes(Ramp(30, 20))));
    QVERIFY(WriteRaw(album + "/inner/deep.jpg", JpegBytes(Ramp(30, 20))));

    Window window;
    // While a worker runs the names wait.
    window.form.BeginBusy();
    window.form.OpenFiles({first, letter, DecodeFileName(album)});
    QTest::qWait(600);
    QCOMPARE(window.form.List().Count(), 0);
    window.form.EndBusy();
    QTRY_COMPARE_WITH_TIMEOUT(window.titles(), (QStringList{"first", "b", QString(QChar::ReplacementCharacter)}), 30000);
    window.waitForWalk();
    QCOMPARE(shown->messages, QStringList{"不支持的文件"});

    SingleInstance running(given.filePath("MORVANE"));
    QVERIFY(running.listen());
    window.form.ServeLaterStarts(running);
    const QString later = WriteJpeg(given.filePath("later.jpg"), Ramp(40, 40));
    QVERIFY(SingleInstance(given.filePath("MORVANE")).askRunningToShow({later}));
    QTRY_COMPARE_WITH_TIMEOUT(window.form.List().Count(), 4, 30000);
    QCOMPARE(window.titles().last(), QStringLiteral("later"));
    QVERIFY(QFile::exists(later));
}

QTEST_MAIN(TestFrmMainImport)
#include "TestFrmMainImport.moc"
