/*
 * Reads the EXIF orientation tag of a JPEG with libexif and turns a picture to match it.
 * JpegExifOrientation yields a value from 1 to 8, falling back to 1, and TurnUpright maps each
 * value to mirrors and rotations, leaving 1 and unknown values unchanged.
 */
#include "codecs/ExifOrientation.h"

#include <QTransform>

#include <libexif/exif-data.h>

#include <memory>

int JpegExifOrientation(const QByteArray& jpeg) {
    // The EXIF data is freed with exif_data_unref on every return.
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(exif_data_new(), exif_data_unref);
    if (!exif) return 1;
    // Only the orientation is wanted: leave maker notes unread and the block as found.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(exif.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    // The length is clamped to what the unsigned parameter can carry.
    exif_data_load_data(exif.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                        unsigned(qMin<qsizetype>(jpeg.size(), 0xFFFFFFFF)));
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // Only a single SHORT value of at least two bytes in IFD 0 is taken; anything else counts as
    // no orientation.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2) return 1;
    // Read in the byte order the EXIF block declares.
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

QImage TurnUpright(const QImage& image, int orientation) {
    const auto turned = [&](int degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // A 90-degree turn and then a left-right mirror, which transposes the picture.
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return image;
    }
}
