// The main window on a real library: layout and preferences, the tree, sorting and views, the
// category commands with their messages, the preview and the status bar.

#include "BrowserLibrary.h"
#include "MainWindowFixture.h"
#include "browser/PictureListView.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFRmAbout.h"
#include "browser/UnitFrmMain.h"
#include "shell/UnitHookUnit.h"
#include "shell/Version.h"
#include "tests/shell/ShowMsgRecorder.h"
#include "viewer/UnitFrmView.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <optional>

namespace {

// Joins ProgramVersion's major, minor, release and build fields with dots, so the caption and
// About checks follow the version the build carries rather than a fixed number.
QString versionText() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ProgramVersion.major)
        .arg(ProgramVersion.minor)
        .arg(ProgramVersion.release)
        .arg(ProgramVersion.build);
}

} // namespace

// Each test builds its own BrowserLibrary and a ShownMainWindow on it. The recorder in shown
// catches the messages the window would show, so the tests can check which messages came and in
// what order.
class TestFrmMain : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;
    QString answer; // what the input dialog "returns"

private slots:
    // A new recorder is made before every test function and every data row, and dropped after it,
    // so each check sees only the messages of the current run.
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void firstStartUsesDesignLayoutAndCloseWritesIt();
    void savedPreferencesAreRestored_data();
    void savedPreferencesAreRestored();
    void captionAndAboutCarryVersion();
    void treeClicksReloadTheList();
    void headerClicksSortWithoutMovingTheMark();
    void viewSwitchReloads();
    void doubleClick();
    void newAndRenameCategory();
    void deleteCategoryGuards();
    void statusPanelsOfHolderAndLink();
    void hookNeedsX11();
};

// With no saved preferences the window uses its design layout: the left panel 185 wide, the view
// panel 275 high, report columns 1 to 10 each 50 wide, icon view, and sort by ID with sort entry 9
// marked. The inner scope makes sure the window is gone before the preferences file is read back.
void TestFrmMain::firstStartUsesDesignLayoutAndCloseWritesIt() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    {
        ShownMainWindow w;
        QCOMPARE(w.form.PanelLEFT->width(), 185);
        QCOMPARE(w.form.PanelView->height(), 275);
        for (int column = 1; column <= 10; ++column)
            QCOMPARE(w.form.List1->ColumnWidth(column), 50);
        QVERIFY(!w.form.List1->IsReportView());
        QVERIFY(w.form.Btnsee1x->isChecked());
        QCOMPARE(w.form.List().SortStr(), QStringLiteral("ID"));
        QVERIFY(w.form.BtnSort[9]->isChecked());
        // Thumbnails arrive asynchronously in icon view, so the check keeps retrying until the
        // first row has one.
        QTRY_VERIFY(w.form.List().HasThumbnail(w.form.List().IdAt(0)));
        w.form.close();
        // Closing the form is enough to clear Global; the fixture's destructor has not run yet at
        // this point.
        QVERIFY(Global == nullptr);
    }
    // Every value is compared as text, because that is how the INI file holds it.
    QSettings prefs(lib.prefsFile(), QSettings::IniFormat);
    QCOMPARE(prefs.value("PanelLEFT").toString(), QStringLiteral("185"));
    QCOMPARE(prefs.value("PanelVIEW").toString(), QStringLiteral("275"));
    QCOMPARE(prefs.value("SortStr").toString(), QStringLiteral("ID"));
    QCOMPARE(prefs.value("ViewStyle").toString(), QStringLiteral("0"));
    for (int column = 1; column <= 10; ++column)
        QCOMPARE(prefs.value(QStringLiteral("COL%1").arg(column)).toString(), QStringLiteral("50"));
    // Only columns 1 to 10 are written; column 0 gets no key.
    QVERIFY(!prefs.contains("COL0"));
}

