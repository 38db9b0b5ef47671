// Dropped names and the pasted picture's temporary file.

#include "import/ImportPipeline.h"
#include "import/ImportSources.h"
#include "tests/import/ImportFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

class TestImportSources : public QObject {
    Q_OBJECT
    LibraryFixture library; // for Global

private slots:
    void droppedFilesFilteredByExtension();
    void pastedPictureFile();
    void openDialogFilters();
};

// Extensions match whatever their letter case (.JPG, .Tif) and the kept names stay in drop order,
// while a .doc, a name with no dot and a file named only jpg are all left out.
void TestImportSources::droppedFilesFilteredByExtension() {
    const QStringList dropped{"/tmp/Photo.JPG", "/tmp/letter.doc", "/tmp/scan.Tif", "/tmp/noextension",
                              "/tmp/jpg"};
    QCOMPARE(DroppedPictureFiles(dropped), (QStringList{"/tmp/Photo.JPG", "/tmp/scan.Tif"}));
}

void TestImportSources::pastedPictureFile() {
    const QImage picture = Ramp(30, 20);
    QString error;
    // The saved file is then imported through PrepareFile with the global options, so its size and
    // colour text are checked as for any other source.
    const QString path = SavePastedPicture(picture, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(path).fileName().startsWith("~SM"));
    QVERIFY(path.endsWith(".bmp"));
    // Masking out 0x0F00 drops Qt's current-user bits, so exactly owner read and write remain:
    // group and others get nothing.
    QCOMPARE(QFile::permissions(path) & ~QFile::Permissions(0x0F00), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const PreparedFile prepared = PrepareFile(path, GlobalImportOptions());
    // The file is removed before the checks below, so a failing QVERIFY, which returns at once,
    // does not leave it in the temporary folder.
    QFile::remove(path);
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    QCOMPARE(QSize(prepared.row.WidthX, prepared.row.HeightX), picture.size());
    QCOMPARE(prepared.row.ColorX, QStringLiteral("16777216(24B)"));

    // A null picture gives an empty path and a non-empty error message instead of a file.
    QVERIFY(SavePastedPicture(QImage(), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

// Qt reads the masks from the last parentheses, separated by blanks; the display text stays whole.
// Qt matches them with letter case, so they spell out both cases of each letter.
void TestImportSources::openDialogFilters() {
    const QStringList& filters = OpenPictureFilters();
    // The filters are checked by position, so adding or moving one shifts every later index used
    // here.
    QCOMPARE(filters.size(), 30);
    QVERIFY(filters[0].startsWith("一般图像文件 (*.tif;*.gif;*.jpg;"));
    QVERIFY(filters[0].endsWith(" *.[mM][pP][gG] *.[wW][mM][vV])"));
    QCOMPARE(filters[1], QStringLiteral("所有文件 (*.*) (*)"));
    QCOMPARE(filters[4], QStringLiteral("JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif) "
                                        "(*.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[jJ][pP][eE] *.[jJ][iI][fF])"));
    QCOMPARE(filters[16], QStringLiteral("JPEG2000 (*.jp2) (*.[jJ][pP]2)"));
    QCOMPARE(filters[29], QStringLiteral("Windows Media Video (*.wmv) (*.[wW][mM][vV])"));

    // The general filter's masks are the text inside its last parentheses, without the closing
    // one; a tail such as "*.[mM][pP][gG] *.[wW][mM][vV])" becomes "*.[mM][pP][gG]
    // *.[wW][mM][vV]".
    const QString general = filters[0].mid(filters[0].lastIndexOf('(') + 1).chopped(1);
    // Each mask is matched case-sensitively, as Qt matches it, so "Photo.Jpg" passes only because
    // the masks spell both cases of each letter.
    const auto shown = [&](const QString& name) {
        for (const QString& mask : general.split(' '))
            if (QRegularExpression::fromWildcard(mask, Qt::CaseSensitive).match(name).hasMatch()) return true;
        return false;
    };
    for (const char* name : {"Photo.Jpg", "photo.jpg", "SCAN.TIF", "x.Jp2"})
        QVERIFY2(shown(name), name);
    // A wildcard must match the whole name, so a trailing .txt hides the file even after .jpg.
    for (const char* name : {"notes.txt", "photo.jpg.txt"})
        QVERIFY2(!shown(name), name);
}

QTEST_GUILESS_MAIN(TestImportSources)
#include "TestImportSources.moc"
