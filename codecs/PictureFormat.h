#pragma once
// Which reader a source goes to, recognised from its first bytes, and the depth its header
// declares. GraphicsMagick widens what it reads (a 4-bit BMP comes out as 8 bits with 16 colours,
// a 16-bit BMP like a 24-bit one), so the ColorX depth of the common formats is read here.

#include <QByteArray>
#include <QString>

enum class PictureFormat {
    Unknown,
    Jpeg,
    Jp2,  // JP2 box file
    J2k,  // bare JPEG 2000 codestream
    Icon, // ICO or CUR directory
    Png,
    Gif,
    Bmp,
    Tiff,
    Pcx,
    Dcx,
    Pnm,
    Psd,
    Dicom,
    Webp,
    Heif, // HEIC and AVIF alike
    Tga,  // no signature: known by the extension alone
    Wbmp, // likewise
    Fax,  // raw Group 3, likewise
};

// `suffix` (without the dot, any case) is consulted only for formats that carry no signature.
PictureFormat DetectPictureFormat(const QByteArray& bytes, const QString& suffix);

// The GraphicsMagick coder for a format it reads or writes; nullptr for the others.
const char* MagickCoderName(PictureFormat format);

struct SampleDepth {
    int samples = 0;
    int bits = 0;
    bool known() const { return samples > 0 && bits > 0; }
};

// Samples per pixel and bits per sample as the file's header states them, for BMP, PNG, GIF, PCX,
// DCX and TGA; unknown for other formats or a header too short to tell.
SampleDepth DeclaredDepth(PictureFormat format, const QByteArray& bytes);
