#include "codecs/JpegCodec.h"

#include <QFile>

#include <sys/mman.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors by calling error_exit, which must not return. Ours jumps back to the guard
// of the call that started the work. Only libjpeg's C frames and the guarded lambda (which keeps no
// objects with destructors of its own) lie between the jump and its target.

namespace {

// QImage::Format_RGB32 as bytes in memory; libjpeg-turbo fills the X byte with 0xFF.
constexpr J_COLOR_SPACE Rgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// A progressive stream can carry any number of scans, each pass over the whole picture.
constexpr int MaxScans = 500;

struct ErrorTrap {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    ErrorTrap();
};

[[noreturn]] void Fail(ErrorTrap& trap, const char* text) {
    std::snprintf(trap.message, sizeof trap.message, "%s", text);
    std::longjmp(trap.jump, 1);
}

[[noreturn]] void TrapError(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<ErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

// The markers that carry a photo's metadata are kept while the header is read.
void KeepMetadataMarkers(jpeg_decompress_struct& cinfo) {
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
}

// Warnings are counted as usual, but data that ran out or broke off leaves part of the picture
// undrawn: that picture is unreadable.
void TrapMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace messages
    cinfo->err->num_warnings++;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) TrapError(cinfo);
}

ErrorTrap::ErrorTrap() {
    std::memset(this, 0, sizeof *this);
    jpeg_std_error(&pub);
    pub.error_exit = TrapError;
    pub.emit_message = TrapMessage;
}

void LimitScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MaxScans)
        Fail(*reinterpret_cast<ErrorTrap*>(cinfo->err), "too many scans in a progressive JPEG stream");
}

// setjmp may only be called where the jump lands; this frame outlives the work.
template <class Work> bool Guarded(ErrorTrap& trap, Work&& work) {
    if (setjmp(trap.jump)) return false;
    work();
    return true;
}

// Hands libjpeg the bytes of an arriving stream as they come. A stream that ends too early gets an
// end marker and the warning libjpeg's memory source gives, which the error trap refuses.
struct ArrivingSource {
    jpeg_source_mgr pub{};
    const JpegArrivingStream* stream = nullptr;
    qsizetype handed = 0; // bytes given to libjpeg so far

    explicit ArrivingSource(const JpegArrivingStream& s) : stream(&s) {
        pub.init_source = [](j_decompress_ptr) {};
        pub.fill_input_buffer = Fill;
        pub.skip_input_data = Skip;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = [](j_decompress_ptr) {};
    }
    static boolean Fill(j_decompress_ptr cinfo) {
        static const JOCTET endMarker[2] = {0xFF, JPEG_EOI};
        auto* self = reinterpret_cast<ArrivingSource*>(cinfo->src);
        const qsizetype arrived = self->stream->arrived(self->handed);
        if (arrived <= self->handed) {
            WARNMS(cinfo, JWRN_JPEG_EOF);
            self->pub.next_input_byte = endMarker;
            self->pub.bytes_in_buffer = 2;
            return TRUE;
        }
        self->pub.next_input_byte = reinterpret_cast<const JOCTET*>(self->stream->data + self->handed);
        self->pub.bytes_in_buffer = size_t(arrived - self->handed);
        self->handed = arrived;
        return TRUE;
    }
    static void Skip(j_decompress_ptr cinfo, long count) {
        if (count <= 0) return;
        jpeg_source_mgr& pub = *cinfo->src;
        while (size_t(count) > pub.bytes_in_buffer) {
            count -= long(pub.bytes_in_buffer);
            Fill(cinfo);
        }
        pub.next_input_byte += count;
        pub.bytes_in_buffer -= size_t(count);
    }
};

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};

    explicit Decompressor(ErrorTrap& trap) {
        cinfo.err = &trap.pub;
        progress.progress_monitor = LimitScans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); } // safe before create: mem is null

    // Inside a guard: reads the header and refuses pictures over the pixel limit.
    void Start(ErrorTrap& trap, const QByteArray& bytes) {
        Open(bytes);
        ReadHeader(trap);
    }
    void Start(ErrorTrap& trap, ArrivingSource& source) {
        Open(source);
        ReadHeader(trap);
    }
    // Inside a guard: the header alone, whatever the picture's size.
    template <class Source> void ReadHeaderOnly(Source& source) {
        Open(source);
        jpeg_read_header(&cinfo, TRUE);
    }

