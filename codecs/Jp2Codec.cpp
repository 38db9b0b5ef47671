/*
 * Decodes and encodes JPEG 2000 through openjpeg, reading from and writing to memory through
 * MemoryStream. Decoding first lets RefuseJp2Header check the declared size. Jp2Reader then reads
 * the header, and the sizes openjpeg reports are checked again. The pixels are then decoded on one
 * of three paths: tile by tile for pictures of small tiles, band by band with a fresh reader per
 * band for pictures of large tiles, and band by band from one reader for a single tile. FillArea
 * turns each decoded piece into RGB32 or ARGB32 through ComponentSampler. Encoding copies a QImage
 * into 8-bit components and writes a single lossless layer.
 */
#include "codecs/Jp2Codec.h"

#include "codecs/Jp2Header.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Codec and stream handles share one C type, so each carries its own deleter.
using CodecPtr = std::unique_ptr<opj_codec_t, decltype(&opj_destroy_codec)>;
using StreamPtr = std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)>;
using ImagePtr = std::unique_ptr<opj_image_t, decltype(&opj_image_destroy)>;

// openjpeg reports through callbacks; the first error is the one worth showing.
void CollectError(const char* message, void* user) {
    auto* text = static_cast<QString*>(user);
    if (text->isEmpty()) *text = QString::fromLocal8Bit(message).trimmed();
}
void IgnoreMessage(const char*, void*) {}

void RouteMessages(opj_codec_t* codec, QString* errorText) {
    opj_set_error_handler(codec, CollectError, errorText);
    opj_set_warning_handler(codec, IgnoreMessage, nullptr);
    opj_set_info_handler(codec, IgnoreMessage, nullptr);
}

// A byte buffer as an openjpeg stream; reads past the end report the end, writes grow the buffer.
struct MemoryStream {
    QByteArray bytes;
    qint64 position = 0;

    static OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* user) {
        auto* self = static_cast<MemoryStream*>(user);
        const qint64 left = self->bytes.size() - self->position;
        // Returning (OPJ_SIZE_T)-1 is how openjpeg's read callbacks signal the end of the stream.
        if (left <= 0) return OPJ_SIZE_T(-1);
        const qint64 n = std::min<qint64>(left, qint64(count));
        std::memcpy(buffer, self->bytes.constData() + self->position, size_t(n));
        self->position += n;
        return OPJ_SIZE_T(n);
    }
    static OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T count, void* user) {
        auto* self = static_cast<MemoryStream*>(user);
        const qint64 end = self->position + qint64(count);
        // A write that starts past the end, after a seek, leaves a gap that is filled with zero
        // bytes.
        if (end > self->bytes.size()) self->bytes.resize(end, '\0');
        std::memcpy(self->bytes.data() + self->position, buffer, count);
        self->position = end;
        return count;
    }
    static OPJ_OFF_T Skip(OPJ_OFF_T count, void* user) {
        auto* self = static_cast<MemoryStream*>(user);
        // A negative skip stops at the start of the buffer.
        self->position = std::max<qint64>(0, self->position + count);
        return count;
    }
    static OPJ_BOOL Seek(OPJ_OFF_T offset, void* user) {
        auto* self = static_cast<MemoryStream*>(user);
        if (offset < 0) return OPJ_FALSE;
        self->position = offset;
        return OPJ_TRUE;
    }

    StreamPtr open(bool input) {
        StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE),
                         opj_stream_destroy);
        // The stream keeps a raw pointer to this MemoryStream and no free function, so this object
        // must outlive the stream it opens.
        opj_stream_set_user_data(stream.get(), this, nullptr);
        if (input) {
            // openjpeg learns the total length up front, since it never sees the QByteArray
            // itself.
            opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(bytes.size()));
            opj_stream_set_read_function(stream.get(), Read);
        } else {
            opj_stream_set_write_function(stream.get(), Write);
        }
        opj_stream_set_skip_function(stream.get(), Skip);
        opj_stream_set_seek_function(stream.get(), Seek);
        return stream;
    }
};

OPJ_CODEC_FORMAT CodecFormat(Jp2Container container) {
    return container == Jp2Container::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K;
}

