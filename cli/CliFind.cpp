// find: the pictures that meet the find dialog's conditions, printed as list prints them.

#include "browser/FindConditions.h"
#include "cli/CliLibrary.h"
#include "cli/CliPicRows.h"

namespace {
// Implements find. runFind reads the title, memo, date-range, category and sort options into
// FindFields and turns them into conditions with BuildFindConditions. It hands those to
// PrintListing, the same output path as list. The category defaults to 1 and the sort to ID. An
// unknown option, or one lacking its values, is a usage error, and dates must be exactly
// YYYY-MM-DD.
bool parseDate(CliContext& ctx, const QString& text, QDate& date) {
    // Exactly the date: the ISO reading would take "2024-01-01junk" as well.
    date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) ctx.err << "not a date (YYYY-MM-DD): " << text << "\n";
    return date.isValid();
}

int runFind(CliContext& ctx) {
    FindFields fields;
    int category = 1;
    QString sort = QStringLiteral("ID");
    const QStringList textOptions = {"--memo1", "--memo2", "--memo3", "--memo4", "--memo5", "--title"};
    const QStringList& a = ctx.args;
    for (int i = 0; i < a.size(); ++i) {
        // indexOf maps the option to its slot in fields.texts: --memo1 to --memo5 are slots 0 to
        // 4, and --title is slot 5.
        const qsizetype text = textOptions.indexOf(a[i]);
        const bool hasValue = i + 1 < a.size();
        // --added and --modified take two values, FROM then TO, each in YYYY-MM-DD form.
        const bool hasRange = i + 2 < a.size();
        if (text >= 0 && hasValue) {
            fields.texts[size_t(text)] = a[++i];
        } else if (a[i] == QLatin1String("--added") && hasRange) {
            // The range flag is set before the dates parse, but a bad date returns at once, so a
            // half-filled range is never used.
            fields.addedRange = true;
            if (!parseDate(ctx, a[++i], fields.addedFrom) || !parseDate(ctx, a[++i], fields.addedTo))
                return CliUsage;
        } else if (a[i] == QLatin1String("--modified") && hasRange) {
            fields.modifiedRange = true;
            if (!parseDate(ctx, a[++i], fields.modifiedFrom) || !parseDate(ctx, a[++i], fields.modifiedTo))
                return CliUsage;
        } else if (a[i] == QLatin1String("--category") && hasValue) {
            if (!ParseId(ctx, a[++i], category)) return CliUsage;
        } else if (a[i] == QLatin1String("--sort") && hasValue) {
            // The sort column is passed on as given; PrintListing decides which columns it
            // accepts.
            sort = a[++i];
        } else {
            return CliUsage;
        }
    }
    return PrintListing(ctx, category, sort, BuildFindConditions(fields));
}

CliCommand reg("find",
               "[--title T] [--memo1 T] [--memo2 T] [--memo3 T] [--memo4 T] [--memo5 T] [--added FROM TO] [--modified FROM TO]"
               " [--category ID] [--sort COLUMN] [--json]",
               runFind);
} // namespace
