#include "browser/UnitFrmMain.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitHookUnit.h"
#include "shell/Version.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestFrmMain : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() { Global = new TGlobal(dir.filePath(QStringLiteral("prefs.ini"))); }
    void cleanup() {
        delete Global;
        Global = nullptr;
    }

    void captionCarriesTitleAndVersion();
    void closeReleasesGlobalAndEndsLoop();
    void hookNeedsX11();
};

void TestFrmMain::captionCarriesTitleAndVersion() {
    TFrmMain form;
    QCOMPARE(form.metaObject()->className(), "TFrmMain");
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(ProgramVersion.major)
                                .arg(ProgramVersion.minor)
                                .arg(ProgramVersion.release)
                                .arg(ProgramVersion.build);
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessik 图片管理器----版本号:") + version);
}

void TestFrmMain::closeReleasesGlobalAndEndsLoop() {
    TFrmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, &form, &QWidget::close);
    QCoreApplication::exec();
    QCOMPARE(quitting.count(), 1);
    QVERIFY(Global == nullptr);
}

void TestFrmMain::hookNeedsX11() {
    // Under the offscreen platform there is no desktop to grab from.
    QVERIFY(!InstallHook());
    QVERIFY(RemoveHook());
}

QTEST_MAIN(TestFrmMain)
#include "TestFrmMain.moc"
