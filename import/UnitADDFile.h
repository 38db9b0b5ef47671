#pragma once
// The importer: stores each file of a list as one picture row, in list order. Files are prepared on
// the pipeline's threads; every database step runs on the thread that created the importer (the
// main thread), handed over one at a time while the importer waits.
//
// User mode: rows go to the given category and each file that cannot be imported is reported
// through FileUnsupported. Watched mode: rows go to category 1, failures are silent, and a source
// file is deleted only after its row is committed.

#include "import/ImportPipeline.h"

#include <QThread>

#include <atomic>
#include <functional>

class TADDFileThread : public QThread {
    Q_OBJECT
public:
    // Connect the signals (and finished, the end-of-run notification) before calling start().
    TADDFileThread(const QStringList& files, bool userAdd, int category, DbConnection& conn,
                   const ImportOptions& options = GlobalImportOptions(),
                   int threads = ImportPipeline::DefaultThreads());
    // Stops after the file in hand (steps not yet handed over are dropped, so nothing waits on a
    // main thread that is busy here) and waits for the thread to end.
    ~TADDFileThread() override;

    const QStringList FileList;
    const bool UserAdd;
    // Set once every name of the list has been gone through.
    std::atomic<bool> Finished{false};

signals:
    // Main thread, after the row is committed (and, in watched mode, its source deleted).
    void RecordSaved(int id, const PreparedFile& file);
    // Main thread, user mode, one per file that cannot be imported; the importer waits for it.
    void FileUnsupported(const QString& path, const QString& why);
    // Main thread, after every file, stored or not.
    void FileDone();

protected:
    void run() override;

private:
    // Runs the step on the creator's thread and waits for it; an exception it throws is thrown
    // again here. False when the importer was stopped before the step began.
    bool handOver(const std::function<void()>& step);
    void SaveRecord(const PreparedFile& file);

    const int category_;
    DbConnection& conn_;
    const ImportOptions options_;
    const int threads_;
};
