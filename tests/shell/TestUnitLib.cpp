/*
 * Qt Test cases for the shell's helper functions: rectangle fitting, file titles, kilobyte text,
 * file size and date, checking values by kind, preference reads and writes, temporary names,
 * program versions and IIF. Most checks come in pairs: a _data slot adds named rows, and a slot of
 * the same name fetches one row and compares the helper's result. initTestCase sets the default
 * locale to C, so the decimal expectations use a point, and the one test that switches to German
 * sets C back. All files go in one temporary folder owned by the test object, and each preference
 * row installs its own TGlobal as Global and clears it before returning.
 */
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"
#include "shell/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

// Registers TRect with Qt's metatype system so it can be a column type in fitRect_data and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(TRect)

class TestUnitLib : public QObject {
    Q_OBJECT
private slots:
    // Sets the C locale before any row data is built, because isValidValue_data formats its date
    // with the default locale and the kilobyte and number rows expect a decimal point.
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(dir.isValid());
    }

    void fitRect_data() {
        QTest::addColumn<int>("boxW");
        QTest::addColumn<int>("boxH");
        QTest::addColumn<int>("picW");
        QTest::addColumn<int>("picH");
        QTest::addColumn<int>("mode");
        QTest::addColumn<TRect>("expected");
        // The picture fits, so it stays unscaled and centred: left = (100 - 40) / 2 = 30 and top =
        // (100 - 20) / 2 = 40, which gives 30,40 to 70,60.
        QTest::newRow("fits, centred") << 100 << 100 << 40 << 20 << 0 << TRect{30, 40, 70, 60};
        QTest::newRow("fits, top-left") << 100 << 100 << 40 << 20 << 1 << TRect{0, 0, 40, 20};
        // Mode 2 enlarges the picture to the box width and keeps its 2:1 shape, so 40x20 becomes
        // 100x50, and it stays in the top-left corner.
        QTest::newRow("fits, scaled up") << 100 << 100 << 40 << 20 << 2 << TRect{0, 0, 100, 50};
        // A 400x300 picture shrinks to 100x75; centring gives top = (100 - 75) / 2 = 12.5, which
        // is expected as 12, with bottom 12 + 75 = 87.
        QTest::newRow("wide, scaled down, truncated")
            << 100 << 100 << 400 << 300 << 0 << TRect{0, 12, 100, 87};
        // Mode 1 leaves a fitting picture in the corner, but this too-big one shrinks to 75x100
        // and is centred across the box, with left 12 and right 87.
        QTest::newRow("tall, too big for mode 1") << 100 << 100 << 300 << 400 << 1 << TRect{12, 0, 87, 100};
        // Equal width and height take the same path as a wide picture: 300x300 scales to the whole
        // 90x90 box.
        QTest::newRow("square counts as wide") << 90 << 90 << 300 << 300 << 2 << TRect{0, 0, 90, 90};
        // A mode outside 0 to 2 still enlarges and centres: 20x20 in a 100x50 box becomes 50x50,
        // with left = (100 - 50) / 2 = 25.
        QTest::newRow("other mode scales and centres") << 100 << 50 << 20 << 20 << 7 << TRect{25, 0, 75, 50};
        // A 0x0 picture needs no scaling, so it collapses to the centre point 50,50 and is not an
        // error, unlike the zero sizes below that would need scaling.
        QTest::newRow("zero picture fits unscaled") << 100 << 100 << 0 << 0 << 0 << TRect{50, 50, 50, 50};
    }

    void fitRect() {
        QFETCH(int, boxW);
        QFETCH(int, boxH);
        QFETCH(int, picW);
        QFETCH(int, picH);
        QFETCH(int, mode);
        QFETCH(TRect, expected);
        const TRect r = FitRect(boxW, boxH, picW, picH, mode);
        QCOMPARE(r, expected);
        // Also checks that width() agrees with Right minus Left for each expected rectangle.
        QCOMPARE(r.width(), expected.Right - expected.Left);
    }

    void fitRectRefusesToScaleAZeroSize() {
        // A zero size throws once scaling is involved: mode 2 scales up, 200x0 is wider than the
        // box, and a box of height 0 cannot hold a picture 20 high.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FitRect(100, 100, 0, 20, 2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FitRect(100, 100, 200, 0, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FitRect(100, 0, 200, 20, 0));
    }

    void fileTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The title is the file name without its folder and without its last extension, and either
        // a backslash or a slash counts as the separator.
        QTest::newRow("windows path") << "C:\\Photos\\cat.jpg"
                                      << "cat";
        QTest::newRow("two dots") << "C:\\Photos\\a.b.png"
                                  << "a.b";
        // A leading dot does not start an extension, so ".jpg" is its own title.
        QTest::newRow("only an extension") << "C:\\Photos\\.jpg"
                                           << ".jpg";
        // A path that ends in a separator has no file name, so the title is empty.
        QTest::newRow("folder") << "C:\\Photos\\"
                                << "";
        QTest::newRow("unix path") << "/home/u/pics/dog.tiff"
                                   << "dog";
        // A dot in a folder name is not taken as the extension of a file that has none.
        QTest::newRow("dot in a folder") << "/home/u.v/readme"
                                         << "readme";
        // A drive prefix is removed even when no separator follows it.
        QTest::newRow("drive only") << "D:x.gif"
                                    << "x";
    }

    void fileTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(FileTitle(path), title);
    }

    void kiloText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes are shown in kilobytes of 1024 bytes with one decimal: 102400 / 1024 = 100,
        // printed with no fraction.
        QTest::newRow("whole") << qint64(102400) << "100";
        QTest::newRow("half") << qint64(1536) << "1.5";
        // 512 / 1024 = 0.5 is printed without a leading zero.
        QTest::newRow("below one") << qint64(512) << ".5";
        // 1000 / 1024 = 0.977 rounds to 1.0, and the zero decimal is dropped.
        QTest::newRow("digit rounds to zero") << qint64(1000) << "1";
        // 256 / 1024 = 0.25 lies exactly halfway and rounds up to .3.
        QTest::newRow("tie rounds away from zero") << qint64(256) << ".3";
        // 1075 / 1024 = 1.0498 stays below the halfway point and rounds down to 1.
        QTest::newRow("below the tie rounds down") << qint64(1075) << "1";
        // Zero, and any size that rounds to 0.0, such as 50 / 1024 = 0.049, gives empty text
        // rather than 0.
        QTest::newRow("empty") << qint64(0) << "";
        QTest::newRow("tiny") << qint64(50) << "";
    }

    void kiloText() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(KiloText(bytes), text);
    }

    void kiloTextUsesTheLocaleSeparator() {
        // The decimal separator follows the default locale; the C locale is set again afterwards
        // so later slots keep the point.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(KiloText(1536), QString("1,5"));
        QLocale::setDefault(QLocale::c());
    }

    void fileSizeAndDate() {
        const QString path = dir.filePath("pic.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
        file.close();
        // Gives the file an odd second plus milliseconds, so the rounding of the time that is read
        // back becomes visible.
        const QDateTime odd(QDate(2021, 3, 4), QTime(5, 6, 7, 800));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(odd, QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner)); // read-only pictures count

        QString size;
        QDateTime modified;
        QVERIFY(GetFileSizeAndDate(path, size, modified));
        QCOMPARE(size, QString("1.5"));
        // The time comes back without milliseconds and rounded down to an even second:
        // 05:06:07.800 reads as 05:06:06.
        QCOMPARE(modified, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 6)));
        // Gives the owner write access again once the read-only case has been checked.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void fileSizeAndDateRejectsWhatIsNoFile() {
        QString size = "unchanged";
        QDateTime modified;
        // A folder and a missing path both fail, and the output parameters keep the values they
        // held before.
        QVERIFY(!GetFileSizeAndDate(dir.path(), size, modified));
        QVERIFY(!GetFileSizeAndDate(dir.filePath("absent.jpg"), size, modified));
        QCOMPARE(size, QString("unchanged"));
        QVERIFY(!modified.isValid());
    }

    void isValidValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("valid");
        // Adds a blank row and an empty row for each kind from 1 to 4; addRow puts the kind into
        // the row name so the names stay unique.
        for (int kind = 1; kind <= 4; ++kind) {
            QTest::addRow("blank %d", kind) << " \t " << kind << false;
            QTest::addRow("empty %d", kind) << "" << kind << false;
        }
        QTest::newRow("whole") << "-42" << 1 << true;
        // Kind 1 accepts whole numbers up to 2147483647, the largest 32-bit int, and rejects the
        // next number up.
        QTest::newRow("whole, 32-bit limit") << "2147483647" << 1 << true;
        QTest::newRow("whole, too big") << "2147483648" << 1 << false;
        QTest::newRow("whole, letters") << "12a" << 1 << false;
        QTest::newRow("whole, fraction") << "1.5" << 1 << false;
        // The valid date is written in the default locale's short format, which initTestCase has
        // set to C before this data is built.
        QTest::newRow("date") << QLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat) << 2 << true;
        QTest::newRow("date, nonsense") << "31 Foo" << 2 << false;
        QTest::newRow("number") << "3.25" << 3 << true;
        QTest::newRow("number, letters") << "3.2x" << 3 << false;
        QTest::newRow("time") << "13:45" << 4 << true;
        QTest::newRow("time, out of range") << "25:00" << 4 << false;
        // A kind outside 1 to 4 is rejected even for text that kind 1 would accept.
        QTest::newRow("unknown kind") << "1" << 5 << false;
    }

    void isValidValue() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, valid);
        QCOMPARE(IsValidValue(text, kind), valid);
    }

    void readRegInt_data() {
        QTest::addColumn<QString>("stored"); // a null text leaves the value absent
        QTest::addColumn<int>("value");
        QTest::newRow("number") << "250" << 250;
        // Any text that is not an integer reads back as -1, the same value as a stored -1 or an
        // absent key.
        QTest::newRow("letters") << "wide" << -1;
        QTest::newRow("absent") << QString() << -1;
        QTest::newRow("minus one") << "-1" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void readRegInt() {
        QFETCH(QString, stored);
        QFETCH(int, value);
        // Each row gets its own TGlobal on prefs.ini, installed as Global for the Reg helpers and
        // cleared again afterwards; the file is then removed so no value carries over to the next
        // row.
        TGlobal global(dir.filePath("prefs.ini"));
        Global = &global;
        if (!stored.isNull()) WriteRegStr(stored, "PanelLEFT");
        QCOMPARE(ReadRegInt("PanelLEFT"), value);
        // An absent key reads back as empty text.
        QCOMPARE(ReadRegStr("PanelLEFT"), stored.isNull() ? QString("") : stored);
        Global = nullptr;
        QFile::remove(dir.filePath("prefs.ini"));
    }

    void tempFileNameIsFree() {
        const QString name = GetTempFile();
        const QFileInfo info(name);
        QVERIFY(!info.exists());
        // The name points into the system temporary folder, and no file of that name exists yet.
        QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        // Expects ~SM, then one to four uppercase hex digits, then .TMP; the name is printed if it
        // does not match.
        QVERIFY2(QRegularExpression("^~SM[0-9A-F]{1,4}\\.TMP$").match(info.fileName()).hasMatch(),
                 qPrintable(info.fileName()));
    }

    void fileVersionOnlyForOwnPrograms() {
        int major = -5, minor = -5, release = -5, build = -5;
        // Neither a missing file nor a system program yields a version, and after the failure the
        // outputs still hold -5.
        QVERIFY(!GetFileVersion(dir.filePath("other.exe"), major, minor, release, build));
        QVERIFY(!GetFileVersion("/bin/sh", major, minor, release, build));
        QCOMPARE(major, -5);
        // The test program itself succeeds, and its major and build numbers match ProgramVersion.
        QVERIFY(GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build));
        QCOMPARE(major, ProgramVersion.major);
        QCOMPARE(build, ProgramVersion.build);
    }

    void iif() {
        QCOMPARE(IIF(true, 1, 2), 1);
        // The explicit QString argument makes both literals convert, so the result is compared as
        // a QString.
        QCOMPARE(IIF<QString>(false, "a", "b"), QString("b"));
    }

private:
    // One temporary folder shared by all slots and removed together with the test object;
    // initTestCase fails if the folder could not be made.
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestUnitLib)
#include "TestUnitLib.moc"
