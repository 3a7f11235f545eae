/*
 * Builds the statements of the simple search, where one word is looked for in many text columns at
 * once and may be narrowed by file size and song length. Statement joins the three parts with AND
 * on the standard record query, while SubtrackStatement tests the word alone on the subtrack
 * columns. Column names and limits are fixed here; the word, size and length come from the caller.
 */
#include "SimpleSearch.h"

#include "DBEStatements.h"

namespace {

constexpr const char *kFileColumns[] = {"tblDetail.artist",     "tblDetail.featured_artist",
                                        "tblDetail.title",      "tblDetail.subtitle",
                                        "tblDetail.remix",      "tblDetail.album",
                                        "tblDetail.composer",   "tblDetail.lyricist",
                                        "tblDetail.genre",      "tblDetail.mood",
                                        "tblDetail.preference", "tblDetail.situation",
                                        "tblDetail.tempo",      "tblDetail.path",
                                        "tblDetail.filename",   "tblDetail.org_artist",
                                        "tblDetail.org_title",  "tblDetail.org_lyricist"};

// Not a copy of the file list: band_orch and conductor are searched only here, while album, path,
// filename and the org_ columns are searched only on files.
constexpr const char *kSubtrackColumns[] = {
    "tblMix.artist",   "tblMix.title",    "tblMix.remix",      "tblMix.featured_artist", "tblMix.subtitle",
    "tblMix.genre",    "tblMix.mood",     "tblMix.preference", "tblMix.situation",       "tblMix.tempo",
    "tblMix.lyricist", "tblMix.composer", "tblMix.band_orch",  "tblMix.conductor"};

// The array size is deduced from the argument, so a column can be added to either list without
// changing a count. One matching column is enough, as the tests are joined with OR.
template <std::size_t N>
TSqlCondition anyColumn(const char *const (&columns)[N], const QString &word, bool exact)
{
    // "*" and "?" typed are wildcards; unless exact, the word matches anywhere.
    const QString typed = exact ? word : QLatin1Char('*') + word + QLatin1Char('*');
    TSqlCondition any;
    for (const char *column : columns)
        any = any.Or(TSqlCondition::Like(QString::fromLatin1(column), typed, true));
    return any;
}

// The limits are in bytes: 1048576 is 1 MB, 4194304 is 4 MB and 8388608 is 8 MB. Medium has no
// lower limit, so it includes the small files.
TSqlCondition sizeCondition(const TSimpleSearchChoice &c)
{
    const QString column = QStringLiteral("tblDetail.filesize");
    switch (c.SizeClass) {
    case TSimpleSearchChoice::Small:
        return TSqlCondition::Compare(column, QStringLiteral("<"), 1048576);
    case TSimpleSearchChoice::Medium:
        return TSqlCondition::Compare(column, QStringLiteral("<"), 4194304);
    case TSimpleSearchChoice::Large:
        return TSqlCondition::Compare(column, QStringLiteral(">="), 8388608);
    case TSimpleSearchChoice::Specified:
        // The size is typed in KB; the library holds bytes.
        return TSqlCondition::Compare(column, c.SizeAtMost ? QStringLiteral("<=") : QStringLiteral(">="),
                                      c.SizeKB * 1024);
    default:
        return {};
    }
}

// The limits are in seconds, so 60, 240 and 480 are 1, 4 and 8 minutes; Medium again includes
// Small.
TSqlCondition lengthCondition(const TSimpleSearchChoice &c)
{
    const QString column = QStringLiteral("tblDetail.songlength");
    switch (c.LengthClass) {
    case TSimpleSearchChoice::Small:
        return TSqlCondition::Compare(column, QStringLiteral("<"), 60);
    case TSimpleSearchChoice::Medium:
        return TSqlCondition::Compare(column, QStringLiteral("<"), 240);
    case TSimpleSearchChoice::Large:
        return TSqlCondition::Compare(column, QStringLiteral(">="), 480);
    case TSimpleSearchChoice::Specified:
        return TSqlCondition::Compare(column, c.LengthAtMost ? QStringLiteral("<=") : QStringLiteral(">="),
                                      SimpleSearch::MaskSeconds(c.Length));
    default:
        return {};
    }
}

} // namespace

namespace SimpleSearch {

// Reads two characters at the fixed places 0, 3 and 6: "01:02:03" gives 3600 + 120 + 3 = 3723.
// Blank or missing parts count as 0 and nothing is reported, so the text must keep the mask's
// two-digit layout.
qint64 MaskSeconds(const QString &text)
{
    const auto part = [&text](int from) { return text.mid(from, 2).trimmed().toLongLong(); };
    return part(0) * 3600 + part(3) * 60 + part(6);
}

TSqlStatement Statement(const TSimpleSearchChoice &choice)
{
    // With no word and both classes ignored there is no statement, so an untouched search does not
    // list the whole library.
    if (choice.Word.isEmpty() && choice.SizeClass == TSimpleSearchChoice::Ignore &&
        choice.LengthClass == TSimpleSearchChoice::Ignore)
        return {};
    return DBEStatements::StandardRecords()
        .And(anyColumn(kFileColumns, choice.Word, choice.Exact))
        .And(sizeCondition(choice))
        .And(lengthCondition(choice));
}

// Size and length choices have no effect on this statement.
TSqlStatement SubtrackStatement(const QString &word, bool exact)
{
    return DBEStatements::SubtrackSearch().And(anyColumn(kSubtrackColumns, word, exact));
}

} // namespace SimpleSearch
