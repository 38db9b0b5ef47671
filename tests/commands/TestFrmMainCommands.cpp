// The main window's commands on a real library: delete, copy/link/move through the destination
// dialog, find through the find dialog, and compaction.

#include "CommandsFixture.h"
#include "browser/PictureListView.h"
#include "browser/UnitCategoryTree.h"
#include "browser/UnitFrmFind.h"
#include "browser/UnitFrmMain.h"
#include "browser/UnitFrmcm.h"
#include "shell/UnitLib.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/browser/MainWindowFixture.h"
#include "tests/shell/ShowMsgRecorder.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

namespace {
// select clears the selection first, then selects each ID at its current index in the list.
struct Window : ShownMainWindow {
    void select(const QList<int>& rowIds) {
        form.UnselectAll();
        for (int id : rowIds)
            form.List1->Select(form.List().IndexOf(id), true);
    }
};

// Acts on the dialog of type D once it runs modally.
template <class D> void whenModal(std::function<void(D*)> act) {
    // The zero timer queues the action so it runs only after the command's modal dialog has
    // started its event loop, which means whenModal must be called before the command that opens
    // the dialog. If no modal dialog of type D is active, qFatal aborts the run.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no modal %s", D::staticMetaObject.className());
        act(dialog);
    });
}

// The where text is pasted into the SQL as it stands, and the single count row is read from column
// 0.
qint64 count(DbConnection& conn, const QString& where) {
    DbQuery q(conn, "SELECT count(*) FROM Pic WHERE " + where);
    q.next();
    return q.integer(0);
}
} // namespace