struct GridPoint {
    OPJ_UINT32 x = 0, y = 0;
};

// One component read at picture coordinates, as 8 bits, whatever its precision, sign and subsampling.
class ComponentSampler {
public:
    ComponentSampler(GridPoint origin, const opj_image_comp_t& comp)
        : comp_(comp), originX_(origin.x), originY_(origin.y) {
        // Clamping the precision to 1..31 keeps both shifts within a 64-bit value. For a signed
        // 12-bit component, offset_ is 2048 and maxValue_ is 4095, so a sample of -2048 maps to 0.
        const int prec = std::clamp<int>(int(comp.prec), 1, 31);
        offset_ = comp.sgnd ? qint64(1) << (prec - 1) : 0;
        maxValue_ = (qint64(1) << prec) - 1;
    }
    int operator()(int x, int y) const {
        // The picture coordinate is moved onto the reference grid, divided by the subsampling step
        // and made relative to the component's own origin. It is then clamped to the edges, so a
        // subsampled chroma plane of half width serves two pixels with each sample.
        const int cx = std::clamp<int>(int((originX_ + x) / comp_.dx) - int(comp_.x0), 0, int(comp_.w) - 1);
        const int cy = std::clamp<int>(int((originY_ + y) / comp_.dy) - int(comp_.y0), 0, int(comp_.h) - 1);
        const qint64 v = std::clamp<qint64>(comp_.data[qint64(cy) * comp_.w + cx] + offset_, 0, maxValue_);
        // The sample is scaled to 0..255 with rounding. At 8 bits this is the identity:
        // (v*255+127)/255 = v. At 12 bits, 4095 maps to 255 and 2048 maps to 128.
        return int((v * 255 + maxValue_ / 2) / maxValue_);
    }

private:
    const opj_image_comp_t& comp_;
    OPJ_UINT32 originX_, originY_;
    qint64 offset_ = 0, maxValue_ = 255;
};

int Clamp8(double v) {
    return std::clamp(int(v + 0.5), 0, 255);
}

QRgb YccToRgb(int y, int cb, int cr) {
    const double b = cb - 128.0, r = cr - 128.0;
    // These are the full-range YCbCr coefficients also used by JFIF. A neutral sample (y=128,
    // cb=cr=128) gives grey 128.
    return qRgb(Clamp8(y + 1.402 * r), Clamp8(y - 0.344136 * b - 0.714136 * r), Clamp8(y + 1.772 * b));
}

QRgb CmykToRgb(int c, int m, int y, int k) {
    // Ink is subtracted without any colour profile. For example, c=255 with no other ink gives
    // cyan, (0,255,255), and k=255 gives black whatever the other inks are.
    return qRgb((255 - c) * (255 - k) / 255, (255 - m) * (255 - k) / 255, (255 - y) * (255 - k) / 255);
}

// openjpeg leaves the colour space unspecified in many codestreams; subsampled chroma means YCbCr.
bool IsYcc(const opj_image_t& image) {
    if (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC) return true;
    // A picture of unspecified colour space counts as YCbCr only when its second component is
    // subsampled. Full-size unspecified components are taken as RGB.
    return image.color_space == OPJ_CLRSPC_UNSPECIFIED && image.numcomps >= 3 &&
           (image.comps[1].dx > 1 || image.comps[1].dy > 1);
}

template <class ColourAt>
void FillPixels(QImage& out, const QRect& area, ColourAt colourAt, const ComponentSampler* alphaAt) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb rgb = colourAt(x, y);
            // The alpha sampler's value replaces the top byte of the colour.
            line[x] = alphaAt ? (rgb & RGB_MASK) | QRgb((*alphaAt)(x, y)) << 24 : rgb;
        }
    }
}

bool HasAlpha(const opj_image_t& image) {
    const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && image.numcomps >= 4;
    // Any component beyond the colour ones is taken as alpha. CMYK needs a fifth component,
    // three-channel colour a fourth, and grey a second (grey + alpha).
    return image.numcomps > (cmyk ? 4u : image.numcomps >= 3 ? 3u : 1u);
}