// Each row gives the saved SortStr, ViewStyle and PanelLEFT texts and the expected outcome. Only
// an exactly spelled known field such as SizeX is kept, marking entry 1. Blanks, TID and
// lower-case picname all fall back to ID with entry 9 marked. ViewStyle "1" means report view,
// while "0", "" and "2" give icon view. A left width of "x", "" or "-5" leaves the design 185.
void TestFrmMain::savedPreferencesAreRestored_data() {
    QTest::addColumn<QString>("sortStr");
    QTest::addColumn<QString>("viewStyle");
    QTest::addColumn<QString>("panelLeft");
    QTest::addColumn<QString>("expectedSort");
    QTest::addColumn<int>("markedEntry");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("expectedLeft");
    QTest::newRow("report view, size sort") << "SizeX"
                                            << "1"
                                            << "240"
                                            << "SizeX" << 1 << true << 240;
    QTest::newRow("blanks sort by ID") << "   "
                                       << "0"
                                       << "x"
                                       << "ID" << 9 << false << 185;
    QTest::newRow("unknown sort by ID") << "TID"
                                        << ""
                                        << ""
                                        << "ID" << 9 << false << 185;
    QTest::newRow("letter case counts") << "picname"
                                        << "2"
                                        << "-5"
                                        << "ID" << 9 << false << 185;
}

// The preferences are written in an inner scope so QSettings has written them out before the
// window starts and reads them. COL3=77 is added to every row to show that a saved column width is
// restored whatever the other values are.
void TestFrmMain::savedPreferencesAreRestored() {
    QFETCH(QString, sortStr);
    QFETCH(QString, viewStyle);
    QFETCH(QString, panelLeft);
    QFETCH(QString, expectedSort);
    QFETCH(int, markedEntry);
    QFETCH(bool, report);
    QFETCH(int, expectedLeft);
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    {
        QSettings prefs(lib.prefsFile(), QSettings::IniFormat);
        prefs.setValue("SortStr", sortStr);
        prefs.setValue("ViewStyle", viewStyle);
        prefs.setValue("PanelLEFT", panelLeft);
        prefs.setValue("COL3", "77");
    }
    ShownMainWindow w;
    QCOMPARE(w.form.List().SortStr(), expectedSort);
    QVERIFY(w.form.BtnSort[size_t(markedEntry)]->isChecked());
    QCOMPARE(w.form.List1->IsReportView(), report);
    QCOMPARE(w.form.btnsee2x->isChecked(), report);
    QCOMPARE(w.form.PanelLEFT->width(), expectedLeft);
    QCOMPARE(w.form.List1->ColumnWidth(3), 77);
    // In report view no thumbnail is fetched, so the first row must stay without one. In icon view
    // the test waits for the thumbnail to arrive.
    if (report)
        QVERIFY(!w.form.List().HasThumbnail(w.form.List().IdAt(0)));
    else
        QTRY_VERIFY(w.form.List().HasThumbnail(w.form.List().IdAt(0)));
}

// The caption is a fixed title followed by the version. The About box is checked for its title,
// its fixed 325x243 size and its version label.
void TestFrmMain::captionAndAboutCarryVersion() {
    BrowserLibrary lib;
    ShownMainWindow w;
    QCOMPARE(w.form.windowTitle(), QStringLiteral("Tessik 图片管理器----版本号:") + versionText());
    TFrmAbout about(&w.form);
    QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(about.size(), QSize(325, 243));
    QCOMPARE(about.LVer->text(), QStringLiteral("版本号:") + versionText());
    // The project's name and version, and no address that cannot receive mail.
    QString shown;
    // The texts of all labels are joined, so the checks do not depend on which label carries the
    // project name.
    for (const QLabel* label : about.findChildren<QLabel*>())
        shown += label->text() + '\n';
    QVERIFY2(shown.contains("Morvane 项目 " + versionText()), qPrintable(shown));
    QVERIFY2(!shown.contains('@'), qPrintable(shown));
}

void TestFrmMain::treeClicksReloadTheList() {
    BrowserLibrary lib;
    const int sub = AddCategory(lib.conn(), 1, QStringLiteral("风景"));
    lib.addPicture(1, "top");
    lib.addPicture(sub, "lake");
    ShownMainWindow w;
    // First in reading order: "风景" (feng) before "全部图片" (quan), though its code points are higher.
    QCOMPARE(w.form.CurrentCategoryID(), sub);
    QCOMPARE(w.titles(), QStringList{"lake"});
    // Clicking the root lists its own picture and its sub-category's picture in ID order, then
    // focuses and selects the first row.
    w.clickNode(1);
    QCOMPARE(w.titles(), (QStringList{"top", "lake"}));
    QCOMPARE(w.form.List1->FocusedIndex(), 0);
    QCOMPARE(w.form.SelectedIDs(), QList<int>{w.form.List().IdAt(0)});

    w.clickNode(sub);
    QCOMPARE(w.form.CurrentCategoryID(), sub);
    QCOMPARE(w.titles(), QStringList{"lake"});

    // A click on the node that is already current reloads too.
    lib.addPicture(sub, "river");
    // Counting modelReset signals shows that a click on the current node reloads exactly once. The
    // new picture "river" appears only because of that reload.
    QSignalSpy resets(&w.form.List(), &QAbstractItemModel::modelReset);
    w.clickNode(sub);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(w.titles(), (QStringList{"lake", "river"}));
}