class TestFrmMainCommands : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    // A fresh recorder for each test, so messages holds only what that test showed.
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    // p[1] has a link in "other", and that link is listed under category 1 after the five
    // pictures.
    void deleteTakesLinksAndFocusesTheItemBefore() {
        BrowserLibrary lib;
        const int other = AddCategory(lib.conn(), 1, "other");
        QList<int> p;
        for (int i = 0; i < 5; ++i)
            p << lib.addPicture(1, QString("p%1").arg(i));
        const int link = InsertLink(lib.conn(), p[1], other);
        Window w;
        w.clickNode(1);
        QCOMPARE(w.ids(), (QList<int>{p[0], p[1], p[2], p[3], p[4], link}));

        w.select({p[1], p[3]});
        w.form.BtnDelClick();
        // Deleting p[1] also removes its link, so the table keeps three rows in all. Focus goes to
        // p[0], the item before the first deleted one.
        QCOMPARE(w.ids(), (QList<int>{p[0], p[2], p[4]}));
        QCOMPARE(count(lib.conn(), "1=1"), 3);
        QCOMPARE(w.form.List1->FocusedIndex(), 0);
        QVERIFY(w.form.List1->IsSelected(0));
        QVERIFY(w.form.isEnabled());

        w.select({p[0]});
        w.form.BtnDelClick();
        // When nothing comes before the deleted item, focus stays at index 0, which now holds
        // p[2].
        QCOMPARE(w.form.List1->FocusedIndex(), 0);
        QCOMPARE(w.form.FocusedID(), p[2]);
        QVERIFY(shown->messages.isEmpty());
    }

    void destinationDialog_data() {
        // The operation is the 1-based index into R1, R2 and R3.
        QTest::addColumn<int>("operation"); // 1 copy, 2 link, 3 move
        QTest::addColumn<bool>("ok");
        QTest::newRow("copy") << 1 << true;
        QTest::newRow("link") << 2 << true;
        QTest::newRow("move") << 3 << true;
        QTest::newRow("cancelled link") << 2 << false;
    }
    void destinationDialog() {
        QFETCH(int, operation);
        QFETCH(bool, ok);
        BrowserLibrary lib;
        const int target = AddCategory(lib.conn(), 1, "target");
        const int a = lib.addPicture(1, "a");
        const int b = lib.addPicture(1, "b");
        const int source = AddCategory(lib.conn(), 1, "source");
        lib.conn().exec("UPDATE Pic SET TID = ?", {source});
        Window w;
        w.clickNode(source);
        QCOMPARE(w.ids(), (QList<int>{a, b}));
        // LastWasMove starts as the opposite of what this operation would store, true for copy and
        // link and false for move, so the check after the dialog shows whether it was updated.
        const bool wasMove = operation != 3;
        w.form.LastWasMove = wasMove;

        w.select({a, b});
        whenModal<TFrmCM>([=](TFrmCM* d) {
            QCOMPARE(d->windowTitle(), "目的地");
            QVERIFY(d->R3->isChecked()); // nothing remembered yet: move
            QRadioButton* radios[] = {d->R1, d->R2, d->R3};
            radios[operation - 1]->setChecked(true);
            QVERIFY(d->Tree1->SelectID(target));
            (ok ? d->BtnOK : d->BtnCancel)->click();
        });
        w.form.BtnCopyClick();
        // The chosen destination and operation are stored even when the dialog is cancelled.
        QCOMPARE(ReadRegStr("LastDest"), QString::number(target));
        QCOMPARE(ReadRegStr("LastDestR"), QString::number(operation));
        // LastWasMove changes only on OK, where it becomes true for a move alone.
        QCOMPARE(w.form.LastWasMove, ok ? operation == 3 : wasMove);
        const qint64 inTarget = count(lib.conn(), QString("TID = %1").arg(target));
        const qint64 links = count(lib.conn(), QString("TID = %1 AND LinkID > 0").arg(target));
        if (!ok) {
            QCOMPARE(inTarget, 0);
            return;
        }
        QCOMPARE(inTarget, 2);
        // Only a link creates rows with LinkID above 0. Copies are plain rows, and the source
        // keeps its two pictures unless they were moved.
        QCOMPARE(links, operation == 2 ? 2 : 0);
        QCOMPARE(count(lib.conn(), QString("TID = %1").arg(source)), operation == 3 ? 0 : 2);
        QCOMPARE(w.ids(), operation == 3 ? QList<int>() : (QList<int>{a, b}));

        if (operation == 3) return;
        // The dialog opens on what was chosen last; the current category as destination does nothing.
        w.select({a});
        whenModal<TFrmCM>([=](TFrmCM* d) {
            QCOMPARE(d->Tree1->CurrentID(), target);
            QRadioButton* radios[] = {d->R1, d->R2, d->R3};
            QVERIFY(radios[operation - 1]->isChecked());
            d->Tree1->SelectID(source);
            d->BtnOK->click();
        });
        w.form.BtnCopyClick();
        // Choosing the source itself as destination adds no rows there.
        QCOMPARE(count(lib.conn(), QString("TID = %1").arg(source)), 2);
    }

    void findNarrowsTheListAndKeepsItsFields() {
        BrowserLibrary lib;
        const int sure = lib.addPicture(1, "100% sure");
        const int other = lib.addPicture(1, "100 percent");
        const int quote = lib.addPicture(1, "it's");
        Window w;
        w.clickNode(1);
        whenModal<TFrmFind>([](TFrmFind* d) {
            QCOMPARE(d->windowTitle(), "查找");
            d->T6->setText("%");
            d->BtnOK->click();
        });
        // Only the title with a literal % matches; "100 percent" does not.
        w.form.btnFindClick();
        w.waitForWalk();
        QCOMPARE(w.ids(), QList<int>{sure});

        whenModal<TFrmFind>([](TFrmFind* d) {
            // The dialog reopens with the text it had last time.
            QCOMPARE(d->T6->text(), "%");
            d->T6->setText("'");
            d->BtnOK->click();
        });
        w.form.btnFindClick();
        w.waitForWalk();
        QCOMPARE(w.ids(), QList<int>{quote});

        whenModal<TFrmFind>([](TFrmFind* d) {
            // Reset clears the fields, and OK with nothing filled in brings back all three
            // pictures.
            d->BtnReset->click();
            QVERIFY(d->T6->text().isEmpty());
            d->BtnOK->click();
        });
        w.form.btnFindClick();
        w.waitForWalk();
        QCOMPARE(w.ids(), (QList<int>{sure, other, quote}));
        QVERIFY(shown->messages.isEmpty());
    }

    void compactionReloadsTheLibrary() {
        BrowserLibrary lib;
        QList<int> p;
        for (int i = 0; i < 6; ++i)
            p << lib.addPicture(1, QString("p%1").arg(i), QSize(800, 600));
        Window w;
        w.clickNode(1);
        // Deleting half of the six pictures leaves space in the file that compaction can reclaim.
        w.select({p[0], p[1], p[2]});
        w.form.BtnDelClick();
        const QString file = LibraryFile(lib.dir.path());
        const qint64 before = QFileInfo(file).size();

        w.form.BtnCompactClick();
        w.waitForWalk();
        QCOMPARE(shown->messages, QStringList{"操作成功"});
        QVERIFY(QFileInfo(file).size() < before);
        // The file as it was before compaction is kept beside it with the .bak suffix.
        QCOMPARE(QFileInfo(file + ".bak").size(), before);
        QCOMPARE(w.ids(), (QList<int>{p[3], p[4], p[5]}));
        QVERIFY(w.form.isEnabled());
    }

    void repairTellsHowManyPicturesWereLost() {
        BrowserLibrary lib;
        AddNoisePictures(lib.conn(), 20);
        Window w;
        w.clickNode(1);
        QCOMPARE(w.ids().size(), 20);
        // The damaged page turns compaction into a repair, and its one message reports how many
        // pictures were lost.
        QVERIFY(DamageMiddlePage(LibraryFile(lib.dir.path())));
        w.form.BtnCompactClick();
        w.waitForWalk();
        QCOMPARE(shown->messages.size(), 1);
        const QRegularExpressionMatch lost =
            QRegularExpression("^操作成功，丢失 ([0-9]+) 张图片\n损坏的文件保存为 .*Pic.mdb.damaged$")
                .match(shown->messages[0]);
        QVERIFY2(lost.hasMatch(), qPrintable(shown->messages[0]));
        // The number captured from the message must match how many pictures the reloaded list
        // lacks.
        QCOMPARE(w.ids().size(), 20 - lost.captured(1).toInt());
    }

    // Several pictures go to a folder a step at a time; one that cannot be read is named in
    // the message and the rest are written.
    void exportOfSeveralNamesWhatFailed() {
        BrowserLibrary lib;
        const int a = lib.addPicture(1, "a");
        const int broken = lib.addPicture(1, "broken");
        const int b = lib.addPicture(1, "b");
        // PicData holds bytes that are not an image, so this one picture cannot be read.
        lib.conn().exec("UPDATE Pic SET PicData = ? WHERE ID = ?", {QByteArray("not a picture"), broken});
        QTemporaryDir out;
        Window w;
        w.clickNode(1);
        w.select({a, broken, b});
        whenModal<QFileDialog>([&](QFileDialog* d) {
            d->setDirectory(out.path());
            // Selecting the folder itself as the file picks it as the export target.
            d->selectFile(out.path());
            static_cast<QDialog*>(d)->accept(); // QFileDialog hides accept() as protected
        });
        w.form.BtnExportClick();
        // Files are named by ID and title. The broken picture writes nothing, and the others are
        // still written.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{QString("%1_a.JPG").arg(a), QString("%1_b.JPG").arg(b)}));
        QCOMPARE(shown->messages,
                 QStringList{QString("1 张图片未能导出：\n%1: 图片“broken”无法读取：数据不完整或已损坏").arg(broken)});
        QVERIFY(w.form.isEnabled());
    }

    void clipboardGetsTheWholePictureOfALink() {
        BrowserLibrary lib;
        const int holder = lib.addPicture(1, "holder", QSize(640, 480), Qt::red);
        const int link = InsertLink(lib.conn(), holder, AddCategory(lib.conn(), 1, "other"));
        Window w;
        w.clickNode(1);
        // The link is focused, so the copy has to resolve to the holder's picture.
        w.form.SelectItem(w.form.List().IndexOf(link));
        QCOMPARE(w.form.FocusedID(), link);
        w.form.BtnCopyPICClick();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(640, 480));
        // The centre pixel needs only to be within 8 of full red, not an exact match.
        QVERIFY(qAbs(copied.pixelColor(320, 240).red() - 255) < 8);
    }
};

QTEST_MAIN(TestFrmMainCommands)
#include "TestFrmMainCommands.moc"
