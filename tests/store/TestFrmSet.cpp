// The settings dialog on a real library: what OK saves, what Cancel leaves, and the password
// change with its shown->messages.

#include "shell/UnitLib.h"
#include "store/LibraryKey.h"
#include "store/SettingsTable.h"
#include "store/UnitFrmSet.h"
#include "tests/browser/BrowserLibrary.h"
#include "tests/shell/LoginTyper.h"
#include "tests/shell/ShowMsgRecorder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <optional>

// Drives TFrmSet on a BrowserLibrary, with ShowMsgRecorder collecting each message the dialog
// shows and LoginTyper answering the password prompts.
class TestFrmSet : public QObject {
    Q_OBJECT

    std::optional<ShowMsgRecorder> shown;

private slots:
    // Each test starts with an empty message recorder, which is destroyed again after the test.
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void okSavesAndCancelDoesNot() {
        BrowserLibrary lib;
        QPointer<TFrmSet> form = new TFrmSet;
        // Defaults of a new library: interval 3, width up to 2048, height from 100.
        QCOMPARE(form->windowTitle(), "设置");
        QCOMPARE(form->Edit1->cleanText(), "3");
        QCOMPARE(form->Edit3->maximum(), 2048);
        QCOMPARE(form->Edit4->minimum(), 100);
        // Replaces the folder picker; it receives an empty start here, so the chosen folder is
        // /in.
        form->ChooseFolder = [](const QString& start) { return start + "/in"; };
        form->BtnBrowser->click();
        form->Edit1->clear(); // a cleared interval keeps the old one
        // C1 saves UserWatch as 1, and C4 saves USEPASS as 1.
        form->C1->setChecked(true);
        form->Edit3->setValue(1500);
        form->C4->setChecked(true);
        QSignalSpy saved(form.data(), &TFrmSet::Saved);
        // Switching protection on asks for the password, and the typer enters FirstPassword.
        LoginTyper typer({FirstPassword});
        form->BtnOK->click();
        QCOMPARE(saved.count(), 1);
        // OK closes and deletes the form, which the QPointer then sees as null.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(ReadSetting(lib.conn(), "Auto"), "3");
        QCOMPARE(ReadSetting(lib.conn(), "WatchDir"), "/in");
        QCOMPARE(ReadSetting(lib.conn(), "UserWatch"), "1");
        QCOMPARE(ReadSetting(lib.conn(), "MW"), "1500");
        // MH was not touched and keeps 600.
        QCOMPARE(ReadSetting(lib.conn(), "MH"), "600");
        QCOMPARE(ReadSetting(lib.conn(), "USEPASS"), "1");
        // Saving also updates the values held in Global.
        QCOMPARE(Global->MaxW, "1500");

        form = new TFrmSet;
        // A new dialog shows the saved folder and the checked box.
        QCOMPARE(form->Edit2->text(), "/in");
        QVERIFY(form->C1->isChecked());
        form->C1->setChecked(false);
        form->BtnCancel->click();
        QTRY_VERIFY(form.isNull());
        // Cancel saves nothing, either in the library or in Global.
        QCOMPARE(ReadSetting(lib.conn(), "UserWatch"), "1");
        QCOMPARE(Global->UserWatch, "1");
        QVERIFY(shown->messages.isEmpty());
    }

    // Switching protection on keys the file with the password the user confirms, a change of the
    // password keys it anew, and switching off keys it with the database password alone.
    void protectionSwitchKeysTheFile() {
        BrowserLibrary lib;
        const QString path = LibraryFile(lib.dir.path());
        QPointer<TFrmSet> form = new TFrmSet;
        form->C4->setChecked(true);
        {
            // Types a wrong password, then Escape to give up the prompt.
            LoginTyper typer({"nope", LoginTyper::Escape});
            form->BtnOK->click();
        }
        QVERIFY(!form.isNull()); // given up: nothing saved, the dialog stays
        QCOMPARE(shown->messages, QStringList{"密码错误"});
        QCOMPARE(ReadSetting(lib.conn(), "USEPASS"), "0");
        // The key in use is still not a password key.
        QVERIFY(!IsPasswordKey(DM->Key));
        {
            LoginTyper typer({FirstPassword});
            form->BtnOK->click();
        }
        QTRY_VERIFY(form.isNull());
        QCOMPARE(ReadSetting(lib.conn(), "USEPASS"), "1");
        // The file now opens only with the key made from the password.
        QVERIFY(OpensWith(path, PasswordLibraryKey(FirstPassword)));
        QVERIFY(!OpensWith(path, PlainLibraryKey()));

        form = new TFrmSet;
        // Runs once the password dialog has started its own event loop, then fills in the dialog
        // and accepts it.
        QTimer::singleShot(0, [&] {
            form->ConfirmDialog1->OldPassword->setText(FirstPassword);
            form->ConfirmDialog1->NewPassword->setText("abc");
            form->ConfirmDialog1->Confirmation->setText("abc");
            form->ConfirmDialog1->accept();
        });
        form->BtnPass->click();
        QVERIFY(OpensWith(path, PasswordLibraryKey("abc")));
        QVERIFY(!OpensWith(path, PasswordLibraryKey(FirstPassword)));

        QVERIFY(form->C4->isChecked());
        form->C4->setChecked(false);
        form->BtnOK->click();
        QTRY_VERIFY(form.isNull());
        // With protection off, the file opens with the plain key again.
        QVERIFY(OpensWith(path, PlainLibraryKey()));
        QCOMPARE(ReadSetting(lib.conn(), "USEPASS"), "0");
        QCOMPARE(shown->messages, (QStringList{"密码错误", "密码更改成功"}));
    }

    void passwordChange_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        // Each row gives the old, new and confirmation texts to type and the one message expected.
        QTest::newRow("changed") << FirstPassword << "abc"
                                 << "abc"
                                 << "密码更改成功";
        QTest::newRow("wrong old") << "nope"
                                   << "abc"
                                   << "abc"
                                   << "密码更改失败";
        QTest::newRow("incomplete") << FirstPassword << "abc"
                                    << ""
                                    << "请输入完整信息";
        QTest::newRow("mismatch") << FirstPassword << "abc"
                                  << "abd"
                                  << "验证错误";
    }
    void passwordChange() {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        BrowserLibrary lib;
        QPointer<TFrmSet> form = new TFrmSet;
        // Checks the dialog as shown, visible, titled and blank, before typing the row's texts.
        QTimer::singleShot(0, [&] {
            TConfirmDialog* d = form->ConfirmDialog1;
            QVERIFY(d->isVisible());
            QCOMPARE(d->windowTitle(), "更改密码");
            QVERIFY(d->OldPassword->text().isEmpty());
            d->OldPassword->setText(oldText);
            d->NewPassword->setText(newText);
            d->Confirmation->setText(confirm);
            d->accept();
        });
        form->BtnPass->click();
        QCOMPARE(shown->messages, QStringList{message});
        // The stored hash changes only on success; otherwise it is still FirstPassword's.
        const QString stored = message == "密码更改成功" ? newText : QString(FirstPassword);
        QCOMPARE(ReadSetting(lib.conn(), "PASSWORD"), HashPassword(stored));
        // Deletes the form, which the password change leaves open.
        delete form;
    }
};

// QTEST_MAIN creates a full application, which the widgets need.
QTEST_MAIN(TestFrmSet)
#include "TestFrmSet.moc"
