// Dropped names and the pasted picture's temporary file.

#include "import/ImportPipeline.h"
#include "import/ImportSources.h"
#include "tests/import/ImportFixture.h"

#include <QDir>
#include <QtTest>

class TestImportSources : public QObject {
    Q_OBJECT
    LibraryFixture library; // for Global

private slots:
    void droppedFilesFilteredByExtension();
    void pastedPictureFile();
};

void TestImportSources::droppedFilesFilteredByExtension() {
    const QList<QUrl> dropped{QUrl::fromLocalFile("/tmp/Photo.JPG"), QUrl::fromLocalFile("/tmp/letter.doc"),
                              QUrl::fromLocalFile("/tmp/scan.Tif"), QUrl("https://example.com/remote.jpg"),
                              QUrl::fromLocalFile("/tmp/noextension")};
    QCOMPARE(DroppedPictureFiles(dropped), (QStringList{"/tmp/Photo.JPG", "/tmp/scan.Tif"}));
}

void TestImportSources::pastedPictureFile() {
    const QImage picture = Ramp(30, 20);
    QString error;
    const QString path = SavePastedPicture(picture, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(path).fileName().startsWith("~SM"));
    QVERIFY(path.endsWith(".bmp"));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const PreparedFile prepared = PrepareFile(path, GlobalImportOptions());
    QFile::remove(path);
    QVERIFY2(prepared.ok(), qPrintable(prepared.error));
    QCOMPARE(QSize(prepared.row.WidthX, prepared.row.HeightX), picture.size());
    QCOMPARE(prepared.row.ColorX, QStringLiteral("16777216(24B)"));

    QVERIFY(SavePastedPicture(QImage(), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestImportSources)
#include "TestImportSources.moc"
