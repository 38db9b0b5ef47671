/*
 * Recognises a source's format from its leading bytes and reads the sample layout its header
 * declares. DetectPictureFormat tries each signature in a fixed order and falls back on the
 * lower-cased extension only for TGA, WBMP and raw fax, which carry none. MagickCoderName maps a
 * format to the GraphicsMagick coder that reads it. DeclaredDepth hands each format to a header
 * reader, and all of them read through the bounded byte helpers below, so a header cut short gives
 * zeros or an unknown depth instead of a read past the end.
 */
#include "codecs/PictureFormat.h"

#include <cstring>

namespace {

// True only when all `length` bytes at `offset` exist and match; the size test comes first, so
// memcmp never reads past the end.
bool StartsWith(const QByteArray& bytes, qsizetype offset, const char* magic, qsizetype length) {
    return bytes.size() >= offset + length && std::memcmp(bytes.constData() + offset, magic, length) == 0;
}

// Bytes past the end read as 0, so the multi-byte readers below work on truncated headers; callers
// that need a real value check the size themselves.
quint8 Byte(const QByteArray& bytes, qsizetype offset) {
    return offset < bytes.size() ? quint8(bytes[offset]) : 0;
}

quint32 Le16(const QByteArray& bytes, qsizetype offset) {
    return Byte(bytes, offset) | Byte(bytes, offset + 1) << 8;
}

// Two little-endian halves: bytes 01 02 03 04 give 0x04030201.
quint32 Le32(const QByteArray& bytes, qsizetype offset) {
    return Le16(bytes, offset) | Le16(bytes, offset + 2) << 16;
}

quint32 Be16(const QByteArray& bytes, qsizetype offset) {
    return Byte(bytes, offset) << 8 | Byte(bytes, offset + 1);
}

// Needs the whole 128-byte header; `offset` lets a DCX page be checked where its table points.
bool IsPcxHeader(const QByteArray& bytes, qsizetype offset) {
    const int version = Byte(bytes, offset + 1);
    return bytes.size() >= offset + 128 && Byte(bytes, offset) == 0x0A && version <= 5 && version != 1 &&
           Byte(bytes, offset + 2) <= 1;
}

// An uncompressed TGA can start with the same four bytes, so the first entry is checked as well.
bool IsIconDirectory(const QByteArray& bytes) {
    if (!StartsWith(bytes, 0, "\0\0\1\0", 4) && !StartsWith(bytes, 0, "\0\0\2\0", 4)) return false;
    const quint32 count = Le16(bytes, 4);
    // The first entry starts at 6 and keeps its image's offset 12 bytes in. That image must lie
    // after the whole directory (6 + 16 per entry, so at least 22 for one entry) and inside the
    // file, and the entry's byte 9 must be 0.
    const quint32 firstImage = Le32(bytes, 18);
    return count > 0 && Byte(bytes, 9) == 0 && firstImage >= 6 + 16 * count &&
           firstImage < quint32(bytes.size());
}

SampleDepth BmpDepth(const QByteArray& bytes) {
    // The core header of OS/2 bitmaps is 12 bytes long and keeps the bit count earlier.
    const qsizetype bitCountAt = Le32(bytes, 14) == 12 ? 24 : 28;
    // A header size of 12 puts the bit count at 14 + 4 + 2 + 2 + 2 = 24; any other size puts it at
    // 28, after 32-bit width and height. A file too short for it gives an unknown depth.
    if (bytes.size() < bitCountAt + 2) return {};
    switch (Le16(bytes, bitCountAt)) {
    case 1:
        return {1, 1};
    case 4:
        return {1, 4};
    case 8:
        return {1, 8};
    // Packed high colour counts as one 16-bit value per pixel: 65536(16B).
    case 16:
        return {1, 16};
    case 24:
        return {3, 8};
    case 32:
        return {4, 8};
    default:
        return {};
    }
}

SampleDepth PngDepth(const QByteArray& bytes) {
    // IHDR must be the first chunk, right after the signature and its length field; the bit depth
    // is byte 24 and the colour type byte 25.
    if (!StartsWith(bytes, 12, "IHDR", 4) || bytes.size() < 26) return {};
    const int bits = Byte(bytes, 24);
    // Colour types 0 and 3 have one sample, 4 has two, 2 has three and 6 has four; any other type
    // is unknown.
    switch (Byte(bytes, 25)) {
    case 0:
        return {1, bits};
    case 2:
        return {3, bits};
    case 3:
        return {1, bits};
    case 4:
        return {2, bits};
    case 6:
        return {4, bits};
    default:
        return {};
    }
}

// Bits of the colour table: the global one, else the first picture's own.
SampleDepth GifDepth(const QByteArray& bytes) {
    // The flag's top bit says a table follows, and its low three bits n mean n + 1 bits an entry:
    // flags 0xF7 give 8 bits.
    auto tableBits = [](quint8 flags) { return flags & 0x80 ? (flags & 7) + 1 : 0; };
    const quint8 screenFlags = Byte(bytes, 10);
    // Thirteen bytes are the signature and screen descriptor; the walk only starts there when no
    // global table answered.
    if (bytes.size() < 13) return {};
    if (const int bits = tableBits(screenFlags)) return {1, bits};
    qsizetype at = 13;
    while (at < bytes.size()) {
        const quint8 block = Byte(bytes, at);
        // A picture's descriptor, whose flag byte comes 9 bytes in, after the separator and four
        // 16-bit position and size fields.
        if (block == 0x2C) {
            const int bits = tableBits(Byte(bytes, at + 9));
            return bits ? SampleDepth{1, bits} : SampleDepth{};
        }
        if (block != 0x21) return {};
        at += 2; // introducer and label, then sub-blocks up to an empty one
        // Each sub-block is a length byte and that many bytes; the walk also stops at the end of
        // the data.
        while (at < bytes.size() && Byte(bytes, at) != 0)
            at += Byte(bytes, at) + 1;
        ++at;
    }
    return {};
}

SampleDepth PcxDepth(const QByteArray& bytes, qsizetype offset) {
    if (!IsPcxHeader(bytes, offset)) return {};
    // The plane count is byte 65 and the bits per plane byte 3, so 3 planes of 8 bits give {3, 8}.
    return {Byte(bytes, offset + 65), Byte(bytes, offset + 3)};
}

SampleDepth TgaDepth(const QByteArray& bytes) {
    if (bytes.size() < 18) return {};
    const int pixelBits = Byte(bytes, 16);
    switch (Byte(bytes, 2) & ~8) { // bit 3 marks run-length coding
    case 1:
    case 3:
        return {1, pixelBits};
    case 2:
        // True colour of 24 or 32 bits splits into whole bytes: 32 gives four samples of 8.
        if (pixelBits == 24 || pixelBits == 32) return {pixelBits / 8, 8};
        return {1, pixelBits}; // 15 and 16 bits per pixel, packed
    default:
        return {};
    }
}

// An ISO base media file whose brands name a still-picture HEIF (HEVC or AV1 inside), not a video.
bool IsHeif(const QByteArray& bytes) {
    if (!StartsWith(bytes, 4, "ftyp", 4)) return false;
    static const QByteArrayList brands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                          "hevs", "mif1", "msf1", "avif", "avis"};
    // The first box's big-endian size bounds the brand walk, clipped to the file's length.
    const qsizetype end = qMin<qsizetype>(Be16(bytes, 0) << 16 | Be16(bytes, 2), bytes.size());
    // With a box size of 24 the walk looks at 8, skips the version at 12, then checks 16 and 20.
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) // the major brand, a version, the others
        if (brands.contains(bytes.mid(at, 4))) return true;
    return false;
}

} // namespace

