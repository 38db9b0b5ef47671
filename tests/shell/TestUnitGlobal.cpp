/*
 * Checks TGlobal, which takes its title from the executable name, keeps its preferences under the
 * user configuration folder, lists the accepted picture extensions and carries built-in secret
 * texts that the preferences may replace. PreferenceStore reading, writing and failing are checked
 * too. XDG_CONFIG_HOME points at a temporary dir, so a TGlobal built without a path writes its
 * file there.
 */
#include "platform/PreferenceStore.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestUnitGlobal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Nothing here may touch the real user configuration.
        QVERIFY(dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }

    void defaultTitle_data() {
        QTest::addColumn<QString>("exePath");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/Morvane"
                               << "Morvane";
        // The name is cut at its first dot and everything after the first letter is lowered, so
        // "RodedUro.bin" becomes "Rodeduro" while "morvane-cli" keeps its lower first letter.
        QTest::newRow("cut at the first dot") << "/opt/RodedUro.bin"
                                              << "Rodeduro";
        QTest::newRow("several dots") << "RodedUro.EXE.old"
                                      << "Rodeduro";
        QTest::newRow("first letter kept lower") << "/x/morvane-cli"
                                                 << "morvane-cli";
        // A leading dot leaves nothing before the cut, so the title is empty.
        QTest::newRow("dot first") << "/x/.hidden"
                                   << "";
    }

    void defaultTitle() {
        QFETCH(QString, exePath);
        QFETCH(QString, title);
        QCOMPARE(DefaultTitle(exePath), title);
    }

    // The stored texts must decipher to the chosen secrets; the test knows them only by digest,
    // so the secrets are written nowhere in the clear.
    void builtInTextsDecipherToTheChosenValues() {
        TGlobal global;
        // The "%s" stays in the text for the data source to be filled in later.
        const QString prefix = "Data Source=%s;Database Password=";
        QVERIFY(global.ConnStr.startsWith(prefix));
        const QString password = global.ConnStr.mid(prefix.size());
        // Only digests are compared, so the secret values never appear in the test.
        QCOMPARE(HashPassword(password), QString("80055951D08BA36410ECA825F588D56B4ED81A68"));
        QCOMPARE(HashPassword(global.PicKey), QString("4CB53BF0811FB917D5A0EB9F749ABAF6E12986D0"));
        QCOMPARE(EncipherText(password).size(), 16);
        QCOMPARE(EncipherText(global.PicKey).size(), 16);
    }

    void constructorFillsPathsAndExtensions() {
        TGlobal global;
        const QString exe = QCoreApplication::applicationFilePath();
        QCOMPARE(global.RegKey, DefaultTitle(exe));
        QCOMPARE(global.AppPath, QCoreApplication::applicationDirPath() + "/");
        QCOMPARE(global.Reg->FileName(), dir.filePath(global.RegKey + ".ini"));
        // There are 39 extensions in all, from ".ico" first to ".avi" last.
        QCOMPARE(global.ExtList.size(), 39);
        QCOMPARE(global.ExtList.first(), QString(".ico"));
        QCOMPARE(global.ExtList.last(), QString(".avi"));
        QVERIFY(global.UsePass.isEmpty() && global.MaxW.isEmpty());
        // Matching ignores case and looks only at the last suffix, so "a.b.Targa" is accepted and
        // a dot in a folder name ("/p.jpg/noextension") is not.
        QVERIFY(global.AcceptsExtension("/p/Holiday.JPG"));
        QVERIFY(global.AcceptsExtension("a.b.Targa"));
        QVERIFY(global.AcceptsExtension("/phone/IMG_0001.HEIC"));
        QVERIFY(!global.AcceptsExtension("/p/notes.txt"));
        QVERIFY(!global.AcceptsExtension("/p.jpg/noextension"));
    }

    // A stored text in the preferences replaces the built-in one and is never written back.
    void storedTextsMayComeFromThePreferences() {
        const QString file = dir.filePath("override.ini");
        {
            // The store lives only inside the braces, so it is gone before TGlobal reads the file.
            PreferenceStore store("ignored", file);
            // The preferences hold enciphered text, and TGlobal shows it deciphered.
            store.WriteString("DbPassword", EncipherText("other pw"));
            store.WriteString("PicKeyText", EncipherText("other key"));
        }
        TGlobal global(file);
        QCOMPARE(global.ConnStr, QString("Data Source=%s;Database Password=other pw"));
        QCOMPARE(global.PicKey, QString("other key"));

        const QString untouched = dir.filePath("untouched.ini");
        TGlobal defaults(untouched);
        QVERIFY(!defaults.Reg->Contains("DbPassword"));
        // Building TGlobal on defaults neither adds the key nor creates the file.
        QVERIFY(!QFile::exists(untouched));
    }

    void preferenceValuesAreText() {
        const QString file = dir.filePath("values.ini");
        PreferenceStore store("x", file);
        // A missing key reads as an empty string.
        QCOMPARE(store.ReadString("SortStr"), QString());
        store.WriteString("SortStr", QString::fromUtf8("标题, AddAt"));
        store.WriteString("COL1", "120");
        // A second store on the same file reads the values back, Chinese text included.
        PreferenceStore again("x", file);
        QCOMPARE(again.ReadString("SortStr"), QString::fromUtf8("标题, AddAt"));
        QCOMPARE(again.ReadString("COL1"), QString("120"));
    }

    void unwritablePreferencesAreReported() {
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A file where the folder should be: no write can succeed, whoever runs the test.
        PreferenceStore store("x", dir.filePath("blocker/prefs.ini"));
        // A failed write throws runtime_error rather than passing silently.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.WriteString("ViewStyle", "1"));
    }

private:
    // The member is built with the test object, so it already exists when initTestCase runs.
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestUnitGlobal)
#include "TestUnitGlobal.moc"
