// edit: the viewer's editing operations on a stored picture, in the order given, then its save.

#include "browser/PictureCommands.h"
#include "cli/CliLibrary.h"
#include "cli/CliPicRows.h"
#include "editing/PictureOps.h"
#include "codecs/SourcePicture.h"
#include "editing/Resample.h"
#include "editing/TextStamp.h"
#include "shell/UnitGlobal.h"
#include "store/SaveEditedPicture.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <vector>

namespace {
// Implements edit. runEdit turns the options after the picture ID into a list of Operation values,
// each with its transform, an optional refusal check and an optional size forecast, all before the
// library opens. It then reads the picture and runs the operations in the given order, checking
// each with Refusal first. The result is saved once, through SaveEditedPicture with the global
// picture key. A parse error prints this usage string, and a refused or empty result stops before
// anything is written. The command registers as a GUI app because stamped text needs fonts.
const char* const EditUsage =
    "ID OPERATION... (--rotate DEG | --flip h|v | --grey | --bw | --contrast | --resize WxH[:FILTER]"
    " | --border W[:#RRGGBB] | --crop X,Y,W,H"
    " | --text TEXT [--font FAMILY:PIXELS[:bold]] [--angle DEG] [--color #RRGGBB] [--at X,Y]) [--json]";

// The Parse functions leave text empty; runEdit fills it in from the arguments afterwards.
struct Operation {
    QString text; // as given, for messages
    std::function<QImage(const QImage&)> apply;
    // Why the picture cannot take the operation; empty when it can. Not every operation has one.
    std::function<QString(const QImage&)> refuse = {};
    // The size of the result, worked out before it is made; the operations without one keep the
    // size or make it smaller.
    std::function<QSize(QSize)> resultSize = {};
};

// Why the picture cannot take the operation, this one's own reason or a result too large to read back.
QString Refusal(const Operation& op, const QImage& picture) {
    // The operation's own check runs first; only when it passes is the size tested, and an
    // operation with no resultSize is taken to keep the picture's size.
    if (QString refusal = op.refuse ? op.refuse(picture) : QString(); !refusal.isEmpty()) return refusal;
    const QSize result = op.resultSize ? op.resultSize(picture.size()) : picture.size();
    if (ReadableSize(result)) return {};
    // The forecast size is tested, not a made result, so the refusal comes before apply does any
    // work.
    return QStringLiteral("the result, %1 x %2, would have more pixels than can be read (at most %3 and %4 a side)")
        .arg(result.width())
        .arg(result.height())
        .arg(PictureMaxPixels)
        .arg(PictureMaxSide);
}

std::optional<Operation> ParseResize(const QString& value) {
    // WIDTHxHEIGHT with an optional ":NAME" filter; "800x600" uses ResampleFilter::None, and any
    // given name must be known to ResampleFilterByName.
    static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)(?::(\\w+))?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) return std::nullopt;
    bool wide = false, high = false;
    const QSize size(m.captured(1).toInt(&wide), m.captured(2).toInt(&high));
    const std::optional<ResampleFilter> filter =
        m.captured(3).isEmpty() ? ResampleFilter::None : ResampleFilterByName(m.captured(3));
    // toInt fails on digit runs too long for int, so wide and high catch overflow; the target size
    // itself must also be readable.
    if (!filter || !wide || !high || !ReadableSize(size)) return std::nullopt;
    return Operation{
        {}, [=](const QImage& p) { return Resample(p, size, *filter); }, {}, [=](QSize) { return size; }};
}

std::optional<Operation> ParseBorder(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^(\\d+)(?::(#[0-9A-Fa-f]{6}))?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) return std::nullopt;
    const int w = m.captured(1).toInt();
    const QColor colour = m.captured(2).isEmpty() ? QColor(Qt::black) : QColor(m.captured(2));
    // Border width is held to 1 to 100 pixels; the colour defaults to black, and the pattern lets
    // QColor see only the #RRGGBB form.
    if (w < 1 || w > 100) return std::nullopt;
    return Operation{{},
                     [=](const QImage& p) { return AddBorder(p, w, colour); },
                     {},
                     [=](QSize p) { return BorderedSize(p, w); }};
}

std::optional<Operation> ParseCrop(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^(\\d+),(\\d+),(\\d+),(\\d+)$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) return std::nullopt;
    bool ok[4];
    const QRect rect(m.captured(1).toInt(&ok[0]), m.captured(2).toInt(&ok[1]), m.captured(3).toInt(&ok[2]),
                     m.captured(4).toInt(&ok[3]));
    // A rectangle with zero width or height is refused here; no refuse check is given, so how the
    // rectangle meets the picture is left to CropPicture.
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || rect.isEmpty()) return std::nullopt;
    return Operation{{}, [=](const QImage& p) { return CropPicture(p, rect); }};
}