// The sizes are the texts "100", "9" and "20". SizeX sorts them by number, giving a(9), c(20),
// b(100), where a text sort would put "100" first. Header clicks change SortStr and the order, but
// leave the menu's mark on entry 9.
void TestFrmMain::headerClicksSortWithoutMovingTheMark() {
    BrowserLibrary lib;
    lib.addPicture(1, "b", {40, 30}, Qt::red, "100");
    lib.addPicture(1, "a", {40, 30}, Qt::red, "9");
    lib.addPicture(1, "c", {40, 30}, Qt::red, "20");
    ShownMainWindow w;
    // Header sorting is tested in report view, so the test switches to it and waits for the reload
    // walk before touching the header.
    w.form.ViewClick(w.form.btnsee2x);
    w.waitForWalk();
    QHeaderView* header = w.form.List1->ReportView()->header();
    // Clicks the middle of the given section, found from the section's viewport position plus half
    // its width, then waits for the walk that the new sort starts.
    const auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        w.waitForWalk();
    };
    clickHeader(10); // "大小(K)"
    QCOMPARE(w.form.List().SortStr(), QStringLiteral("SizeX"));
    QCOMPARE(w.titles(), (QStringList{"a", "c", "b"}));
    QVERIFY(w.form.BtnSort[9]->isChecked());
    clickHeader(2); // "标题"
    QCOMPARE(w.titles(), (QStringList{"a", "b", "c"}));
    // ID order is insertion order, which is b, a, c.
    clickHeader(1); // "ID"
    QCOMPARE(w.titles(), (QStringList{"b", "a", "c"}));
    QVERIFY(w.form.BtnSort[9]->isChecked());

    // The menu entries do move the mark.
    w.form.BtnSort[1]->trigger();
    w.waitForWalk();
    // Entry 1 is the size sort, so the order matches the SizeX header click and the mark moves to
    // entry 1.
    QVERIFY(w.form.BtnSort[1]->isChecked());
    QCOMPARE(w.titles(), (QStringList{"a", "c", "b"}));
}

// The test first waits for the second row's thumbnail in icon view. Switching to report view
// reloads both rows without any thumbnail, and switching back fetches them again.
void TestFrmMain::viewSwitchReloads() {
    BrowserLibrary lib;
    lib.addPicture(1, "one");
    lib.addPicture(1, "two");
    ShownMainWindow w;
    QTRY_VERIFY(w.form.List().HasThumbnail(w.form.List().IdAt(1)));
    w.form.btnsee2x->trigger();
    w.waitForWalk();
    QVERIFY(w.form.List1->IsReportView());
    QCOMPARE(w.form.List().Count(), 2);
    QVERIFY(!w.form.List().HasThumbnail(w.form.List().IdAt(0)));
    QVERIFY(!w.form.List().HasThumbnail(w.form.List().IdAt(1)));
    w.form.Btnsee1x->trigger();
    w.waitForWalk();
    QVERIFY(!w.form.List1->IsReportView());
    QTRY_VERIFY(w.form.List().HasThumbnail(w.form.List().IdAt(1)));
}

