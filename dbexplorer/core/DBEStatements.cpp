/*
 * Builds the SQL behind the list's rows. The order of each SELECT matches TRecordColumn or
 * TSubtrackColumn entry for entry, because TDBERowReader reads by position: a column added or
 * moved here has to be added or moved in the enumeration too. The two fixed statements are built
 * on first use and shared by reference; a caller narrows them by deriving a statement with And, as
 * TDBEDataset does with FileIds.
 */
#include "DBEStatements.h"

namespace DBEStatements {

const TSqlStatement &StandardRecords()
{
    // Positions count from 0: Collection is 0, Id is 46 and PartOfSeries 56. The inner joins leave
    // out a file whose volume, or whose volume's library, has no row.
    static const TSqlStatement statement(
        "SELECT tblCollections.DisplayName AS Collection, tblAliases.DisplayName AS Alias, tblDetail.path, "
        "tblDetail.filename, tblDetail.artist, tblDetail.title, tblDetail.subtitle, tblDetail.album, "
        "tblDetail.remix, tblDetail.recyear, tblDetail.songlength, tblDetail.filesize, tblDetail.bpm, "
        "tblDetail.genre, tblDetail.tags, tblDetail.track, tblDetail.cd, tblDetail.vbr_cbr, "
        "tblDetail.bitrate, tblDetail.frequency, tblDetail.tempo, tblDetail.mood, tblDetail.preference, "
        "tblDetail.situation, tblDetail.featured_artist, tblDetail.artistsortorder, "
        "tblDetail.titlesortorder, tblDetail.albumsortorder, tblDetail.ItemType, tblDetail.comment, "
        "tblDetail.composer, tblDetail.copyright, tblDetail.encoded_by, tblDetail.media, "
        "tblDetail.produced, tblDetail.publisher, tblDetail.relyear, tblDetail.software_settings, "
        "tblDetail.lyricist, tblDetail.set_subtitle, tblDetail.lang, tblDetail.org_artist, "
        "tblDetail.org_title, tblDetail.org_lyricist, tblDetail.orgyear, tblDetail.pics, tblDetail.id, "
        "tblDetail.Rating,tblDetail.band_orch, tblDetail.conductor, tblDetail.file_timestamp, "
        "tblDetail.alias_id, tblDetail.mixmaster, tblDetail.releasetype, tblDetail.PictureID, "
        "tblDetail.Quality, tblDetail.PartOfSeries "
        "FROM (tblCollections INNER JOIN tblAliases ON tblCollections.collection_id = "
        "tblAliases.collection_id) "
        "INNER JOIN tblDetail ON tblAliases.alias_id = tblDetail.alias_id");
    return statement;
}

TSqlStatement SubtrackRows(qint64 fileId)
{
    // tblDetail_mix links files to subtracks, so the file's id selects the links and these select
    // the tblMix rows. The 21 columns are MixId to Rating, positions 0 to 20. No order is asked
    // for, so callers cannot count on one.
    return TSqlStatement(
        "SELECT tblMix.mix_id, tblMix.artist, tblMix.title, tblMix.remix, tblMix.featured_artist, "
        "tblMix.subtitle, tblMix.cd, tblMix.rel_year, tblMix.bpm, tblMix.songlength, tblMix.genre, "
        "tblMix.mood, tblMix.preference, tblMix.situation, tblMix.tempo, tblMix.lyricist, tblMix.composer, "
        "tblMix.band_orch, tblMix.conductor, tblMix.track, tblMix.rating "
        "FROM tblMix INNER JOIN (tblDetail INNER JOIN tblDetail_mix ON tblDetail.id = "
        "tblDetail_mix.detail_id) "
        "ON tblMix.mix_id = tblDetail_mix.mix_id",
        TSqlCondition("tblDetail.id=?", {fileId}));
}

const TSqlStatement &SubtrackSearch()
{
    // The first 21 columns repeat those of SubtrackRows in the same order, which lets one
    // enumeration and readSubtrackColumns serve both; Library follows at 21 and Album ends the
    // list at 25. A subtrack linked to two files gives two rows, one with each file's path.
    static const TSqlStatement statement(
        "SELECT tblMix.mix_id, tblMix.artist, tblMix.title, tblMix.remix, tblMix.featured_artist, "
        "tblMix.subtitle, tblMix.cd, tblMix.rel_year, tblMix.bpm, tblMix.songlength, tblMix.genre, "
        "tblMix.mood, tblMix.preference, tblMix.situation, tblMix.tempo, tblMix.lyricist, tblMix.composer, "
        "tblMix.band_orch, tblMix.conductor, tblMix.track, tblMix.rating, "
        "tblCollections.DisplayName AS Library, tblAliases.DisplayName AS Volume, tblDetail.path, "
        "tblDetail.filename, tblDetail.album "
        "FROM tblCollections INNER JOIN (tblMix INNER JOIN ((tblAliases INNER JOIN tblDetail ON "
        "tblAliases.alias_id = tblDetail.alias_id) INNER JOIN tblDetail_mix ON "
        "tblDetail.id = tblDetail_mix.detail_id) ON tblMix.mix_id = tblDetail_mix.mix_id) ON "
        "tblCollections.collection_id = tblAliases.collection_id");
    return statement;
}

TSqlCondition FileIds(const QList<qint64> &ids)
{
    // Names tblDetail, which each statement above joins. The ids are file ids: on a subtrack
    // statement the condition selects the subtracks of those files, not subtracks by their own id.
    return TSqlCondition::IdList("tblDetail.id", ids);
}

} // namespace DBEStatements