std::optional<Operation> ParseRotate(const QString& value) {
    bool ok = false;
    const double degrees = value.toDouble(&ok);
    if (!ok || !std::isfinite(degrees)) return std::nullopt;
    return Operation{{},
                     [=](const QImage& p) { return RotatePicture(p, degrees); },
                     {},
                     [=](QSize p) { return RotatedSize(p, degrees); }};
}

std::optional<Operation> ParseFlip(const QString& value) {
    // Only "h" and "v" are accepted; neither flip has a size forecast, so Refusal tests the
    // current size.
    if (value == QLatin1String("h")) return Operation{{}, FlipHorizontal};
    if (value == QLatin1String("v")) return Operation{{}, FlipVertical};
    return std::nullopt;
}

// What shapes a stamped text; each option may follow --text.
struct TextLook {
    QFont font = DefaultStampFont();
    QColor colour = DefaultStampColor();
    // Whole degrees only, unlike --rotate, which takes a fraction.
    int angle = 0;
    // Left at (0, 0) unless --at is given.
    QPoint at;
};

bool ParseTextShape(const QString& option, const QString& value, TextLook& look) {
    if (option == QLatin1String("--font")) {
        static const QRegularExpression form(QStringLiteral("^(.+):(\\d{1,4})(:bold)?$"));
        const QRegularExpressionMatch m = form.match(value);
        const int pixels = m.captured(2).toInt();
        // The greedy family part takes everything up to the last ":digits", so "Serif:24:bold"
        // gives family "Serif", 24 pixels and bold; the size must be 1 to 1000.
        if (!m.hasMatch() || pixels < 1 || pixels > 1000) return false;
        look.font = StampFont(m.captured(1), pixels, m.hasCaptured(3));
        return true;
    }
    if (option == QLatin1String("--angle")) {
        bool ok = false;
        look.angle = value.toInt(&ok);
        return ok;
    }
    if (option == QLatin1String("--color")) {
        static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        // The colour is set before the pattern is checked, but a false return makes ParseText give
        // up, so an unchecked colour is never used.
        look.colour = QColor(value);
        return form.match(value).hasMatch();
    }
    if (option == QLatin1String("--at")) {
        // Each coordinate may be negative and have up to six digits, as in "-10,20".
        static const QRegularExpression form(QStringLiteral("^(-?\\d{1,6}),(-?\\d{1,6})$"));
        const QRegularExpressionMatch m = form.match(value);
        look.at = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        return m.hasMatch();
    }
    return false;
}

// --text TEXT at args[i] and the options after it that shape it; `i` is left on the last one taken.
std::optional<Operation> ParseText(const QStringList& args, int& i, QString& given) {
    // --text as the last argument has no text, so it fails to parse.
    if (i + 1 >= args.size()) return std::nullopt;
    const QString text = args[++i];
    given += QLatin1Char(' ') + text;
    TextLook look;
    static const QStringList shapes{"--font", "--angle", "--color", "--at"};
    // Shape options are taken only while they directly follow; with --text Hi --angle 45 --grey,
    // this loop takes --angle 45 and leaves --grey for runEdit as the next operation.
    while (i + 1 < args.size() && shapes.contains(args[i + 1])) {
        const QString option = args[++i];
        given += QLatin1Char(' ') + option;
        if (i + 1 >= args.size()) return std::nullopt;
        given += QLatin1Char(' ') + args[++i];
        // given grows with each option and value before its check, so the error message ends at
        // the argument that failed.
        if (!ParseTextShape(option, args[i], look)) return std::nullopt;
    }
    Operation op{
        {},
        [=](const QImage& p) { return StampText(p, look.at, look.font, look.colour, look.angle, text); },
        [](const QImage& p) {
            // The check runs at edit time against the picture as earlier operations left it.
            return CanStampText(p.size()) ? QString()
                                          : QStringLiteral("the picture is smaller than %1 x %2")
                                                .arg(MinStampSize.width())
                                                .arg(MinStampSize.height());
        }};
    return op;
}

