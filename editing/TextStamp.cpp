#include "editing/TextStamp.h"

#include "editing/PictureOps.h"

#include <QFontMetrics>
#include <QPainter>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

constexpr int LayerMargin = 10;
const QString SongName = QStringLiteral("宋体");
constexpr FcChar32 SongGlyph = 0x5B8B; // 宋: a face with this glyph draws Chinese text

// The family fontconfig picks for `pattern` when that family has Chinese glyphs; empty otherwise.
QString CjkFamilyFor(const char* pattern) {
    using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
    PatternPtr wanted(FcNameParse(reinterpret_cast<const FcChar8*>(pattern)), FcPatternDestroy);
    if (!wanted) return {};
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    PatternPtr found(FcFontMatch(nullptr, wanted.get(), &result), FcPatternDestroy);
    if (!found) return {};
    FcCharSet* charset = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetCharSet(found.get(), FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, SongGlyph) ||
        FcPatternGetString(found.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

QString SongFamily() {
    // fontconfig answers a name it does not know with its default face, so a named face counts
    // only when it is the one found.
    for (const char* name : {"宋体", "SimSun"})
        if (CjkFamilyFor(name) == QString::fromUtf8(name)) return QString::fromUtf8(name);
    // Linux desktops rarely carry 宋体 itself; its Song-style stand-in is a serif CJK face.
    for (const char* pattern : {"serif:lang=zh-cn", "sans-serif:lang=zh-cn", ":lang=zh"}) {
        const QString family = CjkFamilyFor(pattern);
        if (!family.isEmpty()) return family;
    }
    return SongName;
}

} // namespace

QFont StampFont(const QString& family, int pixels, bool bold) {
    static const QString song = SongFamily();
    QFont font(family == SongName ? song : family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont DefaultStampFont() {
    return StampFont(SongName, 16, true);
}

bool CanStampText(QSize picture) {
    return picture.width() >= MinStampSize.width() && picture.height() >= MinStampSize.height();
}

void DrawRotatedText(QImage& layer, const QFont& font, const QColor& colour, int angle, const QString& text) {
    QImage canvas(layer.size(), QImage::Format_RGB32);
    if (canvas.isNull()) {
        layer = QImage();
        return;
    }
    canvas.fill(Qt::white);
    QFont unsmoothed(font);
    unsmoothed.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(unsmoothed, &canvas);
    const int x = (canvas.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (canvas.height() - metrics.height()) / 2;
    {
        QPainter painter(&canvas);
        painter.setFont(unsmoothed);
        painter.setPen(QColor(colour.red(), colour.green(), colour.blue()));
        // The starting point is the top-left corner of the line's cell; the line turns about it.
        painter.translate(x, y);
        painter.rotate(-angle);
        painter.drawText(QPoint(0, metrics.ascent()), text);
    }
    layer = canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb white = qRgb(255, 255, 255);
    for (int row = 0; row < layer.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(layer.scanLine(row));
        for (int column = 0; column < layer.width(); ++column)
            if (pixels[column] == white) pixels[column] = 0;
    }
}

QImage TextLayerPicture(QSize size, const QFont& font, const QColor& colour, int angle, const QString& text) {
    QImage layer(size, QImage::Format_RGB32);
    DrawRotatedText(layer, font, colour, angle, text);
    return layer;
}

QRect TextLayerRect(QPoint position, QSize picture) {
    return QRect(position, picture - QSize(LayerMargin, LayerMargin));
}

QImage StampText(const QImage& picture, QPoint position, const QFont& font, const QColor& colour, int angle,
                 const QString& text) {
    if (!CanStampText(picture.size())) return QImage();
    const QImage layer = TextLayerPicture(picture.size(), font, colour, angle, text);
    if (layer.isNull()) return layer; // no memory for a layer of that size
    return MergeLayer(picture, layer, TextLayerRect(position, picture.size()));
}
