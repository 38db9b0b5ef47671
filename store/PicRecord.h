#pragma once
// The two picture columns of a Pic row: the stored picture and its 100 x 100 thumbnail, each a
// JPEG stream enciphered with the picture key. Plain functions with no shared state: the importer
// runs them on worker threads, the key text is passed in (Global->PicKey in the program).

#include "codecs/PhotoMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

constexpr int ThumbSide = 100;
constexpr int StoredQuality = 80; // picture at its own size, and the viewer's save
constexpr int ShrunkQuality = 90; // picture shrunk to the size limit
constexpr int ThumbQuality = 90;

// 100 x 100 white, the picture drawn into FitRect mode 0 with rows and columns dropped or
// repeated (no smoothing). A null picture gives the white square.
QImage MakeThumbnail(const QImage& picture);

// MakeThumbnail's result from the rows of a picture of `size` passed one at a time (in any order,
// each once), keeping only the rows the thumbnail takes: a large picture need not be held whole.
class ThumbnailRows {
public:
    explicit ThumbnailRows(QSize size);
    void add(int y, const QRgb* row);
    QImage thumbnail() const;

private:
    QRect place_;              // where the picture goes in the white square
    std::vector<int> sources_; // for each row of the placed picture, the picture's row it shows
    QImage taken_;             // those rows at the picture's width
};

// "256(8B)", "16777216(24B)", "真彩色(32B)" for four samples of 8 bits; depths of 31 bits and
// more, whose colour count would not fit, read "真彩色(48B)" and the like.
QString ColorXText(int samplesPerPixel, int bitsPerSample);

// The size limit of new pictures (settings "USEWH", "MW", "MH").
struct SizeLimit {
    bool enabled = false;
    int LimitW = 800;
    int LimitH = 600;
    // Whether a picture of this size is shrunk.
    bool exceeds(QSize picture) const;
};

// The stored size under the limit: FitRect mode 2 into LimitW x LimitH when the picture is larger
// than the limit in either side, else unchanged. Never below 1 x 1.
QSize LimitedSize(QSize picture, const SizeLimit& limit);
// The picture stretched (nearest neighbour) to LimitedSize; unchanged when within the limit.
QImage ShrinkToLimit(const QImage& picture, const SizeLimit& limit);

struct EncodedPicture {
    QByteArray picData;  // enciphered JPEG of the stored picture
    QByteArray smallPic; // enciphered JPEG of the thumbnail
    int width = 0;       // WidthX, HeightX: the stored picture's size
    int height = 0;
    QImage thumbnail; // the 100 x 100 thumbnail before encoding, for the list
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A decoded picture for a new row: YCbCr at quality 80 at its own size, 90 when shrunk. Alpha is
// laid over white first, in the picture itself when the caller hands it over (std::move). The
// source's metadata goes with the stored picture (its pixels in the profile's colour space); the
// thumbnail is in sRGB.
EncodedPicture EncodePicture(QImage picture, const SizeLimit& limit, const QString& picKey,
                             const PhotoMetadata& metadata = {});
// A JPEG file's bytes for a new row: its colour model and metadata carried over at quality 80 when
// stored at its own size; shrunk pictures are written in YCbCr at 90.
EncodedPicture EncodeJpegSource(const QByteArray& jpegBytes, const SizeLimit& limit, const QString& picKey);
// The viewer's save: quality 80 at its own size (a 1-bit picture widened to 24 bits), the size read
// back from that stream, the thumbnail letterboxed as the import makes it. The picture is in sRGB,
// as shown; it is stored in the profile's colour space, with the metadata of the picture it was
// edited from.
EncodedPicture EncodeEditedPicture(const QImage& picture, const QString& picKey,
                                   const PhotoMetadata& metadata = {});

struct StoredImage {
    QImage image;  // Format_RGB32; null on error
    QString error; // "missing picture" when the value is empty, or why it did not decode
    bool ok() const { return error.isEmpty(); }
};

// Deciphers and decodes PicData or SmallPic, in sRGB as shown. A non-empty `cover` decodes at the
// smallest DCT scale that still covers it (faster for previews).
StoredImage DecodeStoredPicture(const QByteArray& stored, const QString& picKey, QSize cover = QSize());
// A SmallPic value as the list shows it: stretched onto 100 x 100 (one to one for our own).
StoredImage DecodeStoredThumbnail(const QByteArray& stored, const QString& picKey);
// The preview: natural size when the picture fits the box, else scaled down to fit with its
// proportions kept (FitRect modes 1 and 2), in sRGB; the caller centres it.
StoredImage MakePreview(const QByteArray& stored, const QString& picKey, int boxW, int boxH);
// The EXIF block and profile a PicData value carries; empty when it carries none or does not read.
PhotoMetadata StoredMetadata(const QByteArray& stored, const QString& picKey);