// The operations with a value, by option name.
std::optional<Operation> ParseValued(const QString& option, const QString& value) {
    using Parser = std::optional<Operation> (*)(const QString&);
    // Each of these options takes exactly one value, which runEdit consumes before calling here.
    static const std::pair<const char*, Parser> parsers[] = {
        {"--rotate", ParseRotate}, {"--flip", ParseFlip},     {"--resize", ParseResize},
        {"--border", ParseBorder}, {"--crop", ParseCrop},
    };
    for (const auto& [name, parse] : parsers)
        if (option == QLatin1String(name)) return parse(value);
    return std::nullopt;
}

std::optional<Operation> ParsePlain(const QString& option) {
    if (option == QLatin1String("--grey")) return Operation{{}, [](const QImage& p) { return ToGrey(p); }};
    if (option == QLatin1String("--bw")) return Operation{{}, [](const QImage& p) { return ToBlackWhite(p); }};
    if (option == QLatin1String("--contrast"))
        return Operation{{}, [](const QImage& p) { return Contrast(p, 50); }};
    return std::nullopt;
}

int BadArgument(CliContext& ctx, const QString& what) {
    ctx.err << "bad operation: " << what << "\n"
            << "usage: morvane-cli edit " << EditUsage << "\n";
    return CliUsage;
}

int runEdit(CliContext& ctx) {
    // At least an ID and one operation are needed.
    if (ctx.args.size() < 2) return CliUsage;
    int id = 0;
    if (!ParseId(ctx, ctx.args[0], id)) return CliUsage;
    std::vector<Operation> operations;
    for (int i = 1; i < ctx.args.size(); ++i) {
        const QString& option = ctx.args[i];
        // Plain options are tried first and --text has its own parser; anything else is read as an
        // option followed by one value.
        std::optional<Operation> op = ParsePlain(option);
        QString text = option;
        if (option == QLatin1String("--text")) {
            op = ParseText(ctx.args, i, text);
        } else if (!op) {
            // A valued option given last has nothing to take, so the message names it alone.
            if (i + 1 >= ctx.args.size()) return BadArgument(ctx, option);
            text += QLatin1Char(' ') + ctx.args[i + 1];
            op = ParseValued(option, ctx.args[++i]);
        }
        // text now holds the option and every argument it took, for this message and for later
        // refusals.
        if (!op) return BadArgument(ctx, text);
        op->text = text;
        operations.push_back(std::move(*op));
    }

    DbConnection conn;
    if (!OpenCliLibrary(ctx, conn)) return CliUsage;
    try {
        QString error;
        // A null image means the picture could not be read, and error holds the reason.
        QImage picture = ReadPictureImage(conn, id, &error);
        if (picture.isNull()) {
            ctx.err << id << ": " << error << "\n";
            return CliItemFailed;
        }
        // Nothing is written unless every operation gave a picture.
        for (const Operation& op : operations) {
            if (const QString refusal = Refusal(op, picture); !refusal.isEmpty()) {
                ctx.err << id << ": " << op.text << ": " << refusal << "\n";
                return CliItemFailed;
            }
            // Each operation sees the previous one's result, so order matters: cropping then
            // rotating differs from rotating then cropping.
            picture = op.apply(picture);
            if (picture.isNull()) {
                ctx.err << id << ": " << op.text << " leaves no picture\n";
                return CliItemFailed;
            }
        }
        // Saved once, only after every operation has given a picture.
        const EditedSave saved = SaveEditedPicture(conn, id, picture, Global->PicKey);
        if (!saved.ok()) {
            ctx.err << id << ": not saved: " << saved.error << "\n";
            return CliItemFailed;
        }
        // The row is read back after the save and printed the way list prints rows.
        PrintPicRows(ctx, {*ReadPicRow(conn, id)});
    } catch (const DbError& e) {
        ctx.err << id << ": " << e.message << "\n";
        return CliItemFailed;
    }
    return CliOk;
}

CliCommand reg("edit", EditUsage, runEdit, CliApp::Gui);
} // namespace