private:
    void Open(const QByteArray& bytes) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        KeepMetadataMarkers(cinfo);
    }
    void Open(ArrivingSource& source) {
        jpeg_create_decompress(&cinfo);
        cinfo.src = &source.pub;
        KeepMetadataMarkers(cinfo);
    }
    void ReadHeader(ErrorTrap& trap) {
        cinfo.progress = &progress;
        jpeg_read_header(&cinfo, TRUE);
        if (qint64(cinfo.image_width) * cinfo.image_height > JpegMaxPixels)
            Fail(trap, "the picture has more pixels than can be read");
    }
};

// Writes into a QByteArray that the caller sized beforehand; grows by doubling when the guess was short.
struct ByteArrayDestination {
    jpeg_destination_mgr pub;
    QByteArray* out;

    static void Init(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
        self->pub.next_output_byte = reinterpret_cast<JOCTET*>(self->out->data());
        self->pub.free_in_buffer = size_t(self->out->size());
    }
    static boolean Grow(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
        const qsizetype used = self->out->size();
        if (used > (qsizetype(1) << 30))
            Fail(*reinterpret_cast<ErrorTrap*>(cinfo->err), "the JPEG stream grew too large");
        self->out->resize(used * 2);
        self->pub.next_output_byte = reinterpret_cast<JOCTET*>(self->out->data()) + used;
        self->pub.free_in_buffer = size_t(used);
        return TRUE;
    }
    static void Term(j_compress_ptr cinfo) {
        auto* self = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
        self->out->resize(self->out->size() - qsizetype(self->pub.free_in_buffer));
    }
};

struct Compressor {
    jpeg_compress_struct cinfo{};
    ByteArrayDestination dest{};

    explicit Compressor(ErrorTrap& trap) { cinfo.err = &trap.pub; }
    ~Compressor() { jpeg_destroy_compress(&cinfo); }

    // Inside a guard. `out` is sized to the expected length before the call.
    void Start(QByteArray* out, int width, int height, int components, J_COLOR_SPACE inSpace) {
        jpeg_create_compress(&cinfo);
        dest.out = out;
        dest.pub.init_destination = ByteArrayDestination::Init;
        dest.pub.empty_output_buffer = ByteArrayDestination::Grow;
        dest.pub.term_destination = ByteArrayDestination::Term;
        cinfo.dest = &dest.pub;
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = components;
        cinfo.in_color_space = inSpace;
        jpeg_set_defaults(&cinfo); // 4:2:0 for YCbCr, standard Huffman tables, JFIF header
    }
};

// The metadata segments as written after the frame's own headers: made before the guard, so that
// a jump out of libjpeg passes no object that owns memory.
struct MetadataSegments {
    QByteArray exif;
    QByteArray icc;

    MetadataSegments(const PhotoMetadata& metadata, int width, int height)
        : exif(UprightExif(metadata.exif, QSize(width, height))), icc(metadata.icc) {}

    // Inside a guard, right after jpeg_start_compress.
    void Write(jpeg_compress_struct& cinfo) const {
        if (!exif.isEmpty())
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                              unsigned(exif.size()));
        if (!icc.isEmpty())
            jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    }
};

// A first guess at the stream's length, so that the buffer rarely grows.
QByteArray OutputBuffer(int width, int height, int components) {
    QByteArray buffer;
    buffer.resize(qsizetype(qMin<qint64>(qint64(width) * height * components / 6 + 16384, qint64(1) << 28)));
    return buffer;
}

