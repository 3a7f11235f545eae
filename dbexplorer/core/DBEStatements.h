#pragma once

#include "database/core/SqlStatement.h"

// The statements whose rows fill the database list, which reads their columns by
// position: every statement of the list is the standard record query with a
// condition of its own, subtracks come from the two subtrack statements.

// Columns of the standard record query.
enum class TRecordColumn : int {
    Collection,
    Alias,
    Path,
    FileName,
    Artist,
    Title,
    Subtitle,
    Album,
    Remix,
    RecYear,
    SongLength,
    FileSize,
    Bpm,
    Genre,
    Tags,
    Track,
    Cd,
    VbrCbr,
    Bitrate,
    Frequency,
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
    RelYear,
    SoftwareSettings,
    Lyricist,
    SetSubtitle,
    Lang,
    OrgArtist,
    OrgTitle,
    OrgLyricist,
    OrgYear,
    Pics,
    Id,
    Rating,
    BandOrch,
    Conductor,
    FileTimestamp,
    AliasId,
    MixMaster,
    ReleaseType,
    PictureId,
    Quality,
    PartOfSeries,
    Count
};

// Columns of the subtrack statements; the search statement adds the file's
// library, volume, folder, name and album.
enum class TSubtrackColumn : int {
    MixId,
    Artist,
    Title,
    Remix,
    FeaturedArtist,
    Subtitle,
    Cd,
    RelYear,
    Bpm,
    SongLength,
    Genre,
    Mood,
    Preference,
    Situation,
    Tempo,
    Lyricist,
    Composer,
    BandOrch,
    Conductor,
    Track,
    Rating,
    Library,
    Volume,
    Path,
    FileName,
    Album
};

namespace DBEStatements {

// Every file with its volume and library, the 57 columns of TRecordColumn.
const TSqlStatement &StandardRecords();
// The subtracks of one file.
TSqlStatement SubtrackRows(qint64 fileId);
// Every subtrack with its file, volume and library, for searches to narrow.
const TSqlStatement &SubtrackSearch();
// The condition that limits a statement of the list to some of its files.
TSqlCondition FileIds(const QList<qint64> &ids);

} // namespace DBEStatements
