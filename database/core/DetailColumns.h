#pragma once

// The columns of a file row (tblDetail) as adding a file and refreshing its row fill
// them, and the values of one such row.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <bitset>

enum class TDetailField {
    AliasId,
    Path,
    FileName,
    SongLength,
    FileSize,
    FileTimestamp,
    VbrCbr,
    BitRate,
    Frequency,
    Artist,
    Title,
    Album,
    Subtitle,
    Remix,
    RecYear,
    Bpm,
    Genre,
    Tags,
    Track,
    Cd,
    Tempo,
    Mood,
    Preference,
    Situation,
    FeaturedArtist,
    ArtistSortOrder,
    TitleSortOrder,
    AlbumSortOrder,
    ItemType,
    Comment,
    Composer,
    Copyright,
    EncodedBy,
    Media,
    Produced,
    Publisher,
    BandOrch,
    Conductor,
    RelYear,
    SoftwareSettings,
    Lyricist,
    SetSubtitle,
    Lang,
    OrgArtist,
    OrgTitle,
    OrgLyricist,
    OrgYear,
    Rating,
    Pics,
    MixMaster,
    ReleaseType,
    PictureId,
    Quality,
    PartOfSeries,
};

struct TDetailColumn {
    enum Kind {
        Number,
        // No value is the empty text, never NULL.
        Text,
        // The folder and the name of the file: always a value.
        FileName,
    };
    TDetailField Field;
    const char *Name;
    Kind ColumnKind;
    // Re-read from the file by a refresh; the others describe the stream or place the row.
    bool Refreshed;
};

namespace DetailColumns {

constexpr int Count = int(TDetailField::PartOfSeries) + 1;

// Every column, in the order a new row is filled.
const std::array<TDetailColumn, Count> &All();
const TDetailColumn &Of(TDetailField field);
// The text columns that hold '' for no value.
QStringList EmptyTextColumns();

} // namespace DetailColumns

// The values of one file row. A text column without a value is stored as ''.
class TDetailRow {
public:
    void Set(TDetailField field, const QVariant &value);
    bool Has(TDetailField field) const { return m_set.test(size_t(field)); }
    // The value to store: '' for a text column that has none.
    QVariant Stored(TDetailField field) const;

private:
    std::array<QVariant, DetailColumns::Count> m_values;
    std::bitset<DetailColumns::Count> m_set;
};