JpegColorModel ModelOf(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_GRAYSCALE:
        return JpegColorModel::Grey;
    case JCS_RGB:
        return JpegColorModel::RGB;
    case JCS_YCbCr:
        return JpegColorModel::YCbCr;
    case JCS_CMYK:
        return JpegColorModel::CMYK;
    case JCS_YCCK:
        return JpegColorModel::YCCK;
    default:
        return JpegColorModel::Unknown;
    }
}

J_COLOR_SPACE SpaceOf(JpegColorModel model) {
    switch (model) {
    case JpegColorModel::Grey:
        return JCS_GRAYSCALE;
    case JpegColorModel::RGB:
        return JCS_RGB;
    case JpegColorModel::YCbCr:
        return JCS_YCbCr;
    case JpegColorModel::CMYK:
        return JCS_CMYK;
    case JpegColorModel::YCCK:
        return JCS_YCCK;
    case JpegColorModel::Unknown:
        break;
    }
    return JCS_UNKNOWN;
}

bool IsInk(JpegColorModel model) {
    return model == JpegColorModel::CMYK || model == JpegColorModel::YCCK;
}

// The first APP1 segment that holds EXIF (others hold XMP and the like) and the profile's chunks.
PhotoMetadata MetadataOf(jpeg_decompress_struct& cinfo) {
    PhotoMetadata metadata;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        const QByteArray payload = QByteArray::fromRawData(reinterpret_cast<const char*>(m->data),
                                                           qsizetype(m->data_length));
        if (m->marker == JPEG_APP0 + 1 && metadata.exif.isEmpty() && payload.startsWith(QByteArray("Exif\0\0", 6)))
            metadata.exif = QByteArray(payload.constData(), payload.size());
    }
    JOCTET* icc = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&cinfo, &icc, &length) && icc) {
        metadata.icc = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(length));
        std::free(icc);
    }
    return metadata;
}

JpegInfo InfoOf(jpeg_decompress_struct& cinfo) {
    JpegInfo info;
    info.width = int(cinfo.image_width);
    info.height = int(cinfo.image_height);
    info.components = cinfo.num_components;
    info.colorModel = ModelOf(cinfo.jpeg_color_space);
    info.adobeMarker = cinfo.saw_Adobe_marker;
    info.metadata = MetadataOf(cinfo);
    return info;
}

// What libjpeg hands out for a source of this model: RGB32 directly, or grey and ink rows to convert.
J_COLOR_SPACE NativeOutput(JpegColorModel model) {
    if (model == JpegColorModel::Grey) return JCS_GRAYSCALE;
    return IsInk(model) ? JCS_CMYK : Rgb32Space;
}

// Ink values of a stream with an Adobe marker are stored inverted (255 = no ink), as Photoshop
// writes them; libjpeg writes the values it is given and marks the stream the same way.
void InkToRgb32(const JSAMPLE* ink, uchar* line, int width) {
    auto* out = reinterpret_cast<QRgb*>(line);
    for (int x = 0; x < width; ++x, ink += 4) {
        const int k = ink[3];
        out[x] = qRgb((ink[0] * k + 127) / 255, (ink[1] * k + 127) / 255, (ink[2] * k + 127) / 255);
    }
}

void InvertInk(JSAMPLE* ink, int width) {
    for (int i = 0; i < width * 4; ++i)
        ink[i] = JSAMPLE(255 - ink[i]);
}

void GreyToRgb32(const JSAMPLE* grey, uchar* line, int width) {
    auto* out = reinterpret_cast<QRgb*>(line);
    for (int x = 0; x < width; ++x)
        out[x] = qRgb(grey[x], grey[x], grey[x]);
}

// Brings one decoded row into `line` (RGB32); grey and ink rows arrive in `native` first. Ink rows
// without an Adobe marker are inverted in place, so that they read like marked ones.
void ReadRow(jpeg_decompress_struct& cinfo, JpegColorModel model, std::vector<JSAMPLE>& native, uchar* line) {
    JSAMPROW row = native.empty() ? line : native.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    const int width = int(cinfo.output_width);
    if (model == JpegColorModel::Grey) {
        GreyToRgb32(native.data(), line, width);
    } else if (IsInk(model)) {
        if (!cinfo.saw_Adobe_marker) InvertInk(native.data(), width);
        InkToRgb32(native.data(), line, width);
    }
}