// The area of `out` that the components as last decoded hold; `origin` is where the picture starts on
// the reference grid (decoding a band or a tile moves the image's own).
void FillArea(const opj_image_t& image, GridPoint origin, QImage& out, const QRect& area) {
    std::vector<ComponentSampler> at;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
        at.emplace_back(origin, image.comps[i]);
    const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && at.size() >= 4;
    const bool colour = at.size() >= 3;
    // The index follows HasAlpha: the first component after the colour components.
    const ComponentSampler* alphaAt = HasAlpha(image) ? &at[cmyk ? 4 : colour ? 3 : 1] : nullptr;
    if (cmyk)
        FillPixels(
            out, area,
            [&](int x, int y) { return CmykToRgb(at[0](x, y), at[1](x, y), at[2](x, y), at[3](x, y)); },
            alphaAt);
    else if (colour && IsYcc(image))
        FillPixels(
            out, area, [&](int x, int y) { return YccToRgb(at[0](x, y), at[1](x, y), at[2](x, y)); },
            alphaAt);
    else if (colour)
        FillPixels(
            out, area, [&](int x, int y) { return qRgb(at[0](x, y), at[1](x, y), at[2](x, y)); }, alphaAt);
    else
        FillPixels(
            out, area, [&](int x, int y) { return qRgb(at[0](x, y), at[0](x, y), at[0](x, y)); }, alphaAt);
}

// openjpeg holds four bytes a sample of what it decodes, several times the picture for a whole one.
// Pictures are decoded in bands of rows of about this many samples; a picture of small tiles tile
// by tile.
constexpr qint64 BandSamples = qint64(8) << 20;

struct TileGrid {
    OPJ_UINT32 count = 1;
    qint64 samples = 0; // in one tile, all components
};

// When openjpeg gives no codestream info, the picture counts as one tile, which sends DecodeJp2
// down the single-reader band path.
TileGrid TilesOf(opj_codec_t* codec, const opj_image_t& image) {
    const std::unique_ptr<opj_codestream_info_v2_t, void (*)(opj_codestream_info_v2_t*)> info(
        opj_get_cstr_info(codec), [](opj_codestream_info_v2_t* i) { opj_destroy_cstr_info(&i); });
    if (!info) return {};
    // samples is the size of one full tile in all components, which DecodeJp2 compares with
    // BandSamples.
    return {info->tw * info->th, qint64(info->tdx) * info->tdy * image.numcomps};
}

int BandRows(const opj_image_t& image) {
    const int height = int(image.y1 - image.y0);
    // Bands are asked for in signed coordinates.
    if (std::max(image.x1, image.y1) > OPJ_UINT32(INT32_MAX)) return height;
    const qint64 rowSamples = qint64(image.x1 - image.x0) * image.numcomps;
    // Bands are a multiple of 64 rows, at least 64. For example, a picture 10000 wide with 3
    // components gives 8388608 / 30000 = 279, which rounds down to 256 rows per band.
    return int(std::clamp<qint64>(BandSamples / rowSamples / 64 * 64, 64, height));
}

bool HoldsData(const opj_image_t& image) {
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i)
        if (!image.comps[i].data || image.comps[i].w == 0 || image.comps[i].h == 0) return false;
    return true;
}

// A decoder over the file's bytes with the header read; `errorText` gets openjpeg's first error.
struct Jp2Reader {
    MemoryStream source;
    StreamPtr stream{nullptr, opj_stream_destroy};
    CodecPtr codec{nullptr, opj_destroy_codec};
    ImagePtr image{nullptr, opj_image_destroy};

    // The bytes are held in `source`, which the stream reads through its pointer to this object.
    Jp2Reader(const QByteArray& bytes, Jp2Container container, QString* errorText) : source{bytes} {
        stream = source.open(true);
        codec.reset(opj_create_decompress(CodecFormat(container)));
        RouteMessages(codec.get(), errorText);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t* header = nullptr;
        // `image` stays null unless both setup and header succeed. DecodeJp2 checks this and
        // reports it as a damaged header.
        if (opj_setup_decoder(codec.get(), &parameters) && opj_read_header(stream.get(), codec.get(), &header))
            image.reset(header);
    }
    Jp2Reader(const Jp2Reader&) = delete; // the stream points at `source`

