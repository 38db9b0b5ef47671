// import: files into the library by the importer's rules and the library's size limit.

#include "cli/CliLibrary.h"
#include "cli/CliProgress.h"
#include "import/ImportPipeline.h"
#include "store/PicKeyCheck.h"
#include "shell/RawFileNames.h"
#include "shell/UnitGlobal.h"
#include "store/CategoryTable.h"
#include "store/SettingsTable.h"

#include <QDir>
#include <QJsonArray>

namespace {
// Implements import. parseArgs builds ImportArgs from the options and file paths. runImport opens
// the library, checks the category, and checks that the configured picture key reads the pictures
// already stored. It then feeds the files to ImportPipeline along with the library's size limit.
// Prepared files come back from pipeline.next() one at a time, and each is inserted on this
// connection. With --watched, the source file is removed after its row is stored. Each failing
// file is reported and sets exit code 1 without stopping the rest.
struct ImportArgs {
    int category = 1;
    bool watched = false;
    int threads = ImportPipeline::DefaultThreads();
    QStringList files;
};

bool parseArgs(CliContext& ctx, ImportArgs& args) {
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args[i];
        if (a == QLatin1String("--category") && i + 1 < ctx.args.size()) {
            // --category or --threads given last has no value, so it falls to the "--" branch
            // below and is refused.
            if (!ParseId(ctx, ctx.args[++i], args.category)) return false;
        } else if (a == QLatin1String("--threads") && i + 1 < ctx.args.size()) {
            bool number = false;
            args.threads = ctx.args[++i].toInt(&number);
            // Zero, negative or non-numeric thread counts are refused.
            if (!number || args.threads < 1) return false;
        } else if (a == QLatin1String("--watched")) {
            args.watched = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            // Joined as text: QFileInfo would pass the name through Qt's lossy decoding.
            args.files << QDir::cleanPath(QDir::isAbsolutePath(a) ? a : QDir::currentPath() + QLatin1Char('/') + a);
        }
    }
    // --watched always files into category 1, whatever --category said and in whichever order the
    // two were given.
    if (args.watched) args.category = 1;
    // Without any file path, the command is a usage error.
    return !args.files.isEmpty();
}

bool categoryExists(DbConnection& conn, int id) {
    for (const Category& c : ListCategories(conn)) {
        if (c.ID == id) return true;
    }
    return false;
}

ImportOptions libraryOptions(DbConnection& conn) {
    auto setting = [&](const char* key) { return ReadSetting(conn, QLatin1String(key)).value_or(QString()); };
    // A missing setting reads as empty text; the size limit comes from USEWH, MW and MH, and the
    // key is the global picture key.
    return ImportOptions{ImportSizeLimit(setting("USEWH"), setting("MW"), setting("MH")), Global->PicKey};
}

int runImport(CliContext& ctx) {
    ImportArgs args;
    if (!parseArgs(ctx, args)) return CliUsage;
    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    ImportOptions options;
    try {
        if (!categoryExists(conn, args.category)) {
            ctx.err << "no category " << args.category << "\n";
            return CliUsage;
        }
        options = libraryOptions(conn);
        // The key is checked before anything is stored, so a key that does not fit the library
        // adds no pictures.
        if (!PicKeyFitsLibrary(conn, options.picKey)) {
            ctx.err << "the picture key does not decipher the pictures already in the library; nothing was"
                       " imported (is the key text set in another preference file than "
                    << Global->Reg->FileName() << "?)\n";
            return CliUsage;
        }
    } catch (const DbError& e) {
        ctx.err << "cannot read the library: " << e.message << "\n";
        return CliUsage;
    }
    bool allOk = true;
    QJsonArray stored;
    ImportPipeline pipeline(args.files, options, args.threads);
    // Progress counts files, one step for each prepared file taken.
    CliProgress progress(ctx, args.files.size());
    // next() gives prepared files until it returns an empty optional.
    while (std::optional<PreparedFile> file = pipeline.next()) {
        progress.advance();
        // A file the pipeline could not prepare carries its error and is skipped.
        if (!file->ok()) {
            ctx.err << PlainText(file->path) << ": " << file->error << "\n";
            allOk = false;
            continue;
        }
        try {
            const int id = InsertPrepared(conn, *file, args.category);
            // The source goes only once its row is committed.
            if (args.watched && !RemoveFile(file->path)) {
                // The row stays stored when the source cannot be removed; only the message and the
                // exit code show it.
                ctx.err << PlainText(file->path) << ": stored as " << id << " but the file could not be deleted\n";
                allOk = false;
            }
            // JSON names the path through ShownFileName and plain output through PlainText;
            // Qt::endl flushes, so each line appears as its file is stored.
            if (ctx.json)
                stored.append(QJsonObject{{"ID", id}, {"path", ShownFileName(file->path)}});
            else
                ctx.out << id << "\t" << PlainText(file->path) << Qt::endl;
        } catch (const DbError& e) {
            ctx.err << PlainText(file->path) << ": " << e.message << "\n";
            allOk = false;
        }
    }
    // The JSON array lists only the stored files; failures went to err.
    if (ctx.json) PrintJson(ctx, QJsonDocument(stored));
    return allOk ? CliOk : CliItemFailed;
}

CliCommand reg("import", "[--category ID] [--watched] [--threads N] FILE...", runImport);
} // namespace