void TestFrmMain::doubleClick() {
    BrowserLibrary lib;
    const int sub = AddCategory(lib.conn(), 1, QStringLiteral("闲置")); // after "全部图片" in pinyin
    for (const char* title : {"a", "b", "c"})
        lib.addPicture(1, title);
    ShownMainWindow w;
    w.form.List1->Select(0, true);
    w.form.List1->Select(2, true);
    // Rows 0 and 2 are selected, and row 1 is made current and selected too. After the double
    // click, only the current row remains selected.
    w.form.List1->IconView()->selectionModel()->setCurrentIndex(w.form.List().index(1, 0),
                                                                QItemSelectionModel::Select);
    // The viewer opens modally; it is closed as soon as its loop runs.
    QTimer::singleShot(0, &w.form, [] {
        if (ViewerWindow) ViewerWindow->close();
    });
    // The double click opens the viewer for the current row. The timer has already closed the
    // viewer, so ViewerWindow is null again by the time the call returns.
    w.form.List1DblClick();
    QVERIFY(ViewerWindow == nullptr);
    QCOMPARE(w.form.SelectedIDs(), QList<int>{w.form.List().IdAt(1)});

    // The sub-category is empty, so a double click there opens nothing and selects nothing, and
    // the preview shows the 100x100 placeholder.
    w.clickNode(sub);
    QCOMPARE(w.form.List().Count(), 0);
    w.form.List1DblClick(); // nothing to open, nothing to fail
    QVERIFY(w.form.SelectedIDs().isEmpty());
    QCOMPARE(w.form.PreviewImage().size(), QSize(100, 100)); // the placeholder
}

// InputQuery is replaced, so no dialog appears. Each call records caption, prompt and default text
// joined by '|', and returns whatever answer holds at that moment. A blank reply creates nothing.
// A padded name is trimmed and made under the root, then becomes current in both the form and the
// tree.
void TestFrmMain::newAndRenameCategory() {
    BrowserLibrary lib;
    lib.addPicture(1, "top");
    ShownMainWindow w;
    QStringList prompts;
    w.form.InputQuery = [&](const QString& caption, const QString& prompt, const QString& text) {
        prompts << caption + "|" + prompt + "|" + text;
        return answer;
    };
    answer = "   ";
    w.form.N1Click();
    QCOMPARE(ListCategories(lib.conn()).size(), size_t(1));

    answer = "  花  ";
    w.form.N1Click();
    w.waitForWalk();
    const std::vector<Category> after = ListCategories(lib.conn());
    QCOMPARE(after.size(), size_t(2));
    // The new category is picked by name rather than assuming it is listed last.
    const Category made = after.back().sType == "花" ? after.back() : after.front();
    QCOMPARE(made.sType, QStringLiteral("花"));
    QCOMPARE(made.UPID, 1);
    QCOMPARE(w.form.CurrentCategoryID(), made.ID);
    QCOMPARE(w.form.Tree1->CurrentID(), made.ID);
    QCOMPARE(w.form.List().Count(), 0);

    answer = "花"; // the same name: nothing is written
    w.form.N2Click();
    answer = " 草 ";
    w.form.N2Click();
    QCOMPARE(w.form.Tree1->CurrentName(), QStringLiteral("草"));
    // Both rename prompts offer 花 as the default text, because the first rename, given the same
    // name, wrote nothing. The blank and unchanged replies show no message either.
    QCOMPARE(prompts,
             (QStringList{"提示|输入新类别|", "提示|输入新类别|", "提示|输入类别|花", "提示|输入类别|花"}));
    QVERIFY(shown->messages.isEmpty());
}

// The a, b, c and d prefixes fix the name order. Deletion is refused with a message for the root,
// for a category with a picture, for one holding only a link (the same message), and for one with
// a child. All five categories, the root plus four, remain.
void TestFrmMain::deleteCategoryGuards() {
    BrowserLibrary lib;
    const int pictures = AddCategory(lib.conn(), 1, QStringLiteral("a有图"));
    const int links = AddCategory(lib.conn(), 1, QStringLiteral("b有链接"));
    const int parent = AddCategory(lib.conn(), 1, QStringLiteral("c有子项"));
    AddCategory(lib.conn(), parent, QStringLiteral("d子项"));
    const int holder = lib.addPicture(pictures, "p");
    InsertLink(lib.conn(), holder, links);
    ShownMainWindow w;
    for (int id : {1, pictures, links, parent}) {
        w.clickNode(id);
        w.form.N3Click();
    }
    QCOMPARE(shown->messages,
             (QStringList{"不能删除最顶项", "有图片者不能删除", "有图片者不能删除", "有子项者不能删除"}));
    QCOMPARE(ListCategories(lib.conn()).size(), size_t(5));

    // Deleting moves to the next category in name order and lists its pictures.
    const int empty = AddCategory(lib.conn(), 1, QStringLiteral("a0空"));
    // OpenLibrary reloads the tree so the newly added category is a node before it is clicked.
    w.form.OpenLibrary();
    w.waitForWalk();
    w.clickNode(empty);
    w.form.N3Click();
    w.waitForWalk();
    // Back to five after the delete. "a0空" sorts just before "a有图", so the category with the
    // picture becomes current and its picture is listed.
    QCOMPARE(ListCategories(lib.conn()).size(), size_t(5));
    QCOMPARE(w.form.CurrentCategoryID(), pictures);
    QCOMPARE(w.titles(), QStringList{"p"});
}

