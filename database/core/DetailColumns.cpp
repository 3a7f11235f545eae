/*
 * Ties each field of a file row to its column's name, kind and refresh flag, and holds the values
 * of one row by the same fields. Table and row are both indexed by the field's number, so the
 * order of the enumeration is the order of everything here. Values go in through Set and come out
 * through Stored, which settles what an absent value becomes.
 */
#include "DetailColumns.h"

namespace {

using F = TDetailField;
using C = TDetailColumn;

// A new field needs an entry at the same position as in TDetailField. Count is taken from
// PartOfSeries, so that one must stay the last enumerator.
constexpr std::array<TDetailColumn, DetailColumns::Count> kColumns = {{
    {F::AliasId, "alias_id", C::Number, false},
    {F::Path, "path", C::FileName, false},
    {F::FileName, "filename", C::FileName, false},
    {F::SongLength, "songlength", C::Number, false},
    {F::FileSize, "filesize", C::Number, true},
    {F::FileTimestamp, "file_timestamp", C::Number, true},
    {F::VbrCbr, "vbr_cbr", C::Number, false},
    {F::BitRate, "bitrate", C::Number, false},
    {F::Frequency, "frequency", C::Number, false},
    {F::Artist, "artist", C::Text, true},
    {F::Title, "title", C::Text, true},
    {F::Album, "album", C::Text, true},
    {F::Subtitle, "subtitle", C::Text, true},
    {F::Remix, "remix", C::Text, true},
    {F::RecYear, "recyear", C::Number, true},
    {F::Bpm, "bpm", C::Text, true},
    {F::Genre, "genre", C::Text, true},
    {F::Tags, "tags", C::Number, true},
    {F::Track, "track", C::Text, true},
    {F::Cd, "cd", C::Text, true},
    {F::Tempo, "tempo", C::Text, true},
    {F::Mood, "mood", C::Text, true},
    {F::Preference, "preference", C::Text, true},
    {F::Situation, "situation", C::Text, true},
    {F::FeaturedArtist, "featured_artist", C::Text, true},
    {F::ArtistSortOrder, "artistsortorder", C::Text, true},
    {F::TitleSortOrder, "titlesortorder", C::Text, true},
    {F::AlbumSortOrder, "albumsortorder", C::Text, true},
    {F::ItemType, "itemtype", C::Number, false},
    {F::Comment, "comment", C::Text, true},
    {F::Composer, "composer", C::Text, true},
    {F::Copyright, "copyright", C::Text, true},
    {F::EncodedBy, "encoded_by", C::Text, true},
    {F::Media, "media", C::Text, true},
    {F::Produced, "produced", C::Text, true},
    {F::Publisher, "publisher", C::Text, true},
    {F::BandOrch, "band_orch", C::Text, true},
    {F::Conductor, "conductor", C::Text, true},
    {F::RelYear, "relyear", C::Number, true},
    {F::SoftwareSettings, "software_settings", C::Text, true},
    {F::Lyricist, "lyricist", C::Text, true},
    {F::SetSubtitle, "set_subtitle", C::Text, true},
    {F::Lang, "lang", C::Text, true},
    {F::OrgArtist, "org_artist", C::Text, true},
    {F::OrgTitle, "org_title", C::Text, true},
    {F::OrgLyricist, "org_lyricist", C::Text, true},
    {F::OrgYear, "orgyear", C::Number, true},
    {F::Rating, "rating", C::Number, true},
    {F::Pics, "pics", C::Number, true},
    // A refresh sets the flag together with the subtrack rows it writes.
    {F::MixMaster, "mixmaster", C::Number, false},
    {F::ReleaseType, "releasetype", C::Number, true},
    {F::PictureId, "PictureID", C::Number, false},
    {F::Quality, "Quality", C::Number, true},
    {F::PartOfSeries, "PartOfSeries", C::Text, true},
}};

// Also catches a forgotten entry: the array's tail is then zero-filled, its Field reads as AliasId
// (0), and that differs from its index.
constexpr bool inFieldOrder()
{
    for (int i = 0; i < DetailColumns::Count; ++i)
        if (int(kColumns[size_t(i)].Field) != i)
            return false;
    return true;
}
static_assert(inFieldOrder(), "one column per field, in the order of the fields");

} // namespace

const std::array<TDetailColumn, DetailColumns::Count> &DetailColumns::All()
{
    return kColumns;
}

const TDetailColumn &DetailColumns::Of(TDetailField field)
{
    return kColumns[size_t(field)];
}

QStringList DetailColumns::EmptyTextColumns()
{
    QStringList names;
    // FileName columns are left out, as they must have a value and '' would not be a valid one.
    for (const TDetailColumn &column : kColumns)
        if (column.ColumnKind == TDetailColumn::Text)
            names << QLatin1String(column.Name);
    return names;
}

void TDetailRow::Set(TDetailField field, const QVariant &value)
{
    m_values[size_t(field)] = value;
    // Kept apart from the value, so a field set to a null QVariant still counts as set for Has.
    m_set.set(size_t(field));
}

QVariant TDetailRow::Stored(TDetailField field) const
{
    const QVariant value = Has(field) ? m_values[size_t(field)] : QVariant();
    // A number without a value stays a null QVariant and is stored as NULL: an unset RecYear gives
    // NULL, an unset Title gives ''. FileName columns take the text path below.
    if (DetailColumns::Of(field).ColumnKind == TDetailColumn::Number)
        return value;
    // A null QString binds as NULL; the empty text must be a real one.
    const QString text = value.toString();
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}
