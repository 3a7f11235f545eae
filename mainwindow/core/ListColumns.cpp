/*
 * Turns the rows of a list into cell texts and sort orders, column by column. The table kRules
 * ties a column id to a text function, at most one sort key, an ID3v1 source and a kind of drawn
 * cell; FindListColumnRule finds a rule by its id, and Compare orders two rows by that rule's key.
 * Text and key are independent, so a cell may read N/A while its row still sorts by the stored
 * value. The formatters for tracks, BPM and dates at the end work on their own, and the first two
 * also serve as cell texts.
 */
#include "ListColumns.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/HelperRoutines.h"

#include "tagmodel/DateClass.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <iterator>

namespace {

using Item = TListItemData;
using Context = TCellTextContext;

const QString kNA = QStringLiteral("N/A");
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// The database's mix rows; the explorer's subtracks are no mix here.
bool isMix(const Item &r, const Context &c)
{
    return c.DatabaseList && r.MixMaster == 1 && r.IsSubtrack;
}

bool isStream(const Item &r)
{
    return r.Path.contains(QLatin1String("http://"));
}

// Differs from isMediaKind by type 3 alone: such a row shows its file name, path and date, but N/A
// for size, bitrate and frequency.
bool isFileKind(const Item &r)
{
    switch (r.ItemType) {
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

bool isMediaKind(const Item &r)
{
    switch (r.ItemType) {
    case 0:
    case 5:
    case 6:
    case 7:
        return true;
    default:
        return false;
    }
}

// An entry of a fixed table; empty outside it, for values the list was never meant to get.
template <std::size_t N> QString tableText(const char *const (&table)[N], int index)
{
    // The index is checked for being negative as well as too large, and N comes from the array's
    // type, so a table that grows needs no change here.
    return index >= 0 && index < int(N) ? QString::fromLatin1(table[index]) : QString();
}

// Zero means that no year is set and gives an empty cell; the sort key of such a row is still the
// number 0.
QString yearText(qint32 year)
{
    return year == 0 ? QString() : QString::number(year);
}

// The field is a template argument, so each instance is a plain function without state whose
// address fits into kRules.
template <QString Item::*Field> QString fieldText(const Item &r, const Context &)
{
    return r.*Field;
}

// Every number key becomes a double so that one comparison in Compare serves all number columns.
// Whole numbers stay exact up to 2^53.
template <auto Field> double numberKey(const Item &r)
{
    return double(r.*Field);
}

template <auto Field> QString decimalText(const Item &r, const Context &)
{
    return QString::number(r.*Field);
}

// For the release type and rating columns, whose rules name a drawn cell in place of a text.
QString emptyText(const Item &, const Context &)
{
    return {};
}

// The meaning of ChannelMode depends on the audio type, so the type picks the table first. The
// column sorts by the bare number, which means that rows of different types are not ordered by the
// texts shown.
QString channelsText(const Item &r, const Context &)
{
    switch (r.AudioType) {
    case ZvAudioType::MPEG:
        return tableText(MPEGChannelModeTexts, r.ChannelMode);
    case ZvAudioType::Musepack:
        return tableText(MusepackChannelTexts, r.ChannelMode);
    case ZvAudioType::OggVorbis:
        return tableText(OggChannelTexts, r.ChannelMode);
    case ZvAudioType::WMA:
        return tableText(WMAChannelTexts, r.ChannelMode);
    default:
        return {};
    }
}

QString fileNameText(const Item &r, const Context &)
{
    if (isFileKind(r))
        return r.FileName;
    // A stream of type 8 leaves this cell empty, because pathText shows its Path and FileName
    // joined as one address.
    if (r.ItemType == 8)
        return isStream(r) ? QString() : r.FileName;
    return kNA;
}

QString pathText(const Item &r, const Context &)
{
    if (isFileKind(r))
        return r.Path;
    if (r.ItemType == 8)
        return isStream(r) ? r.Path + r.FileName : r.Path;
    return kNA;
}

QString fileDateText(const Item &r, const Context &)
{
    return isFileKind(r) ? r.FileDateText : kNA;
}

QString lastPlayedText(const Item &r, const Context &)
{
    if (r.LastPlayed == 0)
        return kNA;
    // LastPlayed counts days from this date, with the time of day as the fraction: 2.5 is
    // 216,000,000 ms, two and a half days later. The cast to qint64 cuts towards zero, so half a
    // millisecond is added away from zero first to round to the nearest one.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime time =
        epoch.addMSecs(qint64(r.LastPlayed * 86400000.0 + (r.LastPlayed < 0 ? -0.5 : 0.5)));
    return QLocale().toString(time, QLocale::ShortFormat);
}

QString albumIdText(const Item &r, const Context &)
{
    return r.HasAlbumId ? kYes : kNo;
}

QString qualityText(const Item &r, const Context &c)
{
    // Quality indexes the names directly, so entry 0 of the list is never shown: 0 leaves the cell
    // empty, as do a missing list and a number past its end.
    if (r.Quality == 0 || !c.QualityNames || r.Quality >= c.QualityNames->size())
        return {};
    return c.QualityNames->at(r.Quality);
}

template <qint32 Item::*Field> QString yearCellText(const Item &r, const Context &)
{
    return yearText(r.*Field);
}

QString sizeText(const Item &r, const Context &c)
{
    if (isMix(r, c))
        return kNA;
    // A negative size is raised to 0 before the cast to unsigned, which would turn -1 into 2^64 -
    // 1. A row of type 8 has a size only when it is no stream.
    if (isMediaKind(r) || (r.ItemType == 8 && !isStream(r)))
        return FormatBytesAsMb(quint64(qMax<qint64>(0, r.FileSize)));
    return kNA;
}

QString tagsText(const Item &r, const Context &c)
{
    // Tested first, so a broken tag is reported even for a mix or for a row that is no media file.
    if (r.TagBroken)
        return QStringLiteral("Broken");
    if (isMix(r, c))
        return QStringLiteral("Mix");
    if (!isMediaKind(r))
        return kNA;
    return tableText(TagKindShortTexts, r.TagKind);
}

QString encodingTypeText(const Item &r, const Context &c)
{
    if (isMix(r, c) || !isMediaKind(r))
        return kNA;
    // IsVBR is used as the index into the table, and the column sorts by the same number.
    return tableText(BitrateKindTexts, r.IsVBR);
}

template <qint32 Item::*Field> QString streamNumberText(const Item &r, const Context &c)
{
    if (isMix(r, c) || !isMediaKind(r))
        return kNA;
    return QString::number(r.*Field);
}

QString lengthText(const Item &r, const Context &)
{
    return r.ItemType == 8 && isStream(r) ? kNA : r.LengthText;
}

QString picturesText(const Item &r, const Context &c)
{
    // Type 7 is a media kind but has no pictures cell. For the types that do, the text stays empty
    // and the rule's drawn cell takes its place.
    if (isMix(r, c) || (r.ItemType != 0 && r.ItemType != 5 && r.ItemType != 6))
        return kNA;
    return {};
}

QString trackText(const Item &r, const Context &)
{
    return FormatTrack(r);
}

// In the database list a subtrack counts as mixed only when its MixMaster is 1; elsewhere
// IsSubtrack alone decides. The sort key is IsSubtrack in both cases.
QString mixedText(const Item &r, const Context &c)
{
    if (isMix(r, c))
        return kYes;
    if (c.DatabaseList)
        return kNo;
    return r.IsSubtrack ? kYes : kNo;
}

QString bpmCellText(const Item &r, const Context &)
{
    return FormatBPMText(r.BPM);
}

// Count is no tag field, so it can mark a column that has no ID3v1 source.
constexpr TFromID3v1 kNone = TFromID3v1::Count;
constexpr TDrawnCell kText = TDrawnCell::None;

// A text field shown and sorted as it stands.
template <QString Item::*Field> constexpr TListColumnRule textColumn(const char *id, TFromID3v1 from = kNone)
{
    // The values are positional: id, text function, text key, number key, ID3v1 source, drawn
    // cell. The rows of kRules written out in full must keep this order, with a null pointer for a
    // key they lack.
    return {id, &fieldText<Field>, Field, nullptr, from, kText};
}

// A text field shown as it stands that the list does not sort by.
template <QString Item::*Field> constexpr TListColumnRule unsortedTextColumn(const char *id)
{
    return {id, &fieldText<Field>, nullptr, nullptr, kNone, kText};
}

// The table of the lists. Sort keys follow the lists' own rules: the artist, title
// and album sort by their sort-order fields, sizes and lengths by their numbers.
const TListColumnRule kRules[] = {
    textColumn<&Item::EncodingDate>("Encoding Date"),
    textColumn<&Item::PlaylistId>("cn_playlist_id"),
    {"cn_order_id", &decimalText<&Item::OrderId>, nullptr, &numberKey<&Item::OrderId>, kNone, kText},
    {"cn_playcounter", &decimalText<&Item::PlayCounter>, nullptr, &numberKey<&Item::PlayCounter>, kNone,
     kText},
    {"cn_lastplayed", &lastPlayedText, nullptr, &numberKey<&Item::LastPlayed>, kNone, kText},
    unsortedTextColumn<&Item::PartOfSeries>("cn_partofseries"),
    textColumn<&Item::FileOwner>("File Owner"),
    textColumn<&Item::OriginalFileName>("Org. Filename"),
    textColumn<&Item::Studio>("cn_studio"),
    textColumn<&Item::Encoder>("cn_encoder"),
    textColumn<&Item::FormatText>("cn_format"),
    textColumn<&Item::Volume>("cn_volume"),
    textColumn<&Item::Library>("cn_library"),
    {"cn_channels", &channelsText, nullptr, &numberKey<&Item::ChannelMode>, kNone, kText},
    {"cn_filename", &fileNameText, &Item::FileName, nullptr, kNone, kText},
    {"cn_path", &pathText, &Item::Path, nullptr, kNone, kText},
    {"cn_filedate", &fileDateText, nullptr, &numberKey<&Item::FileTimestamp>, kNone, kText},
    {"cn_artist", &fieldText<&Item::Artist>, &Item::ArtistSortOrder, nullptr, TFromID3v1::Artist, kText},
    {"cn_title", &fieldText<&Item::Title>, &Item::TitleSortOrder, nullptr, TFromID3v1::Title, kText},
    {"cn_album", &fieldText<&Item::Album>, &Item::AlbumSortOrder, nullptr, TFromID3v1::Album, kText},
    {"cn_releasetype", &emptyText, nullptr, &numberKey<&Item::ReleaseType>, kNone, TDrawnCell::ReleaseType},
    {"cn_albumid", &albumIdText, nullptr, nullptr, kNone, kText},
    textColumn<&Item::TaggingTime>("cn_tagtime"),
    textColumn<&Item::EncodingTime>("cn_enctime"),
    {"cn_quality", &qualityText, nullptr, &numberKey<&Item::Quality>, kNone, kText},
    unsortedTextColumn<&Item::ArtistSortOrder>("Artist Sort Order"),
    unsortedTextColumn<&Item::TitleSortOrder>("Title Sort Order"),
    unsortedTextColumn<&Item::AlbumSortOrder>("Album Sort Order"),
    textColumn<&Item::Subtitle>("cn_subtitle"),
    textColumn<&Item::Remix>("cn_remix"),
    textColumn<&Item::BandOrchestra>("cn_bandorch"),
    textColumn<&Item::Conductor>("cn_conductor"),
    {"cn_recyear", &yearCellText<&Item::RecordingYear>, nullptr, &numberKey<&Item::RecordingYear>,
     TFromID3v1::Year, kText},
    {"cn_orgyear", &yearCellText<&Item::OriginalYear>, nullptr, &numberKey<&Item::OriginalYear>, kNone,
     kText},
    {"cn_relyear", &yearCellText<&Item::ReleaseYear>, nullptr, &numberKey<&Item::ReleaseYear>, kNone, kText},
    {"cn_size", &sizeText, nullptr, &numberKey<&Item::FileSize>, kNone, kText},
    {"cn_tags", &tagsText, nullptr, &numberKey<&Item::TagKind>, kNone, kText},
    {"cn_enctype", &encodingTypeText, nullptr, &numberKey<&Item::IsVBR>, kNone, kText},
    {"cn_bitrate", &streamNumberText<&Item::Bitrate>, nullptr, &numberKey<&Item::Bitrate>, kNone, kText},
    {"cn_frequency", &streamNumberText<&Item::Frequency>, nullptr, &numberKey<&Item::Frequency>, kNone,
     kText},
    {"cn_length", &lengthText, nullptr, &numberKey<&Item::LengthSeconds>, kNone, kText},
    {"cn_numpics", &picturesText, nullptr, &numberKey<&Item::PictureCount>, kNone, TDrawnCell::Pictures},
    {"cn_track", &trackText, nullptr, &numberKey<&Item::TrackNumber>, TFromID3v1::Track, kText},
    textColumn<&Item::CD>("cn_cd"),
    // Shown as a number, sorted by the stored five digits.
    {"cn_bpm", &bpmCellText, &Item::BPM, nullptr, kNone, kText},
    textColumn<&Item::Genre>("cn_genre", TFromID3v1::Genre),
    textColumn<&Item::Tempo>("cn_tempo"),
    textColumn<&Item::Mood>("cn_mood"),
    textColumn<&Item::Preference>("cn_preference"),
    textColumn<&Item::Situation>("cn_situation"),
    textColumn<&Item::FeaturedArtist>("cn_featuredartist"),
    textColumn<&Item::Comment>("cn_comment", TFromID3v1::Comment),
    textColumn<&Item::Composer>("cn_composer"),
    textColumn<&Item::Copyright>("cn_copyright"),
    textColumn<&Item::EncodedBy>("cn_encodedby"),
    textColumn<&Item::Media>("cn_media"),
    textColumn<&Item::Produced>("cn_produced"),
    textColumn<&Item::Publisher>("cn_publisher"),
    textColumn<&Item::SoftwareSettings>("cn_softwaresettings"),
    textColumn<&Item::Lyricist>("cn_lyricist"),
    textColumn<&Item::AlbumSubtitle>("cn_albumsubtitle"),
    textColumn<&Item::Language>("cn_language"),
    textColumn<&Item::OriginalArtist>("cn_orgartist"),
    textColumn<&Item::OriginalTitle>("cn_orgtitle"),
    textColumn<&Item::OriginalLyricist>("cn_orglyricist"),
    {"cn_mixedcd", &mixedText, nullptr, &numberKey<&Item::IsSubtrack>, kNone, kText},
    {"cn_rating", &emptyText, nullptr, &numberKey<&Item::Rating>, kNone, TDrawnCell::Rating},
};

const QHash<QString, const TListColumnRule *> &rulesById()
{
    // Built once, on the first call. The values point into kRules, which lives as long as the
    // program, so the pointers handed out stay valid. Of two rules with the same id, the later one
    // would replace the earlier.
    static const QHash<QString, const TListColumnRule *> byId = [] {
        QHash<QString, const TListColumnRule *> map;
        for (const TListColumnRule &rule : kRules)
            map.insert(QString::fromLatin1(rule.Id), &rule);
        return map;
    }();
    return byId;
}

} // namespace

int TListColumnRule::Compare(const TListItemData &a, const TListItemData &b,
                             const TTextCompare &compareText) const
{
    // The text key takes precedence over the number key. With neither, as for cn_albumid, all rows
    // compare equal and the column gives no order.
    if (TextKey)
        return compareText(a.*TextKey, b.*TextKey);
    if (NumberKey)
        return CompareFloats(NumberKey(a), NumberKey(b));
    return 0;
}

// Returns null for an unknown id; ids are matched with their exact case. The rule belongs to the
// table and must not be deleted.
const TListColumnRule *FindListColumnRule(const QString &id)
{
    return rulesById().value(id, nullptr);
}

// Walks the table and not the hash, because only the table has a fixed order.
QStringList ListColumnIds()
{
    QStringList ids;
    for (const TListColumnRule &rule : kRules)
        ids << QString::fromLatin1(rule.Id);
    return ids;
}

// Pads to two digits only when there is a total: track 3 alone gives "3", 3 of 12 gives "03/12",
// and a total of 12 without a track gives "00/12".
QString FormatTrack(const TListItemData &item)
{
    if (item.TrackNumber == 0 && item.TrackTotal == 0)
        return {};
    if (item.TrackTotal == 0)
        return QString::number(item.TrackNumber);
    auto padded = [](qint32 n) {
        return n < 10 && n >= 0 ? QStringLiteral("0%1").arg(n) : QString::number(n);
    };
    return padded(item.TrackNumber) + QLatin1Char('/') + padded(item.TrackTotal);
}

// Without a separator the first three characters are the whole beats and the rest is the fraction:
// "12850" splits into 128 and 50 and shows as 128.5, "09000" shows as 90. The result uses the
// locale's decimal point.
QString FormatBPMText(const QString &stored)
{
    static const QRegularExpression separator(QStringLiteral("[.,]"));
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    const QString text = stored.trimmed();
    const QString point = QLocale().decimalPoint();
    // The locale's own decimal point is looked for first, then the first dot or comma. The point
    // is a string, so its length is added to find where the fraction starts.
    qsizetype at = text.indexOf(point);
    qsizetype after = at + point.size();
    if (at < 0) {
        at = text.indexOf(separator);
        after = at + 1;
    }
    const QString whole = at < 0 ? text.left(3) : text.left(at);
    QString fraction = at < 0 ? text.mid(3) : text.mid(after);
    // Text that is not made of digits on both sides is returned trimmed but otherwise unchanged.
    // Empty sides pass, since the pattern accepts no digits at all.
    if (!digits.match(whole).hasMatch() || !digits.match(fraction).hasMatch())
        return text;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // An empty whole part converts to 0, so ".5" becomes 0.5, while an empty text and "00000" both
    // give an empty cell.
    const int beats = whole.toInt();
    if (beats == 0 && fraction.isEmpty())
        return QString();
    return fraction.isEmpty() ? QString::number(beats) : QString::number(beats) + point + fraction;
}

QString ListDateMask()
{
    return TDateClass().GetDateMask();
}

namespace {

// Written digit by digit: the database list formats a date for each of its rows.
QString formatDateAndTime(const QDate &date, const QTime &clock, const QString &dateMask)
{
    QString text;
    // With one Y, M and D in the mask the text grows by 3, 1 and 1 characters, and the time adds
    // 9: 14 in all, so the 16 spare ones avoid a second allocation.
    text.reserve(dateMask.size() + 16);
    const auto digits = [&text](int value, int width) {
        // Values that do not fit the width are written as they are, such as the -1 that an invalid
        // time returns for its hour.
        if (value < 0 || value >= (width == 4 ? 10000 : 100)) {
            text += QString::number(value);
            return;
        }
        for (int unit = width == 4 ? 1000 : 10; unit > 0; unit /= 10)
            text += QChar(u'0' + value / unit % 10);
    };
    // A single letter stands for the whole field: "D.M.Y" gives 05.03.2024, and "DD" would write
    // the day twice. All other characters are copied.
    for (const QChar c : dateMask) {
        if (c == QLatin1Char('Y'))
            digits(date.year(), 4);
        else if (c == QLatin1Char('M'))
            digits(date.month(), 2);
        else if (c == QLatin1Char('D'))
            digits(date.day(), 2);
        else
            text += c;
    }
    text += QLatin1Char(' ');
    digits(clock.hour(), 2);
    text += QLatin1Char(':');
    digits(clock.minute(), 2);
    text += QLatin1Char(':');
    digits(clock.second(), 2);
    return text;
}

} // namespace

// Writes the date and clock as the given time holds them, without converting zones; a caller that
// wants local time converts first, as FormatFileDate does.
QString FormatListDateTime(const QDateTime &time, const QString &dateMask)
{
    return formatDateAndTime(time.date(), time.time(), dateMask);
}

// Falls back to the previous text when the file does not exist or has no valid modification time,
// so a row keeps the date it already shows.
QString FormatFileDate(const QString &fileName, const QString &dateMask, const QString &previous)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return previous;
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? FormatListDateTime(modified.toLocalTime(), dateMask) : previous;
}

QString FormatFileStamp(qint32 stamp, const QString &dateMask, const QString &previous)
{
    // A stamp of -1 means there is no date, and the previous text stays, just as when unpacking
    // fails below.
    if (stamp == -1)
        return previous;
    // The stamp holds the wall-clock time itself: no time zone is consulted.
    QDate date;
    QTime time;
    return UnpackFileDateTime(stamp, date, time) ? formatDateAndTime(date, time, dateMask) : previous;
}
