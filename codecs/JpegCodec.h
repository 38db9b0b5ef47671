#pragma once
// JPEG reading and writing over libjpeg-turbo. Every libjpeg error ends at this boundary as an error
// text; a stream that libjpeg only warns about as cut short is refused, never returned half drawn.
// No state is shared between calls, so any thread may use these at once.

#include "codecs/PhotoMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

enum class JpegColorModel { Unknown, Grey, RGB, YCbCr, CMYK, YCCK };

// Sources larger than this are refused before any pixel memory is taken.
constexpr qint64 JpegMaxPixels = 100'000'000;

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    JpegColorModel colorModel = JpegColorModel::Unknown;
    bool adobeMarker = false;
    PhotoMetadata metadata; // the stream's EXIF block and colour profile, as it carries them
};

struct JpegHeader {
    JpegInfo info;
    QString error; // empty when the header was read
    bool ok() const { return error.isEmpty(); }
};

struct JpegDecoded {
    QImage image; // Format_RGB32; null on error
    JpegInfo source;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

struct JpegEncoded {
    QByteArray data; // a complete JFIF/Adobe stream, baseline, 8 bits
    int width = 0;
    int height = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Width, height, components and colour model from the header alone.
JpegHeader ReadJpegHeader(const QByteArray& bytes);

// The DCT scale denominator (1, 2, 4 or 8) giving the smallest output that still covers `cover`
// (both sides at least as large). An empty `cover` gives 1.
int JpegScaleFor(int width, int height, QSize cover);

// Decodes to Format_RGB32. With a non-empty `cover`, decodes at JpegScaleFor's scale, so the result
// is at least `cover` in both sides (or the full size when that is smaller). Greyscale, CMYK and
// YCCK (Adobe inverted CMYK included) come out as RGB, in the stream's own colour space (InSrgb
// with source.metadata.icc gives what is shown).
JpegDecoded DecodeJpeg(const QByteArray& bytes, QSize cover = QSize());
JpegDecoded DecodeJpegFile(const QString& path, QSize cover = QSize());

// A stream whose bytes arrive front to back while it is decoded: `data` is filled in order, and
// `arrived(have)` waits until more than `have` bytes are there and returns how many are (`have`
// itself once the stream is complete). It must not throw.
struct JpegArrivingStream {
    const char* data = nullptr;
    std::function<qsizetype(qsizetype have)> arrived;
};
// As DecodeJpeg above, taking each byte as soon as it has arrived; the pixels are the same.
JpegDecoded DecodeJpeg(const JpegArrivingStream& stream, QSize cover = QSize());
// The header alone, taking only the bytes in front of the picture data.
JpegHeader ReadJpegHeader(const JpegArrivingStream& stream);

enum class JpegEncodeColor {
    YCbCr,
    Grey, // one component; the picture is taken as grey levels
};

// Baseline, 8 bits, 4:2:0, quality 1-100 (clamped). Alpha is dropped, not composed. The metadata
// goes along with the picture's pixels as they are: the EXIF block as UprightExif makes it for the
// picture's size, the profile unchanged.
JpegEncoded EncodeJpeg(const QImage& image, int quality, JpegEncodeColor color = JpegEncodeColor::YCbCr,
                       const PhotoMetadata& metadata = {});

// Each row of a picture as it is decoded: its index and its pixels as RGB32, valid during the call.
using JpegRowSink = std::function<void(int y, const QRgb* row)>;

// Re-encodes a JPEG at its own size keeping its colour model (greyscale, RGB, YCbCr, CMYK, YCCK),
// with the Adobe marker where the model needs one, and its metadata as EncodeJpeg writes it. The
// decoded rows, in the stream's own colour space, pass through `rows` one at a time and are not
// kept: a progressive stream's coefficients already take up to twice the picture's memory.
JpegEncoded TranscodeJpeg(const QByteArray& bytes, int quality, const JpegRowSink& rows = {});

QString JpegColorModelName(JpegColorModel model);
