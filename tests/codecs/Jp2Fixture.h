/*
 * Builds an openjpeg image from per-component settings, fills every sample from a caller's
 * function, and compresses it into a bare J2K codestream at a file path. Each component keeps its
 * own subsampling, precision and sign, so one call can write planes of mixed depth or reduced
 * size. A tile size turns tiling on; without one the picture is a single tile. Any failure in
 * setup or encoding stops the whole test run, after the codec, stream and image are released.
 */
#pragma once
// JPEG 2000 codestreams as openjpeg itself writes them, for the reader's tests.

#include <QFile>
#include <QSize>

#include <openjpeg.h>

#include <functional>
#include <vector>

struct Component {
    int subsampling = 1;
    int precision = 8;
    bool isSigned = false;
};

// A bare codestream of the components given, written by openjpeg itself into `path`.
inline void WriteCodestream(const QString& path, QSize size, const std::vector<Component>& components,
                            const std::function<int(int component, int x, int y)>& value, QSize tile = {}) {
    std::vector<opj_image_cmptparm_t> parameters(components.size());
    for (size_t i = 0; i < components.size(); ++i) {
        auto& p = parameters[i];
        p = {};
        p.dx = p.dy = OPJ_UINT32(components[i].subsampling);
        // Rounds up, so a partial block still gets a sample: a width of 5 with subsampling 2 gives
        // (5 + 1) / 2 = 3 columns.
        p.w = OPJ_UINT32((size.width() + components[i].subsampling - 1) / components[i].subsampling);
        p.h = OPJ_UINT32((size.height() + components[i].subsampling - 1) / components[i].subsampling);
        p.prec = OPJ_UINT32(components[i].precision);
        p.sgnd = components[i].isSigned;
    }
    opj_image_t* image =
        opj_image_create(OPJ_UINT32(components.size()), parameters.data(), OPJ_CLRSPC_UNSPECIFIED);
    // The reference grid spans the full picture while each component keeps its own reduced size
    // from the parameters above.
    image->x1 = OPJ_UINT32(size.width());
    image->y1 = OPJ_UINT32(size.height());
    for (size_t i = 0; i < components.size(); ++i)
        for (OPJ_UINT32 y = 0; y < image->comps[i].h; ++y)
            for (OPJ_UINT32 x = 0; x < image->comps[i].w; ++x)
                image->comps[i].data[y * image->comps[i].w + x] = value(int(i), int(x), int(y));
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    settings.numresolution = 3;
    // A default QSize is invalid, so leaving `tile` out writes an untiled codestream.
    if (tile.isValid()) {
        settings.tile_size_on = OPJ_TRUE;
        settings.cp_tdx = tile.width();
        settings.cp_tdy = tile.height();
    }
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_stream_t* stream =
        opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_FALSE);
    // The && chain stops at the first failed step; cleanup below runs either way before the fatal
    // message.
    const bool written = opj_setup_encoder(codec, &settings, image) &&
                         opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                         opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!written) qFatal("codestream fixture not written");
}
