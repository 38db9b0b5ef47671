// The login dialog against the digest in Global: wrong and empty passwords keep it open with
// their message, the right one (blanks around it allowed) accepts, Escape cancels silently.

#include "shell/UnitFrmLogin.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "tests/shell/ShowMsgRecorder.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

class TestFrmLogin : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // An optional lets init install a fresh recorder for every test function and data row, and
    // lets cleanup remove it, so messages never carry from one row into the next.
    std::optional<ShowMsgRecorder> shown;

private slots:
    void initTestCase() {
        // Global is created once for all tests, with its preferences in the temporary dir; its
        // Password holds the digest of "Secret 1".
        Global = new TGlobal(dir.filePath("prefs.ini"));
        Global->Password = HashPassword("Secret 1");
    }
    void init() { shown.emplace(); }
    void cleanup() { shown.reset(); }

    void dialogLayout() {
        // A QPointer turns null when the dialog is deleted, which later tests use to see that
        // closing freed it.
        QPointer<TFrmLogin> login = new TFrmLogin;
        QCOMPARE(login->windowTitle(), "登陆");
        QCOMPARE(login->size(), QSize(261, 95));
        // The title bar must offer no close button.
        QVERIFY(!(login->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(login->BtnOK->isDefault());
        QCOMPARE(login->BtnCancel->text(), "取消");
        QCOMPARE(login->Password->echoMode(), QLineEdit::Password);
        delete login;
    }

    void passwords_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "Secret 1"
                               << "" << true;
        // Blanks around the password, including a tab, are trimmed; the "other case" row shows
        // that case is not folded.
        QTest::newRow("blanks around") << "  Secret 1\t"
                                       << "" << true;
        QTest::newRow("other case") << "secret 1"
                                    << "密码错误" << false;
        QTest::newRow("wrong") << "123456"
                               << "密码错误" << false;
        // Input of only blanks counts as empty and gets its own message, not the wrong password
        // one.
        QTest::newRow("empty") << "   "
                               << "请输入密码" << false;
    }
    void passwords() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        QPointer<TFrmLogin> login = new TFrmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QTest::keyClicks(login->Password, typed);
        // Return triggers BtnOK because it is the default button.
        QTest::keyClick(login->Password, Qt::Key_Return);
        QCOMPARE(shown->messages, message.isEmpty() ? QStringList() : QStringList{message});
        if (accepted) {
            // Closing frees the dialog.
            QTRY_VERIFY(login.isNull());
            return;
        }
        QVERIFY(login->isVisible());
        // A rejected attempt clears the field, so the right password typed next is not appended to
        // the wrong one.
        QVERIFY(login->Password->text().isEmpty());
        QTest::keyClicks(login->Password, "Secret 1");
        QTest::mouseClick(login->BtnOK, Qt::LeftButton);
        QTRY_VERIFY(login.isNull());
    }

    void escapeCancelsWithoutAMessage() {
        // Execute shows the dialog modally and blocks, so the Escape is queued with a zero timer
        // and sent once the dialog is the active modal widget.
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        // Execute reports false when cancelled.
        QVERIFY(!TFrmLogin::Execute());
        QVERIFY(shown->messages.isEmpty());
    }
};

QTEST_MAIN(TestFrmLogin)
#include "TestFrmLogin.moc"
