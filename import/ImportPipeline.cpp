#include "import/ImportPipeline.h"

#include "codecs/ExifOrientation.h"
#include "codecs/JpegCodec.h"
#include "codecs/PictureFormat.h"
#include "codecs/PictureReader.h"
#include "shell/RawFileNames.h"
#include "shell/UnitGlobal.h"
#include "shell/UnitLib.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>

namespace {

int WholeNumberOr(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

std::optional<QByteArray> ReadSourceBytes(const QString& path, QString& error) {
    QFile file;
    const int fd = OpenForReading(path);
    if (fd < 0) {
        error = QStringLiteral("cannot open: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (file.size() > PictureMaxFileBytes) {
        error = QStringLiteral("the file is too large to read");
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read: %1").arg(file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// A JPEG source goes straight to the encoder, which decodes it once and carries its colour model
// over; the general reader would decode it a second time. A photo taken turned is the exception:
// the general reader turns its pixels upright first.
// The file's bytes are let go as soon as the picture is decoded, so that only the picture is held
// while it is encoded.
void EncodeSource(PreparedFile& file, QByteArray bytes, const ImportOptions& options) {
    const QString suffix = QFileInfo(file.path).suffix();
    const bool icon = suffix.compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0;
    if (!icon && DetectPictureFormat(bytes, suffix) == PictureFormat::Jpeg && JpegExifOrientation(bytes) == 1) {
        const JpegHeader header = ReadJpegHeader(bytes);
        if (!header.ok()) {
            file.error = header.error;
            return;
        }
        file.row.ColorX = ColorXText(header.info.components, 8);
        file.picture = EncodeJpegSource(bytes, options.limit, options.picKey);
    } else {
        SourcePicture source = ReadPictureBytes(bytes, suffix);
        bytes = QByteArray();
        source.jpegBytes = QByteArray();
        if (!source.ok()) {
            file.error = source.error;
            return;
        }
        file.row.ColorX = ColorXText(source.samplesPerPixel, source.bitsPerSample);
        file.picture = EncodePicture(std::move(source.image), options.limit, options.picKey, source.metadata);
    }
    file.error = file.picture.error;
}

} // namespace

SizeLimit ImportSizeLimit(const QString& useWH, const QString& maxW, const QString& maxH) {
    SizeLimit limit;
    limit.enabled = useWH == QLatin1String("1");
    limit.LimitW = WholeNumberOr(maxW, 800);
    limit.LimitH = WholeNumberOr(maxH, 600);
    // A limit of no pixels could not be drawn into; such a setting acts as no number at all.
    if (limit.LimitW <= 0) limit.LimitW = 800;
    if (limit.LimitH <= 0) limit.LimitH = 600;
    return limit;
}

ImportOptions GlobalImportOptions() {
    return ImportOptions{ImportSizeLimit(Global->UseWH, Global->MaxW, Global->MaxH), Global->PicKey};
}

PreparedFile PrepareFile(const QString& path, const ImportOptions& options) {
    PreparedFile file;
    file.path = path;
    if (!GetFileSizeAndDate(path, file.row.SizeX, file.row.ModifyDate)) {
        file.error = QStringLiteral("no such file, or it cannot be opened");
        return file;
    }
    // A name that is not UTF-8 is read by its bytes; the row shows what text can show of it.
    file.row.PicName = FileTitle(ShownFileName(path));
    file.row.PicPath = ShownFileName(path);
    if (std::optional<QByteArray> bytes = ReadSourceBytes(path, file.error))
        EncodeSource(file, std::move(*bytes), options);
    if (file.ok()) {
        file.row.WidthX = file.picture.width;
        file.row.HeightX = file.picture.height;
    } else {
        file.picture = EncodedPicture();
    }
    return file;
}

int InsertPrepared(DbConnection& conn, const PreparedFile& file, int tid) {
    PicRow row = file.row;
    row.TID = tid;
    return InsertPicture(conn, row, file.picture.picData, file.picture.smallPic);
}

ImportPipeline::ImportPipeline(const QStringList& files, const ImportOptions& options, int threads)
    : files_(files), options_(options), window_(qMax(threads, 1) + 1) {
    pool_.setMaxThreadCount(qMax(threads, 1));
}

ImportPipeline::~ImportPipeline() {
    for (QFuture<PreparedFile>& running : inFlight_)
        running.waitForFinished();
}

int ImportPipeline::DefaultThreads() {
    return qMax(QThread::idealThreadCount(), 1);
}

void ImportPipeline::fill() {
    while (qsizetype(inFlight_.size()) < window_ && started_ < files_.size()) {
        const QString path = files_[started_++];
        inFlight_.push_back(
            QtConcurrent::run(&pool_, [path, options = options_] { return PrepareFile(path, options); }));
    }
}

std::optional<PreparedFile> ImportPipeline::next() {
    fill();
    if (inFlight_.empty()) return std::nullopt;
    PreparedFile done = inFlight_.front().result();
    inFlight_.pop_front();
    // The next file starts before this one is handed back, so it is prepared while this is stored.
    fill();
    return done;
}
