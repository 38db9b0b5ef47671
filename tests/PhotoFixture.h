#pragma once
// A photo as a phone writes it: an EXIF block (date taken, camera, orientation, pixel size and an
// embedded thumbnail) and a Display P3 profile, written with libexif and libjpeg directly; and what
// a stored picture says of them, read back with libexif and with Qt's own JPEG reader.

#include "import/ImportPipeline.h"
#include "tests/TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

#include <libexif/exif-data.h>

inline const char* const PhotoTaken = "2021:06:05 14:03:02";
inline const char* const PhotoCamera = "Morvane Test Camera";

inline QByteArray DisplayP3Profile() {
    return QColorSpace(QColorSpace::DisplayP3).iccProfile();
}

namespace photo_fixture {
inline ExifEntry* AddEntry(ExifData* exif, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components) {
    ExifEntry* entry = exif_entry_new();
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = exif_format_get_size(format) * components;
    entry->data = static_cast<unsigned char*>(std::calloc(1, entry->size));
    exif_content_add_entry(exif->ifd[ifd], entry);
    exif_entry_unref(entry);
    return entry;
}

inline void AddText(ExifData* exif, ExifIfd ifd, ExifTag tag, const char* text) {
    ExifEntry* entry = AddEntry(exif, ifd, tag, EXIF_FORMAT_ASCII, unsigned(std::strlen(text) + 1));
    std::memcpy(entry->data, text, std::strlen(text));
}

inline void AddShort(ExifData* exif, ExifIfd ifd, ExifTag tag, int value) {
    exif_set_short(AddEntry(exif, ifd, tag, EXIF_FORMAT_SHORT, 1)->data, exif_data_get_byte_order(exif),
                   ExifShort(value));
}

inline void AddLong(ExifData* exif, ExifIfd ifd, ExifTag tag, int value) {
    exif_set_long(AddEntry(exif, ifd, tag, EXIF_FORMAT_LONG, 1)->data, exif_data_get_byte_order(exif),
                  ExifLong(value));
}
} // namespace photo_fixture

// The block as an APP1 payload. `pixelSize` empty: no PixelXDimension and PixelYDimension.
inline QByteArray CameraExif(int orientation, QSize pixelSize) {
    using namespace photo_fixture;
    ExifData* exif = exif_data_new();
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    AddText(exif, EXIF_IFD_0, EXIF_TAG_MODEL, PhotoCamera);
    AddShort(exif, EXIF_IFD_0, EXIF_TAG_ORIENTATION, orientation);
    AddText(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, PhotoTaken);
    if (!pixelSize.isEmpty()) {
        AddLong(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, pixelSize.width());
        AddShort(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, pixelSize.height());
    }
    QImage small(16, 12, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    QByteArray thumbnail;
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPG");
    exif->data = static_cast<unsigned char*>(std::malloc(size_t(thumbnail.size())));
    std::memcpy(exif->data, thumbnail.constData(), size_t(thumbnail.size()));
    exif->size = unsigned(thumbnail.size());
    unsigned char* saved = nullptr;
    unsigned length = 0;
    exif_data_save_data(exif, &saved, &length);
    exif_data_unref(exif);
    QByteArray block(reinterpret_cast<const char*>(saved), qsizetype(length));
    std::free(saved);
    return block;
}

// A JPEG of one colour with the given APP1 payload and profile, as a camera lays them out.
inline QByteArray PhotoJpeg(QSize size, QColor colour, const QByteArray& exif, const QByteArray& icc) {
    std::vector<JSAMPLE> row;
    for (int x = 0; x < size.width(); ++x)
        row.insert(row.end(), {JSAMPLE(colour.red()), JSAMPLE(colour.green()), JSAMPLE(colour.blue())});
    return LibjpegBytes({.width = size.width(), .height = size.height(), .quality = 95, .exif = exif, .icc = icc},
                        std::move(row));
}

// What a JPEG stream says of itself.
struct PhotoFacts {
    QString taken;       // DateTimeOriginal
    QString camera;      // Model
    int orientation = 0; // 0: none given
    bool thumbnail = false;
    int pixelX = 0, pixelY = 0; // 0: none given
    QSize size;                 // as Qt's JPEG reader reads it
    QColorSpace space;          // the profile as Qt's JPEG reader reads it
};

inline PhotoFacts ReadPhotoFacts(const QByteArray& jpeg) {
    PhotoFacts facts;
    QImage read;
    read.loadFromData(jpeg, "JPG");
    facts.size = read.size();
    facts.space = read.colorSpace();
    ExifData* exif = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                             unsigned(jpeg.size()));
    if (!exif) return facts;
    const auto text = [exif](ExifIfd ifd, ExifTag tag) {
        char value[256] = {};
        ExifEntry* entry = exif_content_get_entry(exif->ifd[ifd], tag);
        return entry ? QString::fromUtf8(exif_entry_get_value(entry, value, sizeof value)) : QString();
    };
    facts.taken = text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    facts.camera = text(EXIF_IFD_0, EXIF_TAG_MODEL);
    if (ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION))
        facts.orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    facts.thumbnail = exif->size > 0;
    facts.pixelX = text(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION).toInt();
    facts.pixelY = text(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION).toInt();
    exif_data_unref(exif);
    return facts;
}

// The facts of a photo stored at `size`: the source's date and camera, upright, no thumbnail,
// its own pixel size, the Display P3 profile.
inline bool StoredAsPhoto(const PhotoFacts& facts, QSize size, QString* why) {
    const QStringList wrong = {
        facts.taken == QLatin1String(PhotoTaken) ? QString() : QStringLiteral("taken %1").arg(facts.taken),
        facts.camera == QLatin1String(PhotoCamera) ? QString() : QStringLiteral("camera %1").arg(facts.camera),
        facts.orientation == 1 ? QString() : QStringLiteral("orientation %1").arg(facts.orientation),
        facts.thumbnail ? QStringLiteral("thumbnail kept") : QString(),
        QSize(facts.pixelX, facts.pixelY) == size
            ? QString()
            : QStringLiteral("pixel size %1x%2").arg(facts.pixelX).arg(facts.pixelY),
        facts.size == size ? QString() : QStringLiteral("size %1x%2").arg(facts.size.width()).arg(facts.size.height()),
        facts.space == QColorSpace(QColorSpace::DisplayP3) ? QString() : QStringLiteral("profile not Display P3"),
    };
    *why = QStringList(wrong).filter(QRegularExpression(".")).join(", ");
    return why->isEmpty();
}

// A phone's 60 x 30 photo in Display P3, taken turned (orientation 6), imported into category 1 as
// the program imports it: stored upright at 30 x 60. The row's ID; 0 when the import failed.
inline int ImportPhoto(DbConnection& conn, const QString& folder) {
    const QString file = folder + QStringLiteral("/photo.jpg");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 0;
    out.write(PhotoJpeg(QSize(60, 30), QColor(200, 100, 50), CameraExif(6, QSize(60, 30)), DisplayP3Profile()));
    out.close();
    const PreparedFile prepared = PrepareFile(file, GlobalImportOptions());
    return prepared.ok() ? InsertPrepared(conn, prepared, 1) : 0;
}
