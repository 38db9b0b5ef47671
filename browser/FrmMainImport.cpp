#include "browser/FrmMainImport.h"

#include "browser/UnitFrmMain.h"
#include "import/ImportSources.h"
#include "import/UnitADDFile.h"
#include "shell/ShowMsg.h"
#include "shell/UnitGlobal.h"
#include "store/PicKeyCheck.h"
#include "store/UnitDM.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace {
constexpr int BusyRetryMs = 250;
constexpr int PollMs = 3000;
} // namespace

TFrmMainImport& TFrmMainImport::Of(TFrmMain& window) {
    if (auto* existing = window.findChild<TFrmMainImport*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new TFrmMainImport(window);
}

TFrmMainImport::TFrmMainImport(TFrmMain& window)
    : QObject(&window), window_(window),
      watch_(std::make_shared<std::atomic<TFileSysNotifyThread*>>(nullptr)) {
    rescan_.setSingleShot(true);
    // The later looks run whether or not a watcher is running: one that failed ends at once.
    connect(&rescan_, &QTimer::timeout, this, [this] {
        if (watching_) ScanWatchDir();
    });
    givenRetry_.setSingleShot(true);
    connect(&givenRetry_, &QTimer::timeout, this, [this] { OpenFiles({}); });
    poll_.setInterval(PollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (watching_ && !rescan_.isActive()) ScanWatchDir();
    });
}

TFrmMainImport::~TFrmMainImport() {
    StopWatch();
}

QStringList TFrmMainImport::ShowOpenDialog() {
    QFileDialog dialog(&window_);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(OpenPictureFilters());
    dialog.selectNameFilter(OpenPictureFilters().first());
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

void TFrmMainImport::BtnAddClick() {
    if (window_.Busy()) return;
    const QStringList files = OpenPictures ? OpenPictures() : ShowOpenDialog();
    if (!files.isEmpty()) StartImport(files, true);
}

void TFrmMainImport::BtnPasteClick() {
    if (window_.Busy()) return;
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    const QImage picture = clip && clip->hasImage() ? qvariant_cast<QImage>(clip->imageData()) : QImage();
    if (picture.isNull()) {
        ShowMsg(QStringLiteral("剪切板没有图片"));
        return;
    }
    QString error;
    const QString path = SavePastedPicture(picture, &error);
    if (path.isEmpty()) {
        ShowMsg(error);
        return;
    }
    StartImport({path}, true);
    // Busy now: this waits for the import, carrying out its steps, before the file goes.
    window_.WaitForWorkers();
    QFile::remove(path);
}

void TFrmMainImport::WMDropFiles(const QStringList& files) {
    StartImport(DroppedPictureFiles(files), true);
}

void TFrmMainImport::OpenFiles(const QStringList& names) {
    given_ += names;
    if (given_.isEmpty()) return;
    // Waiting here would nest an event loop inside the socket's handler; looking again does not.
    if (window_.Busy()) {
        givenRetry_.start(BusyRetryMs);
        return;
    }
    const QStringList files = GivenPictureFiles(std::exchange(given_, {}));
    if (!files.isEmpty()) StartImport(files, true);
}

void TFrmMainImport::StartImport(const QStringList& files, bool userAdd) {
    // One library, one key: pictures stored under a key that does not fit the ones already there
    // could not be read back by either. Watched files simply stay in their folder.
    if (!PicKeyFitsLibrary(DM->Conn, Global->PicKey)) {
        if (userAdd) ShowMsg(QStringLiteral("图片密钥与图库中已有的图片不符，不能导入"));
        return;
    }
    window_.WaitForWorkers();
    window_.BeginBusy();
    // The previous importer has ended; releasing it also drops its EndBusy if still queued, which
    // would otherwise end the busy state of this new import.
    delete window_.AddThread;
    auto* importer = new TADDFileThread(files, userAdd, window_.CurrentCategoryID(), DM->Conn);
    window_.AddThread = importer;
    TFrmMain* window = &window_;
    connect(importer, &QThread::finished, importer, [window] { window->EndBusy(); });
    connect(importer, &TADDFileThread::RecordSaved, this,
            [this, userAdd](int id, const PreparedFile& file) { RecordSaved(userAdd, id, file); });
    connect(importer, &TADDFileThread::FileUnsupported, this,
            [] { ShowMsg(QStringLiteral("不支持的文件")); });
    if (userAdd) connect(importer, &TADDFileThread::FileDone, this, &TFrmMainImport::FileDone);
    importer->start();
}

void TFrmMainImport::RecordSaved(bool userAdd, int id, const PreparedFile& file) {
    // The top category's list shows every picture, so a watched import appears there too.
    if (!userAdd && window_.CurrentCategoryID() != 1) return;
    if (const std::optional<PicRow> row = ReadPicRow(DM->Conn, id))
        window_.AppendPicture(*row, file.picture.thumbnail);
}

void TFrmMainImport::FileDone() {
    if (window_.List().Count() > 0 && window_.SelectedIDs().isEmpty()) window_.SelectItem(0);
    window_.List1Click();
}

void TFrmMainImport::StartWatch() {
    StopWatch();
    const QString dir = Global->WatchDir;
    if (Global->UserWatch != QLatin1String("1") || dir.isEmpty() || !QFileInfo(dir).isDir()) return;
    watching_ = true;
    // Watching starts before the scan, so a picture arriving in between is not missed.
    auto* watcher = new TFileSysNotifyThread(dir, watch_, WatchEvents);
    if (watcher->Watching()) {
        connect(watcher, &TFileSysNotifyThread::FolderChanged, this, [this, watcher] {
            // A change reported before the stop request is not served any more.
            if (WatchThread() == watcher && !watcher->isInterruptionRequested()) window_.FolderChanged();
        });
    } else {
        poll_.start();
    }
    ScanWatchDir();
}

void TFrmMainImport::StopWatch() {
    watching_ = false;
    rescan_.stop();
    poll_.stop();
    if (TFileSysNotifyThread* watcher = WatchThread()) watcher->requestInterruption();
}

void TFrmMainImport::ScanWatchDir() {
    // A running worker is not waited for here: this may run from a queued change, and waiting in a
    // nested loop would let the next change nest another wait on the same worker.
    if (window_.Busy()) {
        rescan_.start(BusyRetryMs);
        return;
    }
    const TWatchScanner::Result found = scanner_.Look(Global->WatchDir);
    if (found.unsettled) rescan_.start(int(scanner_.settle().count()) + 50);
    if (!found.ready.isEmpty()) StartImport(found.ready, false);
}