    // Decodes rows [top, bottom) of the picture into `out`; the whole picture when they are all of it.
    bool decodeBand(GridPoint origin, int top, int bottom, QImage& out) {
        // A decode area is set only for a partial band. Its horizontal end is the image's x1, so
        // each band spans the full width.
        if (bottom - top < out.height() &&
            !opj_set_decode_area(codec.get(), image.get(), OPJ_INT32(origin.x), OPJ_INT32(origin.y) + top,
                                 OPJ_INT32(image->x1), OPJ_INT32(origin.y) + bottom))
            return false;
        if (!opj_decode(codec.get(), stream.get(), image.get()) || !HoldsData(*image)) return false;
        // The decoded components hold just this band, and FillArea places them at rows top..bottom
        // of `out`.
        FillArea(*image, origin, out, QRect(0, top, out.width(), bottom - top));
        return true;
    }
};

} // namespace

SourcePicture DecodeJp2(const QByteArray& bytes, Jp2Container container) {
    SourcePicture result;
    // This check runs before openjpeg sees the bytes, because openjpeg builds its per-tile
    // structures while it reads the header.
    if (const QString refused = RefuseJp2Header(bytes, container); !refused.isEmpty()) {
        result.error = QStringLiteral("cannot read JPEG 2000 picture: %1").arg(refused);
        return result;
    }
    QString errorText;
    // fail drops anything already in `result` and prefers openjpeg's first error over the fallback
    // text.
    auto fail = [&](const QString& fallback) {
        result = {};
        result.error = QStringLiteral("cannot read JPEG 2000 picture: %1")
                           .arg(errorText.isEmpty() ? fallback : errorText);
        return result;
    };
    Jp2Reader reader(bytes, container, &errorText);
    if (!reader.image) return fail(QStringLiteral("damaged header"));
    const opj_image_t& image = *reader.image;
    const qint64 w = qint64(image.x1) - image.x0, h = qint64(image.y1) - image.y0;
    if (w <= 0 || h <= 0 || image.numcomps == 0) return fail(QStringLiteral("empty picture"));
    // The same limits are checked again, against the header as openjpeg read it.
    if (w > PictureMaxSide || h > PictureMaxSide || w * h > PictureMaxPixels)
        return fail(QStringLiteral("%1 x %2 is too large").arg(w).arg(h));
    QImage out(int(w), int(h), HasAlpha(image) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) return fail(QStringLiteral("not enough memory"));
    const GridPoint origin{image.x0, image.y0};
    const TileGrid tiles = TilesOf(reader.codec.get(), image);
    const int band = BandRows(image);
    // Tiles are decoded one at a time when each fits within BandSamples. For example, 1024 x 1024
    // tiles of 3 components hold 3M samples, under the 8M limit.
    if (tiles.count > 1 && tiles.samples <= BandSamples) {
        for (OPJ_UINT32 tile = 0; tile < tiles.count; ++tile) {
            // opj_get_decoded_tile moves the image's x0..y1 to the tile's bounds, so the area is
            // computed from them relative to the picture's origin. It is clipped to `out` because
            // edge tiles can reach past the picture.
            if (!opj_get_decoded_tile(reader.codec.get(), reader.stream.get(), reader.image.get(), tile) ||
                !HoldsData(image))
                return fail(QStringLiteral("damaged data"));
            const QRect area(QPoint(int(image.x0 - origin.x), int(image.y0 - origin.y)),
                             QPoint(int(image.x1 - origin.x) - 1, int(image.y1 - origin.y) - 1));
            FillArea(image, origin, out, area & out.rect());
        }
    } else if (tiles.count > 1) {
        // openjpeg decodes area after area from one decoder only in a picture of one tile: each band
        // of large tiles gets a decoder of its own, which skips the parts of the stream it needs not.
        for (int top = 0; top < h; top += band) {
            // Each band reader parses the header again and shares errorText, which keeps only the
            // first error.
            Jp2Reader bandReader(bytes, container, &errorText);
            if (!bandReader.image || !bandReader.decodeBand(origin, top, int(std::min<qint64>(top + band, h)), out))
                return fail(QStringLiteral("damaged data"));
        }
    } else {
        for (int top = 0; top < h; top += band)
            if (!reader.decodeBand(origin, top, int(std::min<qint64>(top + band, h)), out))
                return fail(QStringLiteral("damaged data"));
        // After the last band, the rest of the codestream is read. A failure there also fails the
        // decode.
        if (!opj_end_decompress(reader.codec.get(), reader.stream.get())) return fail(QStringLiteral("damaged data"));
    }

    result.image = std::move(out);
    result.samplesPerPixel = int(image.numcomps);
    // The depth reported is that of the first component, even when other components differ.
    result.bitsPerSample = int(image.comps[0].prec);
    return result;
}

