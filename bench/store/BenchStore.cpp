// The picture store: a multi-megabyte row in an encrypted library against the same without a key
// (stored and read back, deleted, read from the file), the journal modes for such rows, and the
// per-row thumbnail path of the list.

#include "shell/UnitGlobal.h"
#include "store/DbQuery.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {
constexpr int PictureBytes = 3 * 1024 * 1024;

QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A library under a password; an empty password gives a plain, unencrypted file.
QString makeLibrary(const QTemporaryDir& dir, const QString& password) {
    const QString path = dir.filePath(password.isEmpty() ? "plain.mdb" : "Pic.mdb");
    CreateLibraryWith("Data Source=" + path + ";Database Password=" + password);
    return "Data Source=" + path + ";Database Password=" + password;
}

// The 3 MB picture row in a library of its own, under a password or without a key.
struct RowLibrary {
    QTemporaryDir dir{QDir::currentPath() + "/bench-XXXXXX"};
    DbConnection conn;
    const QByteArray picture = noise(PictureBytes);
    const QByteArray thumb = noise(4000);
    PicRow row;

    RowLibrary(benchmark::State& state, const QString& password) {
        const QString connStr = makeLibrary(dir, password);
        QFile file(DbConnectionString::parse(connStr).path);
        file.open(QIODevice::ReadOnly);
        const bool plain = file.read(15) == "SQLite format 3";
        if (plain != password.isEmpty()) state.SkipWithError("the file is not encrypted as asked");
        conn.open(connStr);
        row.TID = 1;
        row.PicName = "bench";
    }
    int store() { return InsertPicture(conn, row, picture, thumb); }
    void readBack(benchmark::State& state, int id) {
        const std::optional<QByteArray> back = ReadPicData(conn, *ReadPicRow(conn, id));
        if (!back || back->size() != picture.size()) state.SkipWithError("row did not read back");
    }
};

// Stored and read back; the delete that keeps the file small is not timed.
void storeAndReadBack(benchmark::State& state, const QString& password) {
    RowLibrary lib(state, password);
    for (auto _ : state) {
        const int id = lib.store();
        lib.readBack(state, id);
        state.PauseTiming();
        DeletePicture(lib.conn, id);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * PictureBytes);
}

// The delete alone. The engine is built to overwrite freed pages, so every page of the picture is
// journaled and written again.
void deleteRow(benchmark::State& state, const QString& password) {
    RowLibrary lib(state, password);
    for (auto _ : state) {
        state.PauseTiming();
        const int id = lib.store();
        state.ResumeTiming();
        DeletePicture(lib.conn, id);
    }
}

// A picture that is not in the page cache, as when the viewer opens an older one: read from the
// file and, under a password, deciphered page by page.
void readFromFile(benchmark::State& state, const QString& password) {
    RowLibrary lib(state, password);
    const int id = lib.store();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_db_release_memory(lib.conn.handle());
        state.ResumeTiming();
        lib.readBack(state, id);
    }
    state.SetBytesProcessed(state.iterations() * PictureBytes);
}

void BM_RowEncrypted(benchmark::State& state) {
    storeAndReadBack(state, "bench-password");
}
void BM_RowWithoutKey(benchmark::State& state) {
    storeAndReadBack(state, "");
}
void BM_RowDeleteEncrypted(benchmark::State& state) {
    deleteRow(state, "bench-password");
}
void BM_RowDeleteWithoutKey(benchmark::State& state) {
    deleteRow(state, "");
}
void BM_RowReadFromFileEncrypted(benchmark::State& state) {
    readFromFile(state, "bench-password");
}
void BM_RowReadFromFileWithoutKey(benchmark::State& state) {
    readFromFile(state, "");
}
BENCHMARK(BM_RowEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowWithoutKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowDeleteEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowDeleteWithoutKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowReadFromFileEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowReadFromFileWithoutKey)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inserting rows of 3 MB, one transaction each, under the journal modes that keep a committed
// row through a crash. Arguments: mode 0 DELETE, 1 TRUNCATE, 2 WAL; sync 2 FULL, 1 NORMAL.
void BM_InsertJournal(benchmark::State& state) {
    static const char* const modes[] = {"DELETE", "TRUNCATE", "WAL"};
    static const char* const syncs[] = {"OFF", "NORMAL", "FULL"};
    QTemporaryDir dir(QDir::currentPath() + "/bench-XXXXXX");
    DbConnection conn;
    conn.open(makeLibrary(dir, "bench-password"));
    conn.exec(QStringLiteral("PRAGMA journal_mode = %1").arg(modes[state.range(0)]));
    conn.exec(QStringLiteral("PRAGMA synchronous = %1").arg(syncs[state.range(1)]));
    const QByteArray picture = noise(PictureBytes);
    PicRow row;
    row.TID = 1;
    for (auto _ : state)
        InsertPicture(conn, row, picture, "S");
    state.SetLabel(std::string(modes[state.range(0)]) + "/" + syncs[state.range(1)]);
    state.SetBytesProcessed(state.iterations() * PictureBytes);
}
BENCHMARK(BM_InsertJournal)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A library of rows with 1 MB pictures and real thumbnails, made once.
struct ThumbLibrary {
    QTemporaryDir dir{QDir::currentPath() + "/bench-XXXXXX"};
    DbConnection conn;
    std::vector<int> ids;
    QByteArray smallPic;
    ThumbLibrary() {
        conn.open(makeLibrary(dir, "bench-password"));
        // Detail everywhere, as in a photograph, so that the thumbnail is not a trivial JPEG.
        QImage image(800, 600, QImage::Format_RGB32);
        QRandomGenerator gen(3);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, int(gen.bounded(256))));
        const EncodedPicture encoded = EncodePicture(image, SizeLimit{}, Global->PicKey);
        smallPic = encoded.smallPic;
        const QByteArray picture = noise(1024 * 1024);
        PicRow row;
        row.TID = 1;
        for (int i = 0; i < 64; ++i)
            ids.push_back(InsertPicture(conn, row, picture, smallPic));
    }
};
ThumbLibrary& thumbLibrary() {
    static ThumbLibrary lib;
    return lib;
}

void BM_ThumbnailQueryAndDecode(benchmark::State& state) {
    ThumbLibrary& lib = thumbLibrary();
    size_t i = 0;
    for (auto _ : state) {
        const std::optional<PicThumb> thumb = ReadThumbnail(lib.conn, lib.ids[i++ % lib.ids.size()], 0);
        benchmark::DoNotOptimize(DecodeStoredThumbnail(thumb->SmallPic, Global->PicKey));
    }
}
void BM_ThumbnailDecodeOnly(benchmark::State& state) {
    ThumbLibrary& lib = thumbLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeStoredThumbnail(lib.smallPic, Global->PicKey));
}
void BM_ThumbnailQueryOnly(benchmark::State& state) {
    ThumbLibrary& lib = thumbLibrary();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadThumbnail(lib.conn, lib.ids[i++ % lib.ids.size()], 0));
}
BENCHMARK(BM_ThumbnailQueryAndDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThumbnailDecodeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThumbnailQueryOnly)->Unit(benchmark::kMicrosecond);

// The list query over the same rows: it must not touch the pictures.
void BM_ListQuery64Rows(benchmark::State& state) {
    ThumbLibrary& lib = thumbLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListPictures(lib.conn, 1, "SizeX"));
}
BENCHMARK(BM_ListQuery64Rows)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Global = new TGlobal(QDir::currentPath() + "/bench-prefs.ini");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Global;
    return 0;
}