// A photograph's pixels fill tens of megabytes that are written once, front to back: in large pages
// the kernel takes one fault per 2 MB instead of one per 4 KB. Only a hint; untouched memory.
void PreferLargePages(QImage& image) {
    constexpr quintptr LargePage = quintptr(2) << 20;
    const auto begin = reinterpret_cast<quintptr>(image.bits());
    const quintptr first = (begin + LargePage - 1) & ~(LargePage - 1);
    const quintptr last = (begin + quintptr(image.sizeInBytes())) & ~(LargePage - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Inside a guard, after the header: sets the output model and starts decoding, with a row buffer for
// grey and ink rows.
void StartDecode(ErrorTrap& trap, Decompressor& d, JpegColorModel model, std::vector<JSAMPLE>& native) {
    if (model == JpegColorModel::Unknown) Fail(trap, "the JPEG colour model is not supported");
    d.cinfo.out_color_space = NativeOutput(model);
    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.out_color_space != Rgb32Space)
        native.resize(size_t(d.cinfo.output_width) * size_t(d.cinfo.output_components));
}

// Inside a guard: the picture that the decoded rows go into.
QImage PictureFor(ErrorTrap& trap, const jpeg_decompress_struct& cinfo) {
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (image.isNull()) Fail(trap, "not enough memory for the picture");
    PreferLargePages(image);
    return image;
}

} // namespace

namespace {
template <class Source> JpegHeader HeaderOf(Source& source) {
    JpegHeader header;
    ErrorTrap trap;
    Decompressor d(trap);
    const bool ok = Guarded(trap, [&] {
        d.ReadHeaderOnly(source);
        header.info = InfoOf(d.cinfo);
    });
    if (!ok) header.error = QString::fromLatin1(trap.message);
    return header;
}
} // namespace

JpegHeader ReadJpegHeader(const QByteArray& bytes) {
    return HeaderOf(bytes);
}

JpegHeader ReadJpegHeader(const JpegArrivingStream& stream) {
    ArrivingSource source(stream);
    return HeaderOf(source);
}

int JpegScaleFor(int width, int height, QSize cover) {
    if (cover.width() <= 0 || cover.height() <= 0) return 1;
    for (int denom : {8, 4, 2}) {
        // libjpeg rounds scaled sizes up
        if ((width + denom - 1) / denom >= cover.width() && (height + denom - 1) / denom >= cover.height())
            return denom;
    }
    return 1;
}

namespace {
// The whole decode at the scale that covers `cover`; `source` is what Decompressor::Start takes.
template <class Source> JpegDecoded Decode(Source& source, QSize cover) {
    JpegDecoded out;
    ErrorTrap trap;
    Decompressor d(trap);
    std::vector<JSAMPLE> native;
    const bool ok = Guarded(trap, [&] {
        d.Start(trap, source);
        out.source = InfoOf(d.cinfo);
        d.cinfo.scale_num = 1;
        d.cinfo.scale_denom = unsigned(JpegScaleFor(out.source.width, out.source.height, cover));
        StartDecode(trap, d, out.source.colorModel, native);
        out.image = PictureFor(trap, d.cinfo);
        while (d.cinfo.output_scanline < d.cinfo.output_height)
            ReadRow(d.cinfo, out.source.colorModel, native, out.image.scanLine(int(d.cinfo.output_scanline)));
        jpeg_finish_decompress(&d.cinfo);
    });
    if (!ok) {
        out.image = QImage();
        out.error = QString::fromLatin1(trap.message);
    }
    return out;
}
} // namespace

JpegDecoded DecodeJpeg(const QByteArray& bytes, QSize cover) {
    return Decode(bytes, cover);
}

JpegDecoded DecodeJpeg(const JpegArrivingStream& stream, QSize cover) {
    ArrivingSource source(stream);
    return Decode(source, cover);
}

JpegDecoded DecodeJpegFile(const QString& path, QSize cover) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        JpegDecoded out;
        out.error = file.errorString();
        return out;
    }
    return DecodeJpeg(file.readAll(), cover);
}

