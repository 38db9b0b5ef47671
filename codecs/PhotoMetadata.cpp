/*
 * Rewrites EXIF blocks through libexif and converts pictures between sRGB and an ICC profile
 * through QColorSpace. UprightExif loads a block as found, sets its orientation to 1 and its pixel
 * dimensions to the given size, drops the thumbnail and saves the block again. ExifFromTiff makes
 * sure a TIFF-structured block starts with the EXIF header. InSrgb and FromSrgb both go through
 * Converted, which leaves the picture alone when there is nothing to convert.
 */
#include "codecs/PhotoMetadata.h"

#include <QColorSpace>

#include <libexif/exif-data.h>

#include <cstdlib>
#include <memory>

namespace {
using ExifPtr = std::unique_ptr<ExifData, decltype(&exif_data_unref)>;

// The length is given explicitly because the header holds NUL bytes.
const QByteArray ExifHeader("Exif\0\0", 6);

// Loaded as found: no tags added or dropped for the standard's sake, maker notes left as they are.
ExifPtr LoadExif(const QByteArray& exif) {
    ExifPtr data(exif_data_new(), exif_data_unref);
    if (!data) return data;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(exif.constData()),
                        unsigned(qMin<qsizetype>(exif.size(), 0xFFFFFFFF)));
    return data;
}

// Sets a one-value SHORT or LONG entry of `ifd`, when the block has it.
void SetNumber(ExifData* data, ExifIfd ifd, ExifTag tag, int value) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    // Only an existing single-value entry of the expected size is overwritten. A missing tag is
    // not added.
    if (!entry || entry->components != 1) return;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
        exif_set_short(entry->data, order, ExifShort(value));
    else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4)
        exif_set_long(entry->data, order, ExifLong(value));
}

// The thumbnail is of the picture as it was: turned, cropped or edited since, it would mislead.
void DropThumbnail(ExifData* data) {
    // data->data holds the thumbnail's bytes, so freeing it removes the thumbnail image.
    std::free(data->data); // libexif's default allocator is malloc's
    data->data = nullptr;
    data->size = 0;
    ExifContent* thumbnailIfd = data->ifd[EXIF_IFD_1];
    // This empties IFD 1, whose entries describe the dropped thumbnail.
    while (thumbnailIfd->count > 0)
        exif_content_remove_entry(thumbnailIfd, thumbnailIfd->entries[thumbnailIfd->count - 1]);
}

bool HasEntries(const ExifData* data) {
    for (const ExifContent* content : data->ifd)
        if (content && content->count > 0) return true;
    return false;
}

QImage Converted(QImage picture, const QColorSpace& from, const QColorSpace& to) {
    // A profile that does not parse gives an invalid colour space, and the picture then comes back
    // unconverted.
    if (picture.isNull() || !from.isValid() || !to.isValid() || from == to) return picture;
    // The pixels are tagged as `from` first, replacing whatever colour space the picture carried,
    // so the conversion starts from the stated profile.
    picture.setColorSpace(from);
    picture.convertToColorSpace(to);
    return picture;
}
} // namespace

QByteArray UprightExif(const QByteArray& exif, QSize size) {
    if (exif.isEmpty()) return {};
    const ExifPtr data = LoadExif(exif);
    // A block that loads with no entries in any IFD gives an empty result, so no EXIF is written.
    if (!data || !HasEntries(data.get())) return {};
    SetNumber(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
    SetNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, size.width());
    SetNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, size.height());
    DropThumbnail(data.get());
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data.get(), &saved, &length);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(saved, std::free);
    // A saved block no longer than the header alone, or too large for one marker, gives an empty
    // result.
    if (!saved || length <= unsigned(ExifHeader.size()) || length > unsigned(MaxMarkerPayload)) return {};
    return QByteArray(reinterpret_cast<const char*>(saved), qsizetype(length));
}

QByteArray ExifFromTiff(const QByteArray& tiff) {
    if (tiff.isEmpty()) return {};
    return tiff.startsWith(ExifHeader) ? tiff : ExifHeader + tiff;
}

QImage InSrgb(QImage picture, const QByteArray& icc) {
    if (icc.isEmpty()) return picture;
    return Converted(std::move(picture), QColorSpace::fromIccProfile(icc), QColorSpace(QColorSpace::SRgb));
}

QImage FromSrgb(QImage picture, const QByteArray& icc) {
    if (icc.isEmpty()) return picture;
    return Converted(std::move(picture), QColorSpace(QColorSpace::SRgb), QColorSpace::fromIccProfile(icc));
}
