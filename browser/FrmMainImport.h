#pragma once
// The main window's import sources: the add command, paste, dropped and given files and the watched
// folder.
// Each ends by starting one importer the same way: wait for running workers, go busy, start the
// importer with EndBusy as its end-of-run handler, and keep it in the window's AddThread.

#include "import/FileSysThread.h"
#include "import/WatchFolder.h"

#include <QObject>
#include <QTimer>

#include <functional>

class TADDFileThread;
class TFrmMain;
struct PreparedFile;

class TFrmMainImport : public QObject {
    Q_OBJECT
public:
    // The window's one instance, made on first use as the window's child.
    static TFrmMainImport& Of(TFrmMain& window);
    explicit TFrmMainImport(TFrmMain& window);
    ~TFrmMainImport() override;

    void BtnAddClick();
    // Imports the clipboard's picture from a temporary BMP file, waits for it, removes the file.
    void BtnPasteClick();
    void WMDropFiles(const QStringList& files);
    // Names given to open wait while a worker runs (the first list walk, an import) and go in
    // together once the window is free.
    void OpenFiles(const QStringList& names);
    // Stops any watcher; with watching on and an existing folder, watches it and scans it. A folder
    // the system will not watch is looked at every few seconds instead.
    void StartWatch();
    // Asks the watcher to stop without waiting for it.
    void StopWatch();
    // Imports the settled pictures of the watched folder. While the window is busy, or while files
    // are still being written, it looks again a little later.
    void ScanWatchDir();
    void StartImport(const QStringList& files, bool userAdd);

    TFileSysNotifyThread* WatchThread() const { return watch_->load(); }

    // The open dialog, replaceable by tests. An empty list: cancelled.
    std::function<QStringList()> OpenPictures;
    // The changes the watcher asks for; tests ask for a set the system refuses.
    quint32 WatchEvents = TFileSysNotifyThread::DefaultFilter;

private:
    QStringList ShowOpenDialog();
    void RecordSaved(bool userAdd, int id, const PreparedFile& file);
    void FileDone();

    TFrmMain& window_;
    WatchOwner watch_;
    TWatchScanner scanner_;
    bool watching_ = false;
    QTimer rescan_;
    QTimer poll_;
    QStringList given_;
    QTimer givenRetry_;
};
