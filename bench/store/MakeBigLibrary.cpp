// Makes a large library for the benchmarks and for trying the program by hand: a few hundred small
// pictures go in through the importer, then rows are copied inside the database until the top
// category holds COUNT pictures. Everything goes through the program's own store layer, so the
// file is keyed exactly as the program keys it.
//
//   make-big-library DIR [COUNT] [SEEDS] [CATEGORIES]      (defaults 100000, 400 and 1)
//
// With CATEGORIES above 1, the copies are spread evenly over that many categories under the top
// one (the seeds stay in the top category).
// DIR must not hold a library yet. Run the program on it with XDG_CONFIG_HOME pointing at a folder
// whose Morvane.ini names nothing, or copy DIR/Pic.mdb beside the executable.

#include "codecs/JpegCodec.h"
#include "import/ImportPipeline.h"
#include "shell/UnitGlobal.h"
#include "store/CategoryTable.h"
#include "store/DbQuery.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <cstdio>

namespace {

// Each seed a different little scene, so thumbnails and pictures are not all the same bytes.
QImage seedPicture(int n) {
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 90, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 6; ++k) {
        p.setBrush(QColor::fromHsv((n * 53 + k * 61) % 360, 200, 200));
        p.setPen(Qt::NoPen);
        const int x = (n * 17 + k * 41) % 200, y = (n * 29 + k * 23) % 140;
        p.drawEllipse(QRect(x, y, 20 + (k * n) % 60, 20 + (k + n) % 50));
    }
    return image;
}

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return fail(QStringLiteral("usage: make-big-library DIR [COUNT] [SEEDS]"));
    const QDir dir(args[0]);
    const int count = args.value(1, QStringLiteral("100000")).toInt();
    const int seeds = qMin(count, args.value(2, QStringLiteral("400")).toInt());
    const int categories = args.value(3, QStringLiteral("1")).toInt();
    if (count < 1 || seeds < 1 || categories < 1)
        return fail(QStringLiteral("COUNT, SEEDS and CATEGORIES are whole numbers above 0"));
    if (!QDir().mkpath(dir.path())) return fail(QStringLiteral("cannot make %1").arg(dir.path()));
    QElapsedTimer clock;
    clock.start();

    Global = new TGlobal(dir.filePath(QStringLiteral("prefs.ini")));
    try {
        CreateLibrary(LibraryFile(dir.path()));
        DbConnection conn;
        OpenLibraryFile(conn, LibraryFile(dir.path()));
        // A scratch library: a crash while making it loses nothing worth keeping.
        conn.exec(QStringLiteral("PRAGMA synchronous = OFF"));

        QDir seedDir(dir.filePath(QStringLiteral("seed")));
        seedDir.mkpath(QStringLiteral("."));
        QStringList files;
        for (int n = 0; n < seeds; ++n) {
            const QString path =
                seedDir.filePath(QStringLiteral("seed-%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(EncodeJpeg(seedPicture(n), 85).data) < 0)
                return fail(QStringLiteral("cannot write %1").arg(path));
            files << path;
        }
        ImportPipeline pipeline(files, GlobalImportOptions(), ImportPipeline::DefaultThreads());
        while (std::optional<PreparedFile> file = pipeline.next()) {
            if (!file->ok()) return fail(file->path + QStringLiteral(": ") + file->error);
            InsertPrepared(conn, *file, 1);
        }
        seedDir.removeRecursively();

        // The categories the copies go to: the top one, or `categories` new ones in a row of IDs.
        int firstCategory = 1;
        for (int c = 0; c < categories && categories > 1; ++c) {
            const int id = AddCategory(conn, 1, QStringLiteral("分类 %1").arg(c + 1, 4, 10, QLatin1Char('0')));
            if (c == 0) firstCategory = id;
        }
        // Doubling rounds; round k appends ".k" to the copied titles, so titles stay varied.
        int rows = seeds;
        for (int round = 1; rows < count; ++round) {
            const int copies = qMin(rows, count - rows);
            DbTransaction tx(conn);
            conn.exec(
                QStringLiteral("INSERT INTO Pic (TID, PicName, PicPath, AddAt, ModifyDate, Memo1, Memo2,"
                               " Memo3, Memo4, Memo5, SizeX, WidthX, HeightX, ColorX, LinkID, SmallPic,"
                               " PicData) SELECT ? + (? + ID) % ?, PicName || '.' || ?, PicPath, AddAt,"
                               " ModifyDate, Memo1, Memo2, Memo3, Memo4, Memo5, SizeX, WidthX, HeightX,"
                               " ColorX, LinkID, SmallPic, PicData FROM Pic ORDER BY ID LIMIT ?"),
                {firstCategory, rows, categories, round, copies});
            tx.commit();
            rows += copies;
            std::fprintf(stderr, "%d rows after %.1f s\n", rows, clock.elapsed() / 1000.0);
        }
    } catch (const DbError& e) {
        return fail(e.message);
    }
    std::printf("%s: %d pictures in %.1f s\n", qPrintable(LibraryFile(dir.path())), count,
                clock.elapsed() / 1000.0);
    delete Global;
    return 0;
}
