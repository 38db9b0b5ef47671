#pragma once
// Turning source files into encoded picture rows. Preparing a file (read, convert, shrink, thumbnail,
// encipher) is a plain function that any thread may run; the pipeline runs it for a few files at a
// time on its own threads and gives the results back strictly in the order of the list, so the
// caller stores rows in list order while the next files are being prepared. Storing stays with the
// caller: all database work belongs to the main thread.

#include "store/DbConnection.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"

#include <QFuture>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <optional>

// What an import run reads once at its start.
struct ImportOptions {
    SizeLimit limit;
    QString picKey;
};

// The size limit from the settings texts: on only when useWH is "1"; a limit that is not a whole
// number acts as 800 x 600.
SizeLimit ImportSizeLimit(const QString& useWH, const QString& maxW, const QString& maxH);
// The options of the program: the size limit and the picture key of Global.
ImportOptions GlobalImportOptions();

struct PreparedFile {
    QString path;
    PicRow row; // PicName, PicPath, SizeX, ModifyDate, WidthX, HeightX, ColorX
    EncodedPicture picture;
    QString error; // why the file cannot be imported; empty when it can
    bool ok() const { return error.isEmpty(); }
};

// Reads one file and encodes its row. A file that vanished, cannot be opened, is cut short,
// damaged, of a format no reader here knows, or claims more pixels than allowed gives an error.
PreparedFile PrepareFile(const QString& path, const ImportOptions& options);

// Inserts the prepared row under category tid and returns its ID once it is committed. Throws
// DbError.
int InsertPrepared(DbConnection& conn, const PreparedFile& file, int tid);

class ImportPipeline {
public:
    // threads: how many files are prepared at once (at least 1).
    ImportPipeline(const QStringList& files, const ImportOptions& options, int threads);
    // Waits for the files still being prepared.
    ~ImportPipeline();
    ImportPipeline(const ImportPipeline&) = delete;
    ImportPipeline& operator=(const ImportPipeline&) = delete;

    // The next file of the list, prepared; nothing when the list is done. Blocks until it is ready.
    std::optional<PreparedFile> next();

    static int DefaultThreads();

private:
    void fill();

    const QStringList files_;
    const ImportOptions options_;
    QThreadPool pool_;
    // A small window of files in flight keeps memory bounded whatever the list's length.
    std::deque<QFuture<PreparedFile>> inFlight_;
    qsizetype window_;
    qsizetype started_ = 0;
};