EncodedFile EncodeJp2(const QImage& image, Jp2Container container) {
    EncodedFile result;
    if (image.isNull()) {
        result.error = QStringLiteral("no picture to write");
        return result;
    }
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const bool alpha = image.hasAlphaChannel();
    const int componentCount = grey ? 1 : alpha ? 4 : 3;
    // Grey pictures are passed through as they are. Everything else is made 32-bit, so that each
    // row can be read as QRgb values.
    const QImage source =
        grey ? image : image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = source.width(), h = source.height();

    // All four entries are set, but opj_image_create only reads the first componentCount of them.
    opj_image_cmptparm_t parameters[4] = {};
    for (auto& p : parameters) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(w);
        p.h = OPJ_UINT32(h);
        p.prec = 8;
    }
    const ImagePtr picture(
        opj_image_create(OPJ_UINT32(componentCount), parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB),
        opj_image_destroy);
    if (!picture) {
        result.error = QStringLiteral("not enough memory");
        return result;
    }
    // The picture's area on the reference grid ends at its own size.
    picture->x1 = OPJ_UINT32(w);
    picture->y1 = OPJ_UINT32(h);
    // Marking the fourth component as alpha lets readers take it as opacity rather than a colour.
    if (alpha) picture->comps[3].alpha = 1;
    for (int y = 0; y < h; ++y) {
        const qint64 row = qint64(y) * w;
        if (grey) {
            const uchar* line = source.constScanLine(y);
            for (int x = 0; x < w; ++x)
                picture->comps[0].data[row + x] = line[x];
            continue;
        }
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            picture->comps[0].data[row + x] = qRed(line[x]);
            picture->comps[1].data[row + x] = qGreen(line[x]);
            picture->comps[2].data[row + x] = qBlue(line[x]);
            if (alpha) picture->comps[3].data[row + x] = qAlpha(line[x]);
        }
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    // A rate of 0 sets no compression target. With openjpeg's default reversible wavelet, the
    // single layer keeps every sample.
    settings.tcp_rates[0] = 0; // lossless
    settings.cp_disto_alloc = 1;
    // The multiple-component colour transform applies only to three or more components.
    settings.tcp_mct = componentCount >= 3 ? 1 : 0;
    // Each resolution level halves the picture; small pictures allow fewer levels.
    while (settings.numresolution > 1 && (1 << (settings.numresolution - 1)) > std::min(w, h))
        --settings.numresolution;

    QString errorText;
    const CodecPtr codec(opj_create_compress(CodecFormat(container)), opj_destroy_codec);
    RouteMessages(codec.get(), &errorText);
    MemoryStream sink;
    const StreamPtr stream = sink.open(false);
    // The chain stops at the first step that fails. openjpeg's error text, if any, explains it.
    const bool written = opj_setup_encoder(codec.get(), &settings, picture.get()) &&
                         opj_start_compress(codec.get(), picture.get(), stream.get()) &&
                         opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    if (!written) {
        result.error = QStringLiteral("cannot write JPEG 2000 picture: %1")
                           .arg(errorText.isEmpty() ? QStringLiteral("encoder failed") : errorText);
        return result;
    }
    // The sink grew with every write, so its bytes are the whole file.
    result.data = std::move(sink.bytes);
    return result;
}
