// Password protection of the library file: the open of a library keyed with the password (the key
// stretched four times as long) against one keyed with the database password alone, and the
// rekey of a whole library when protection is switched on (MB/s; a 1 GB library scales from it).

#include "bench/QtBenchmarkMain.h"
#include "shell/UnitGlobal.h"
#include "store/LibraryKey.h"
#include "store/PicTable.h"
#include "store/Schema.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int PictureBytes = 1024 * 1024;

struct KeyLibrary {
    QTemporaryDir dir{QDir::currentPath() + "/bench-XXXXXX"};
    QString path = LibraryFile(dir.path());
    explicit KeyLibrary(int pictures) {
        if (!Global) Global = new TGlobal(dir.filePath("prefs.ini"));
        CreateLibrary(path);
        DbConnection conn;
        OpenLibraryFile(conn, path);
        QByteArray picture(PictureBytes, Qt::Uninitialized);
        QRandomGenerator gen(3);
        PicRow row;
        row.TID = 1;
        for (int i = 0; i < pictures; ++i) {
            gen.fillRange(reinterpret_cast<quint32*>(picture.data()), PictureBytes / 4);
            InsertPicture(conn, row, picture, "s");
        }
    }
};

void openLibrary(benchmark::State& state, bool protectedKey) {
    KeyLibrary lib(1);
    DbKey key = PlainLibraryKey();
    if (protectedKey) {
        key = PasswordLibraryKey(QStringLiteral("123456"));
        DbConnection conn;
        OpenLibraryFile(conn, lib.path);
        conn.rekey(key);
    }
    for (auto _ : state) {
        DbConnection conn;
        OpenLibraryFile(conn, lib.path, key);
    }
}

// One round keys the library with the password, the next back with the database password alone:
// both rewrite every page and journal it once.
void BM_RekeyLibrary(benchmark::State& state) {
    const int pictures = int(state.range(0));
    KeyLibrary lib(pictures);
    DbConnection conn;
    OpenLibraryFile(conn, lib.path);
    bool keyed = false;
    for (auto _ : state) {
        conn.rekey(keyed ? PlainLibraryKey() : PasswordLibraryKey(QStringLiteral("123456")));
        keyed = !keyed;
    }
    state.SetBytesProcessed(state.iterations() * qint64(pictures) * PictureBytes);
}
} // namespace

BENCHMARK_CAPTURE(openLibrary, plain_key, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openLibrary, password_key, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RekeyLibrary)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

MORVANE_QT_BENCHMARK_MAIN()
