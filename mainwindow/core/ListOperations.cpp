/*
 * Works out totals, filter decisions, playlist titles, move orders and sort texts from rows that
 * it reads but does not change. Both summaries take their raw sums from one helper and differ in
 * units and in how they treat an empty list. A quick filter resolves its field once when built,
 * then tests row after row against it. A title format is split into parts first, and the parts are
 * then filled in for each row.
 */
#include "ListOperations.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/ColumnTemplate.h"
#include "foundation/core/DataTypesUnit.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

using Item = TListItemData;

// Maps a column key to the row member to compare. Rating is not here because it is a number;
// TQuickFilter turns it into its text instead.
const QHash<QString, QString Item::*> &filterFields()
{
    static const QHash<QString, QString Item::*> fields = {
        {QStringLiteral("album"), &Item::Album},
        {QStringLiteral("artist"), &Item::Artist},
        {QStringLiteral("band_orch"), &Item::BandOrchestra},
        {QStringLiteral("composer"), &Item::Composer},
        {QStringLiteral("conductor"), &Item::Conductor},
        {QStringLiteral("copyright"), &Item::Copyright},
        {QStringLiteral("filename"), &Item::FileName},
        {QStringLiteral("genre"), &Item::Genre},
        {QStringLiteral("lyricist"), &Item::Lyricist},
        {QStringLiteral("media"), &Item::Media},
        {QStringLiteral("mood"), &Item::Mood},
        {QStringLiteral("path"), &Item::Path},
        {QStringLiteral("preference"), &Item::Preference},
        {QStringLiteral("produced"), &Item::Produced},
        {QStringLiteral("publisher"), &Item::Publisher},
        {QStringLiteral("remix"), &Item::Remix},
        {QStringLiteral("situation"), &Item::Situation},
        {QStringLiteral("subtitle"), &Item::Subtitle},
        {QStringLiteral("title"), &Item::Title},
    };
    return fields;
}

QString ratingText(int rating)
{
    return rating >= 0 && rating < int(std::size(RatingTexts)) ? QString::fromLatin1(RatingTexts[rating])
                                                               : QString();
}

QString withHours(qint64 seconds)
{
    return FormatDuration(seconds, true);
}

} // namespace

namespace {

// Bitrate and length are 32-bit in a row; summing them in 64 bits keeps a long list from
// overflowing before the division by Count.
struct Totals {
    qint64 Count = 0;
    qint64 Size = 0;
    qint64 Bitrate = 0;
    qint64 Seconds = 0;
    qint64 Rating = 0;
};

Totals totalsOf(const TListRows &rows)
{
    Totals t;
    t.Count = rows.size();
    for (const Item *item : rows) {
        t.Size += item->FileSize;
        t.Bitrate += item->Bitrate;
        t.Seconds += item->LengthSeconds;
        t.Rating += item->Rating;
    }
    return t;
}

} // namespace

void SummarizeSelection(const TListRows &rows, TSelectionStruct &summary)
{
    const Totals t = totalsOf(rows);
    summary.ItemCount = qint32(t.Count);
    summary.TotalSize = t.Size;
    summary.TotalLengthText = withHours(t.Seconds);
    // Whole-number division: rows of 128, 128 and 320 give 576 / 3 = 192. The test for zero rows
    // prevents a division by zero.
    summary.AverageBitrate = t.Count ? qint32(t.Bitrate / t.Count) : 0;
    summary.AverageSize = t.Count ? t.Size / t.Count : 0;
    // Ratings 3 and 4 give 3.5, since both operands become double first. A row with rating 0
    // counts and lowers the average.
    summary.AverageRating = t.Count ? double(t.Rating) / double(t.Count) : 0.0;
}

void SummarizeList(const TListRows &rows, TSelectionStruct &summary)
{
    const Totals t = totalsOf(rows);
    summary.ItemCount = qint32(t.Count);
    // The count is already written here, so an empty list sets ItemCount to 0 and keeps the other
    // members.
    if (t.Count == 0)
        return;
    summary.TotalSize = t.Size / 1048576;
    // Starts from the megabytes already rounded down: three files of 5,000,000 bytes total 14, and
    // 14 / 3 gives 4.
    summary.AverageSize = summary.TotalSize / t.Count;
    summary.AverageBitrate = qint32(t.Bitrate / t.Count);
    summary.AverageRating = double(t.Rating) / double(t.Count);
    summary.TotalLengthText = withHours(t.Seconds);
    summary.AverageLengthText = withHours(t.Seconds / t.Count);
}

TQuickFilter::TQuickFilter(const QString &fieldName, const QString &text, bool exactStart)
    : m_exactStart(exactStart), m_text(text.toUpper())
{
    // The shown name is translated to a column key first. A key that is neither "rating" nor in
    // the table leaves m_field null, which Shows treats as no filter.
    const QString column = TTranslationClass().GetDBColumn(fieldName);
    m_rating = column == QLatin1String("rating");
    m_field = filterFields().value(column, nullptr);
}

bool TQuickFilter::Shows(const TListItemData &item) const
{
    if (m_text.isEmpty() || (!m_field && !m_rating))
        return true;
    // The row's value is upper-cased like m_text, which makes the match ignore case.
    const QString value = (m_rating ? ratingText(item.Rating) : item.*m_field).toUpper();
    return m_exactStart ? value.startsWith(m_text) : value.contains(m_text);
}

QStringList PlaylistTitleParts(const QString &titleFormat)
{
    // Empty pieces are dropped, so a format of nothing but ";" also falls back to the built-in
    // parts.
    QStringList parts = titleFormat.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        parts = {QStringLiteral("Track -"), QStringLiteral("Artist - "), QStringLiteral("Title")};
    return parts;
}