JpegEncoded EncodeJpeg(const QImage& image, int quality, JpegEncodeColor color, const PhotoMetadata& metadata) {
    JpegEncoded out;
    if (image.isNull()) {
        out.error = QStringLiteral("no picture to encode");
        return out;
    }
    const bool grey = color == JpegEncodeColor::Grey;
    const QImage source = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    const int components = grey ? 1 : 4;
    out.data = OutputBuffer(source.width(), source.height(), grey ? 1 : 3);
    const MetadataSegments segments(metadata, source.width(), source.height());
    ErrorTrap trap;
    Compressor c(trap);
    const bool ok = Guarded(trap, [&] {
        c.Start(&out.data, source.width(), source.height(), components, grey ? JCS_GRAYSCALE : Rgb32Space);
        jpeg_set_quality(&c.cinfo, qBound(1, quality, 100), TRUE);
        jpeg_start_compress(&c.cinfo, TRUE);
        segments.Write(c.cinfo);
        while (c.cinfo.next_scanline < c.cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(int(c.cinfo.next_scanline)));
            jpeg_write_scanlines(&c.cinfo, &row, 1);
        }
        jpeg_finish_compress(&c.cinfo);
    });
    if (!ok) {
        out.data.clear();
        out.error = QString::fromLatin1(trap.message);
        return out;
    }
    out.width = source.width();
    out.height = source.height();
    return out;
}

JpegEncoded TranscodeJpeg(const QByteArray& bytes, int quality, const JpegRowSink& rows) {
    JpegEncoded out;
    ErrorTrap trap; // shared by both sides: either one's error lands in the same guard
    Decompressor d(trap);
    Compressor c(trap);
    std::vector<JSAMPLE> native;
    std::vector<QRgb> line;
    // Out here, so that a jump out of libjpeg passes no object that owns memory.
    JpegInfo info;
    std::optional<MetadataSegments> segments;
    const bool ok = Guarded(trap, [&] {
        d.Start(trap, bytes);
        info = InfoOf(d.cinfo);
        segments.emplace(info.metadata, info.width, info.height);
        StartDecode(trap, d, info.colorModel, native);
        line.resize(d.cinfo.output_width);
        out.data = OutputBuffer(info.width, info.height, info.components);
        c.Start(&out.data, info.width, info.height, d.cinfo.output_components, d.cinfo.out_color_space);
        // Also writes the Adobe marker for RGB, CMYK and YCCK, which tells readers how to take them.
        jpeg_set_colorspace(&c.cinfo, SpaceOf(info.colorModel));
        jpeg_set_quality(&c.cinfo, qBound(1, quality, 100), TRUE);
        jpeg_start_compress(&c.cinfo, TRUE);
        segments->Write(c.cinfo);
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            const int y = int(d.cinfo.output_scanline);
            ReadRow(d.cinfo, info.colorModel, native, reinterpret_cast<uchar*>(line.data()));
            JSAMPROW row = native.empty() ? reinterpret_cast<JSAMPROW>(line.data()) : native.data();
            jpeg_write_scanlines(&c.cinfo, &row, 1);
            if (rows) rows(y, line.data());
        }
        jpeg_finish_decompress(&d.cinfo);
        jpeg_finish_compress(&c.cinfo);
        out.width = info.width;
        out.height = info.height;
    });
    if (!ok) {
        out = JpegEncoded();
        out.error = QString::fromLatin1(trap.message);
    }
    return out;
}

QString JpegColorModelName(JpegColorModel model) {
    switch (model) {
    case JpegColorModel::Grey:
        return QStringLiteral("greyscale");
    case JpegColorModel::RGB:
        return QStringLiteral("RGB");
    case JpegColorModel::YCbCr:
        return QStringLiteral("YCbCr");
    case JpegColorModel::CMYK:
        return QStringLiteral("CMYK");
    case JpegColorModel::YCCK:
        return QStringLiteral("YCCK");
    case JpegColorModel::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}
