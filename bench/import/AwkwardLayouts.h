#pragma once
// Small files whose layout makes a reader hold more than the picture: each is made row by row (or
// from a flat colour), so that making it costs the benchmark little memory of its own.

#include "codecs/WebpCodec.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <jpeglib.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace layouts {

// A smooth ramp sample: channel c of pixel (x, y) on a side of `side`.
inline int Ramp(int c, int x, int y, int side) {
    switch (c % 4) {
    case 0:
        return x * 255 / side;
    case 1:
        return y * 255 / side;
    case 2:
        return (x + y) * 255 / (2 * side);
    default:
        return 255 - x * 127 / side;
    }
}

// A progressive JPEG, every component at full resolution: RGB written as YCbCr 4:4:4, or CMYK.
inline QByteArray ProgressiveJpeg(int side, bool cmyk) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &out, &length);
    cinfo.image_width = JDIMENSION(side);
    cinfo.image_height = JDIMENSION(side);
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(side) * size_t(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < cinfo.input_components; ++c)
                row[size_t(x) * size_t(cinfo.input_components) + size_t(c)] = JSAMPLE(Ramp(c, x, y, side));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(length));
    std::free(out);
    return bytes;
}

// RGBA, 16 bits a sample, the whole picture one deflate strip; or grey as 32-bit floats in
// 64-row strips, which the RGBA interface does not take.
inline bool WriteTiff(const QString& path, int side, bool floatGrey) {
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff) return false;
    const int samples = floatGrey ? 1 : 4;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(floatGrey ? 32 : 16));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(floatGrey ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, floatGrey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(floatGrey ? 64 : side));
    if (!floatGrey) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    std::vector<uint16_t> deep(size_t(side) * size_t(samples));
    std::vector<float> grey(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (floatGrey) grey[size_t(x)] = float(Ramp(0, x, y, side)) / 255.0f;
            for (int c = 0; c < samples && !floatGrey; ++c)
                deep[size_t(x) * 4 + size_t(c)] = uint16_t(Ramp(c, x, y, side) * 257);
        }
        void* row = floatGrey ? static_cast<void*>(grey.data()) : static_cast<void*>(deep.data());
        if (TIFFWriteScanline(tiff, row, uint32_t(y)) < 0) return TIFFClose(tiff), false;
    }
    TIFFClose(tiff);
    return true;
}

// An RGB JPEG 2000 codestream in two tiles, all but the last row and the last row, of one flat colour.
inline QByteArray TwoTileJp2(int side) {
    opj_image_cmptparm_t parameters[3] = {};
    for (auto& p : parameters) {
        p.dx = p.dy = 1;
        p.w = p.h = OPJ_UINT32(side);
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
    image->x1 = image->y1 = OPJ_UINT32(side);
    for (int c = 0; c < 3; ++c)
        std::fill_n(image->comps[c].data, qint64(side) * side, 60 * (c + 1));
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    settings.tile_size_on = OPJ_TRUE;
    settings.cp_tdx = side;
    settings.cp_tdy = side - 1;
    QByteArray bytes;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &bytes, nullptr);
    opj_stream_set_write_function(stream, [](void* buffer, OPJ_SIZE_T count, void* user) -> OPJ_SIZE_T {
        static_cast<QByteArray*>(user)->append(static_cast<const char*>(buffer), qsizetype(count));
        return count;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T count, void*) -> OPJ_OFF_T { return count; });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T, void*) -> OPJ_BOOL { return OPJ_FALSE; });
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? bytes : QByteArray();
}

// An animated WebP whose canvas is side x side and whose one frame is a single pixel.
inline QByteArray AnimatedWebpOnePixel(int side) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    const QByteArray still = EncodeWebp(pixel, 90).data;
    const QByteArray frameData = still.mid(12); // the "VP8 " chunk of the still file
    auto le = [](quint32 v, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[i] = char(v >> (8 * i));
        return out;
    };
    auto chunk = [&](const char* tag, const QByteArray& payload) {
        return QByteArray(tag, 4) + le(quint32(payload.size()), 4) + payload + QByteArray(payload.size() % 2, '\0');
    };
    const QByteArray vp8x = le(0x02, 4) + le(quint32(side - 1), 3) + le(quint32(side - 1), 3);
    const QByteArray anim = le(0, 4) + le(0, 2);
    const QByteArray anmf = le(0, 3) + le(0, 3) + le(0, 3) + le(0, 3) + le(100, 3) + le(0, 1) + frameData;
    const QByteArray body = "WEBP" + chunk("VP8X", vp8x) + chunk("ANIM", anim) + chunk("ANMF", anmf);
    return "RIFF" + le(quint32(body.size()), 4) + body;
}

} // namespace layouts