// The link row in the root points at the 600x400 holder, and is given its own title, Memo2 and
// dates. The status panels show the position and count, the title, the memos, the picture line,
// the dates and the ID of whichever row is focused.
void TestFrmMain::statusPanelsOfHolderAndLink() {
    BrowserLibrary lib;
    const int holder = lib.addPicture(1, "holder", {600, 400}, Qt::blue, "33.5");
    const int link = InsertLink(lib.conn(), holder, 1);
    lib.conn().exec(
        QStringLiteral("UPDATE Pic SET PicName = 'link', Memo2 = 'm2', AddAt = '2024-01-02 03:04:05',"
                       " ModifyDate = '2023-05-06 07:08:09' WHERE ID = ?"),
        {link});
    ShownMainWindow w;
    QCOMPARE(w.form.StatusText(0), QStringLiteral("1/2"));
    QCOMPARE(w.form.StatusText(1), QStringLiteral("holder"));
    QCOMPARE(w.form.StatusText(2), QStringLiteral("holder memo"));
    QCOMPARE(w.form.StatusText(7), QStringLiteral("600*400 16777216(24B) 33.5KB"));
    QCOMPARE(w.form.StatusText(10), QStringLiteral("ID:%1").arg(holder));
    const QImage holderPreview = w.form.PreviewImage();
    QVERIFY(holderPreview.width() <= w.form.ImgPreview->width() &&
            holderPreview.height() <= w.form.ImgPreview->height());
    // The preview keeps the 600:400 proportion in integer arithmetic; for example, a preview 180
    // wide must be 120 high.
    QCOMPARE(holderPreview.width() * 400 / 600, holderPreview.height());

    // The focused item counts, not the first selected one.
    w.form.List1->IconView()->selectionModel()->setCurrentIndex(w.form.List().index(1, 0),
                                                                QItemSelectionModel::NoUpdate);
    // NoUpdate moves the focus to row 1 without changing the selection. List1Click then refills
    // the panels from the focused row.
    w.form.List1Click();
    QCOMPARE(w.form.StatusText(0), QStringLiteral("2/2"));
    QCOMPARE(w.form.StatusText(1), QStringLiteral("link"));
    QCOMPARE(w.form.StatusText(3), QStringLiteral("m2"));
    QCOMPARE(w.form.StatusText(8), QStringLiteral("修改:2023-05-06 07:08:09"));
    QCOMPARE(w.form.StatusText(9), QStringLiteral("加入:2024-01-02 03:04:05"));
    QCOMPARE(w.form.StatusText(10), QStringLiteral("ID:%1").arg(link));
    // The link shows its own texts but its holder's picture, so its preview equals the holder's.
    QCOMPARE(w.form.PreviewImage(), holderPreview);

    // Moving a splitter fits the preview to the new size.
    QList<int> sizes = w.form.Splitter1->sizes();
    // The first pane is set to 100 and the second gets the rest, keeping the total. Splitter2Moved
    // is called directly because setSizes does not emit splitterMoved.
    w.form.Splitter1->setSizes({100, sizes[0] + sizes[1] - 100});
    w.form.Splitter2Moved();
    QTRY_VERIFY(w.form.PreviewImage().width() <= 100);
}

void TestFrmMain::hookNeedsX11() {
    // Under the offscreen platform there is no desktop to grab from.
    QVERIFY(!InstallHook());
    // RemoveHook must still report success when no hook was installed.
    QVERIFY(RemoveHook());
}

QTEST_MAIN(TestFrmMain)
#include "TestFrmMain.moc"