QString PlaylistEntryTitle(const TListItemData &item, const QStringList &parts)
{
    // No keyword is the beginning of another, so the order of this table does not affect the
    // match. A new keyword that breaks this must stand before its shorter form.
    const std::pair<QLatin1String, QString> values[] = {
        {QLatin1String("Album"), item.Album},
        {QLatin1String("Artist"), item.Artist},
        {QLatin1String("Title"), item.Title},
        {QLatin1String("Subtitle"), item.Subtitle},
        {QLatin1String("Remix"), item.Remix},
        {QLatin1String("Track"), FormatTrack(item)},
        {QLatin1String("Bitrate"), item.Bitrate != 0 ? QString::number(item.Bitrate) : QString()},
    };
    // The keyword starting at position at of the part, if any (names match in their case).
    const auto keywordAt = [&values](const QString &part,
                                     qsizetype at) -> const std::pair<QLatin1String, QString> * {
        for (const auto &entry : values)
            if (QStringView(part).mid(at).startsWith(entry.first))
                return &entry;
        return nullptr;
    };
    QString title;
    for (const QString &part : parts) {
        QString text;
        bool anyValue = false;
        bool keep = true; // the text after a keyword without a value goes with it
        for (qsizetype i = 0; i < part.size();) {
            // Scans the format and never the inserted values, so an artist called "Title" is not
            // replaced again. With no artist, "Artist - Title" skips the " - " and yields the
            // title alone.
            if (const auto *keyword = keywordAt(part, i)) {
                keep = !keyword->second.isEmpty();
                anyValue = anyValue || keep;
                text += keyword->second;
                i += keyword->first.size();
            } else {
                if (keep)
                    text += part.at(i);
                ++i;
            }
        }
        // With track 3, no total, no artist and the title "Song", the built-in parts give "03 -",
        // nothing and "Song", joined as "03 -Song".
        if (anyValue)
            title += text;
    }
    return title;
}

std::vector<int> MovedRowOrder(int count, const std::vector<int> &selectedRows, int delta)
{
    std::vector<int> order(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    // A row's place is still its old one when its turn comes: every earlier move
    // only shifted rows on the far side of it.
    if (delta < 0) {
        // Upward moves run from the first row down. With five rows, rows 1 and 3 moved by -1 give
        // 1,0,2,3,4 and then 1,0,3,2,4.
        for (int row : selectedRows) {
            const int target = row + delta;
            if (row < count && target >= 0)
                std::rotate(order.begin() + target, order.begin() + row, order.begin() + row + 1);
        }
    } else if (delta > 0) {
        // Downward moves run from the last row up, or row 1 would push row 2 out of its place.
        // Rows 1 and 2 of five moved by 1 end as 0,3,1,2,4.
        for (auto it = selectedRows.rbegin(); it != selectedRows.rend(); ++it) {
            const int row = *it;
            const int target = row + delta;
            if (row >= 0 && target < count)
                std::rotate(order.begin() + row, order.begin() + row + 1, order.begin() + target + 1);
        }
    }
    return order;
}

QString SortColumnText(const TListItemData &item, const QString &columnId, const TCellTextContext &context)
{
    // These columns give the plain number, so a zero year comes back as "0" and not as an empty
    // text.
    static const QHash<QString, qint32 (*)(const Item &)> numbers = {
        {QStringLiteral("cn_quality"), [](const Item &r) { return qint32(r.Quality); }},
        {QStringLiteral("cn_recyear"), [](const Item &r) { return r.RecordingYear; }},
        {QStringLiteral("cn_orgyear"), [](const Item &r) { return r.OriginalYear; }},
        {QStringLiteral("cn_relyear"), [](const Item &r) { return r.ReleaseYear; }},
        {QStringLiteral("cn_rating"), [](const Item &r) { return qint32(r.Rating); }},
    };
    // Limits which column rules may answer here: an id with a rule but without an entry in this
    // set still gives an empty text.
    static const QSet<QString> texts = [] {
        QSet<QString> ids;
        for (const char *id : {"cn_encoder",    "cn_format",
                               "cn_volume",     "cn_library",
                               "cn_filename",   "cn_path",
                               "cn_artist",     "cn_title",
                               "cn_album",      "File Owner",
                               "Org. Filename", "cn_studio",
                               "cn_tagtime",    "cn_enctime",
                               "cn_subtitle",   "cn_remix",
                               "cn_bandorch",   "cn_conductor",
                               "cn_bpm",        "cn_genre",
                               "cn_cd",         "cn_tempo",
                               "cn_mood",       "cn_preference",
                               "cn_situation",  "cn_featuredartist",
                               "cn_comment",    "cn_composer",
                               "cn_copyright",  "cn_encodedby",
                               "cn_media",      "cn_produced",
                               "cn_publisher",  "cn_softwaresettings",
                               "cn_lyricist",   "cn_albumsubtitle",
                               "cn_language",   "cn_orgartist",
                               "cn_orgtitle",   "cn_orglyricist"})
            ids.insert(QString::fromLatin1(id));
        return ids;
    }();
    if (columnId == QLatin1String("cn_track"))
        return FormatTrack(item);
    if (const auto number = numbers.value(columnId, nullptr))
        return QString::number(number(item));
    if (texts.contains(columnId)) {
        if (const TListColumnRule *rule = FindListColumnRule(columnId))
            return rule->CellText(item, context);
    }
    return {};
}