// Signatures come before the extension, so a misnamed file still reaches its reader; the first
// match in this order wins.
PictureFormat DetectPictureFormat(const QByteArray& bytes, const QString& suffix) {
    if (StartsWith(bytes, 0, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (StartsWith(bytes, 0, "\x00\x00\x00\x0CjP  \r\n\x87\n", 12)) return PictureFormat::Jp2;
    if (StartsWith(bytes, 0, "\xFF\x4F\xFF\x51", 4)) return PictureFormat::J2k;
    if (StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    if (StartsWith(bytes, 0, "GIF87a", 6) || StartsWith(bytes, 0, "GIF89a", 6)) return PictureFormat::Gif;
    // The 26 bytes let BmpDepth read the header size and, for the short header, the bit count at
    // 24.
    if (StartsWith(bytes, 0, "BM", 2) && bytes.size() >= 26) return PictureFormat::Bmp;
    if (StartsWith(bytes, 0, "II*\0", 4) || StartsWith(bytes, 0, "MM\0*", 4)) return PictureFormat::Tiff;
    if (StartsWith(bytes, 0, "\xB1\x68\xDE\x3A", 4)) return PictureFormat::Dcx;
    if (IsPcxHeader(bytes, 0)) return PictureFormat::Pcx;
    if (StartsWith(bytes, 0, "8BPS", 4)) return PictureFormat::Psd;
    if (StartsWith(bytes, 128, "DICM", 4)) return PictureFormat::Dicom;
    if (StartsWith(bytes, 0, "RIFF", 4) && StartsWith(bytes, 8, "WEBP", 4)) return PictureFormat::Webp;
    if (IsHeif(bytes)) return PictureFormat::Heif;
    if (IsIconDirectory(bytes)) return PictureFormat::Icon;
    // P and a digit from 1 to 6, then white space or a comment mark, as the header's next field
    // requires.
    if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
        QByteArrayView(" \t\r\n#").contains(bytes[2]))
        return PictureFormat::Pnm;

    // Only reached when no signature matched.
    const QString ext = suffix.toLower();
    if (ext == "tga" || ext == "targa" || ext == "vda" || ext == "icb" || ext == "vst" || ext == "pix")
        return PictureFormat::Tga;
    if (ext == "wbmp") return PictureFormat::Wbmp;
    if (ext == "g3n" || ext == "g3f" || ext == "fax") return PictureFormat::Fax;
    return PictureFormat::Unknown;
}

// JPEG, both JPEG 2000 forms, Icon, PSD, WebP, HEIF and Unknown get nullptr.
const char* MagickCoderName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Tiff:
        return "TIFF";
    case PictureFormat::Pcx:
        return "PCX";
    case PictureFormat::Dcx:
        return "DCX";
    case PictureFormat::Pnm:
        return "PNM";
    case PictureFormat::Dicom:
        return "DCM";
    case PictureFormat::Tga:
        return "TGA";
    case PictureFormat::Wbmp:
        return "WBMP";
    case PictureFormat::Fax:
        return "FAX";
    default:
        return nullptr;
    }
}

// Other formats give an unknown depth with both fields zero.
SampleDepth DeclaredDepth(PictureFormat format, const QByteArray& bytes) {
    switch (format) {
    case PictureFormat::Bmp:
        return BmpDepth(bytes);
    case PictureFormat::Png:
        return PngDepth(bytes);
    case PictureFormat::Gif:
        return GifDepth(bytes);
    case PictureFormat::Pcx:
        return PcxDepth(bytes, 0);
    case PictureFormat::Dcx:
        // The first page's offset is stored at 4; an offset past the end fails the header check
        // there.
        return PcxDepth(bytes, Le32(bytes, 4));
    case PictureFormat::Tga:
        return TgaDepth(bytes);
    default:
        return {};
    }
}
