/*
 * Builds the SQL behind the custom browse tree as free functions without shared state; nothing is
 * run here. One group lists the children of a node, such as artists, albums, volumes or folders,
 * and the other selects the file records a node stands for. The listing functions take a filter
 * condition: most read only the tables they need while it is empty and switch to the three-table
 * join once it is set. Values handed in are bound to the ? marks, while column names are put into
 * the text itself.
 */
#include "CustomViewStatements.h"

#include "DBEStatements.h"

// The joined tables of every filtered list: the filter names columns of all three.
#define JOINED_FROM                                                                                          \
    " FROM tblCollections INNER JOIN (tblAliases INNER JOIN tblDetail ON tblAliases.alias_id = "             \
    "tblDetail.alias_id) ON tblCollections.collection_id = tblAliases.collection_id"

namespace CustomViewStatements {

namespace {

// The plain statement without a filter, else the joined one with it.
TSqlStatement plainOrFiltered(const TSqlStatement &plain, const TSqlStatement &joined,
                              const TSqlCondition &filter)
{
    // The filter may name library or volume columns, which the plain statement does not offer, so
    // it is only ever added to the joined one. Both forms must select the same columns in the same
    // order, because the caller cannot tell which one it got.
    return filter.IsEmpty() ? plain : joined.And(filter);
}

// The distinct values of one tblDetail column, in their order.
TSqlStatement distinctValues(const QString &column, const TSqlCondition &filter)
{
    // The column name becomes part of the SQL text and cannot be bound, so it has to be a known
    // tblDetail column, never free input. Ordering by "1" sorts on the first selected column,
    // which spares naming it again.
    return plainOrFiltered(TSqlStatement::WithColumn("SELECT DISTINCT tblDetail.%1 FROM tblDetail", column),
                           TSqlStatement::WithColumn("SELECT DISTINCT tblDetail.%1" JOINED_FROM, column),
                           filter)
        .OrderBy("1");
}

} // namespace

TSqlStatement Artists(const TSqlCondition &filter)
{
    return distinctValues(QStringLiteral("artist"), filter);
}

// Only pictures that at least one file refers to are listed, because of the inner join. Pic_ID is
// selected beside the name, so two albums with the same title but different pictures stay two
// rows.
TSqlStatement Albums(const TSqlCondition &filter)
{
    return plainOrFiltered(
               TSqlStatement(
                   "SELECT DISTINCT tblPictures.Album, tblPictures.Pic_ID FROM tblPictures INNER JOIN "
                   "tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID"),
               TSqlStatement(
                   "SELECT DISTINCT tblPictures.Album, tblPictures.Pic_ID FROM tblPictures INNER JOIN "
                   "(tblCollections INNER JOIN (tblAliases INNER JOIN tblDetail ON "
                   "tblAliases.alias_id = tblDetail.alias_id) ON tblCollections.collection_id = "
                   "tblAliases.collection_id) ON tblPictures.Pic_ID = tblDetail.PictureID"),
               filter)
        .OrderBy("tblPictures.Album, tblPictures.Pic_ID");
}

// The release type condition is added after the choice of statement, so it applies with and
// without a filter. The joined form also matches the picture's Alias_ID to the volume of the file.
TSqlStatement AlbumsOfReleaseType(int releaseType, const TSqlCondition &filter)
{
    return plainOrFiltered(
               TSqlStatement(
                   "SELECT DISTINCT tblPictures.Album, tblPictures.Pic_ID FROM tblPictures INNER JOIN "
                   "tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID"),
               TSqlStatement(
                   "SELECT DISTINCT tblPictures.Album, tblPictures.Pic_ID FROM tblPictures INNER JOIN "
                   "((tblCollections INNER JOIN tblAliases ON tblCollections.collection_id = "
                   "tblAliases.collection_id) INNER JOIN tblDetail ON tblAliases.alias_id = "
                   "tblDetail.alias_id) ON (tblAliases.alias_id = tblPictures.Alias_ID) AND "
                   "(tblPictures.Pic_ID = tblDetail.PictureID)"),
               filter)
        .And(TSqlCondition("tblDetail.releasetype = ?", {releaseType}))
        .OrderBy("tblPictures.Album, tblPictures.Pic_ID");
}

// The columns come as Pic_ID, then Album, the reverse of Albums and AlbumsOfReleaseType, so a
// reader that goes by position must take the caption from the second column here.
TSqlStatement AlbumsOfArtist(const QString &artist, const TSqlCondition &filter)
{
    return plainOrFiltered(
               TSqlStatement(
                   "SELECT DISTINCT tblPictures.Pic_ID, tblPictures.Album FROM tblPictures INNER JOIN "
                   "tblDetail ON tblPictures.Pic_ID = tblDetail.PictureID"),
               TSqlStatement(
                   "SELECT DISTINCT tblPictures.Pic_ID, tblPictures.Album FROM tblCollections INNER "
                   "JOIN (tblAliases INNER JOIN (tblPictures INNER JOIN tblDetail ON "
                   "tblPictures.Pic_ID = tblDetail.PictureID) ON tblAliases.alias_id = "
                   "tblDetail.alias_id) ON tblCollections.collection_id = tblAliases.collection_id"),
               filter)
        .And(TSqlCondition("tblDetail.artist = ?", {artist}))
        .OrderBy("tblPictures.Album, tblPictures.Pic_ID");
}

TSqlStatement Genres(const TSqlCondition &filter)
{
    return distinctValues(QStringLiteral("genre"), filter);
}

TSqlStatement Moods(const TSqlCondition &filter)
{
    return distinctValues(QStringLiteral("mood"), filter);
}

TSqlStatement Situations(const TSqlCondition &filter)
{
    return distinctValues(QStringLiteral("situation"), filter);
}

TSqlStatement Series(const TSqlCondition &filter)
{
    // Files with an empty or NULL series would otherwise add a blank entry to the list. The
    // condition is added to a statement that already has its order, which relies on TSqlStatement
    // keeping conditions ahead of ORDER BY.
    return distinctValues(QStringLiteral("PartOfSeries"), filter)
        .And(TSqlCondition("tblDetail.PartOfSeries <> '' AND tblDetail.PartOfSeries IS NOT NULL"));
}

// Albums are taken from the text column of tblDetail, not from tblPictures: files without a
// picture count too, equal titles fall together into one row, and there is no Pic_ID to read.
TSqlStatement AlbumsOfSeries(const QString &series, const TSqlCondition &filter)
{
    return distinctValues(QStringLiteral("album"), filter)
        .And(TSqlCondition("tblDetail.PartOfSeries = ?", {series}));
}

// The join is used even with an empty filter, so a file whose volume or library row is missing
// contributes no rating. ReleaseTypes and Qualities work the same way.
TSqlStatement Ratings(const TSqlCondition &filter)
{
    return TSqlStatement("SELECT DISTINCT tblDetail.rating" JOINED_FROM, filter).OrderBy("tblDetail.rating");
}

TSqlStatement ReleaseTypes(const TSqlCondition &filter)
{
    return TSqlStatement("SELECT DISTINCT tblDetail.releasetype" JOINED_FROM, filter)
        .OrderBy("tblDetail.releasetype");
}

TSqlStatement Qualities(const TSqlCondition &filter)
{
    return TSqlStatement("SELECT DISTINCT tblDetail.Quality" JOINED_FROM, filter)
        .OrderBy("tblDetail.Quality");
}

// Without a filter a library that holds no files is still listed; with one, only libraries with at
// least one matching file remain. The id keeps libraries of the same name apart.
TSqlStatement Libraries(const TSqlCondition &filter)
{
    return plainOrFiltered(
               TSqlStatement("SELECT DISTINCT tblCollections.DisplayName, tblCollections.collection_id FROM "
                             "tblCollections"),
               TSqlStatement(
                   "SELECT DISTINCT tblCollections.DisplayName, tblCollections.collection_id" JOINED_FROM),
               filter)
        .OrderBy("tblCollections.DisplayName, tblCollections.collection_id");
}

// As with Libraries, volumes without files appear only while the filter is empty. The library
// condition fits both forms, since each reads tblAliases.
TSqlStatement Volumes(int libraryId, const TSqlCondition &filter)
{
    return plainOrFiltered(TSqlStatement("SELECT DISTINCT tblAliases.DisplayName, tblAliases.alias_id, "
                                         "tblAliases.IconIndex FROM tblAliases"),
                           TSqlStatement("SELECT DISTINCT tblAliases.DisplayName, tblAliases.alias_id, "
                                         "tblAliases.IconIndex" JOINED_FROM),
                           filter)
        .And(TSqlCondition("tblAliases.collection_id = ?", {libraryId}))
        .OrderBy("tblAliases.DisplayName, tblAliases.alias_id");
}

TSqlStatement FileDates(const TSqlCondition &filter)
{
    return plainOrFiltered(TSqlStatement("SELECT DISTINCT tblDetail.file_timestamp FROM tblDetail"),
                           TSqlStatement("SELECT DISTINCT tblDetail.file_timestamp" JOINED_FROM), filter)
        .OrderBy("tblDetail.file_timestamp");
}

// Integer division leaves out the units; years stored as 0 or less give no decade.
QList<TSqlStatement> Decades(const TSqlCondition &filter)
{
    // The rows are decade numbers, not years: 1994 gives 199. Recording and release years are
    // separate statements, so a file with recyear 1994 and relyear 2003 gives 199 in the first and
    // 200 in the second. The same decade can come from both and neither is ordered, so merging and
    // sorting are left to the caller.
    return {plainOrFiltered(TSqlStatement("SELECT DISTINCT tblDetail.recyear / 10 FROM tblDetail"),
                            TSqlStatement("SELECT DISTINCT tblDetail.recyear / 10" JOINED_FROM), filter)
                .And(TSqlCondition("tblDetail.recyear > 0")),
            plainOrFiltered(TSqlStatement("SELECT DISTINCT tblDetail.relyear / 10 FROM tblDetail"),
                            TSqlStatement("SELECT DISTINCT tblDetail.relyear / 10" JOINED_FROM), filter)
                .And(TSqlCondition("tblDetail.relyear > 0"))};
}

// Takes the first year of the decade, not the number Decades returns: 1990 covers 1990 to 1999, as
// BETWEEN includes both ends. The two results can overlap and are unordered, as in Decades.
QList<TSqlStatement> YearsOfDecade(int firstYear, const TSqlCondition &filter)
{
    return {plainOrFiltered(TSqlStatement("SELECT DISTINCT tblDetail.recyear FROM tblDetail"),
                            TSqlStatement("SELECT DISTINCT tblDetail.recyear" JOINED_FROM), filter)
                .And(TSqlCondition("tblDetail.recyear BETWEEN ? AND ?", {firstYear, firstYear + 9})),
            plainOrFiltered(TSqlStatement("SELECT DISTINCT tblDetail.relyear FROM tblDetail"),
                            TSqlStatement("SELECT DISTINCT tblDetail.relyear" JOINED_FROM), filter)
                .And(TSqlCondition("tblDetail.relyear BETWEEN ? AND ?", {firstYear, firstYear + 9}))};
}

// Each row is a whole stored path, not a single folder name; splitting it into tree levels is up
// to the caller.
TSqlStatement Folders(const TSqlCondition &filter)
{
    return plainOrFiltered(TSqlStatement("SELECT DISTINCT tblDetail.path FROM tblDetail"),
                           TSqlStatement("SELECT DISTINCT tblDetail.path" JOINED_FROM), filter)
        .OrderBy("tblDetail.path");
}

TSqlStatement FoldersUnder(const QString &folder, const TSqlCondition &filter)
{
    return Folders(filter).And(TSqlCondition::PathUnder(QStringLiteral("tblDetail.path"), folder));
}

// The conditions of the levels above take the place of the filter: with none, the values come from
// tblDetail alone, otherwise from the joined tables. The column must exist in tblDetail, and its
// name goes into the SQL text.
TSqlStatement HierarchyLevel(const QString &column, const TSqlCondition &levelsAbove)
{
    return distinctValues(column, levelsAbove);
}

// The condition has to use table-qualified names, as the record query spans several tables.
TSqlStatement NodeFiles(const TSqlCondition &condition)
{
    return DBEStatements::StandardRecords().And(condition);
}

// The standard column list over the libraries, volumes and files joined to the
// groups of more than one row.
#define DUPLICATES_OF(groupColumns, joinCondition, order)                                                    \
    TSqlStatement(                                                                                           \
        "SELECT tblCollections.DisplayName AS Collection, tblAliases.DisplayName AS Alias, tblDetail.path, " \
        "tblDetail.filename, tblDetail.artist, tblDetail.title, tblDetail.subtitle, tblDetail.album, "       \
        "tblDetail.remix, tblDetail.recyear, tblDetail.songlength, tblDetail.filesize, tblDetail.bpm, "      \
        "tblDetail.genre, tblDetail.tags, tblDetail.track, tblDetail.cd, tblDetail.vbr_cbr, "                \
        "tblDetail.bitrate, tblDetail.frequency, tblDetail.tempo, tblDetail.mood, tblDetail.preference, "    \
        "tblDetail.situation, tblDetail.featured_artist, tblDetail.artistsortorder, "                        \
        "tblDetail.titlesortorder, tblDetail.albumsortorder, tblDetail.ItemType, tblDetail.comment, "        \
        "tblDetail.composer, tblDetail.copyright, tblDetail.encoded_by, tblDetail.media, "                   \
        "tblDetail.produced, tblDetail.publisher, tblDetail.relyear, tblDetail.software_settings, "          \
        "tblDetail.lyricist, tblDetail.set_subtitle, tblDetail.lang, tblDetail.org_artist, "                 \
        "tblDetail.org_title, tblDetail.org_lyricist, tblDetail.orgyear, tblDetail.pics, tblDetail.id, "     \
        "tblDetail.Rating,tblDetail.band_orch, tblDetail.conductor, tblDetail.file_timestamp, "              \
        "tblDetail.alias_id, tblDetail.mixmaster, tblDetail.releasetype, tblDetail.PictureID, "              \
        "tblDetail.Quality, tblDetail.PartOfSeries "                                                         \
        "FROM ((tblCollections INNER JOIN tblAliases ON tblCollections.collection_id = "                     \
        "tblAliases.collection_id) INNER JOIN tblDetail ON tblAliases.alias_id = tblDetail.alias_id) "       \
        "INNER JOIN (SELECT " groupColumns " FROM tblDetail GROUP BY " groupColumns                          \
        " HAVING count(*) > 1) AS tbl1 ON " joinCondition)                                                   \
        .OrderBy(order ", tblCollections.DisplayName, tblAliases.DisplayName")

// An inner query finds the value groups that occur more than once, and joining back on equality
// returns every file in them: three files sharing artist and title give three rows. NULL never
// equals NULL, so files with NULL in a compared column drop out, while empty strings do match.
// Groups are counted over the whole tblDetail without a filter, and sorting by the compared
// columns keeps the members of a group together.
TSqlStatement DuplicateTest(int test)
{
    switch (test) {
    // The volume is not compared, so the same path and file name on two volumes count as
    // duplicates.
    case 0:
        return DUPLICATES_OF("path, filename",
                             "(tblDetail.path = tbl1.path) AND (tblDetail.filename = tbl1.filename)",
                             "tblDetail.path, tblDetail.filename");
    // Remix is ignored: two files that differ only in it are listed here but not by test 2.
    case 1:
        return DUPLICATES_OF("artist, title",
                             "(tblDetail.artist = tbl1.artist) AND (tblDetail.title = tbl1.title)",
                             "tblDetail.artist, tblDetail.title");
    case 2:
        return DUPLICATES_OF("artist, title, remix",
                             "(tblDetail.artist = tbl1.artist) AND (tblDetail.title = tbl1.title) AND "
                             "(tblDetail.remix = tbl1.remix)",
                             "tblDetail.artist, tblDetail.title, tblDetail.remix");
    // The same song on two different albums is not a duplicate here, though test 1 lists it.
    case 3:
        return DUPLICATES_OF("artist, album, title",
                             "(tblDetail.artist = tbl1.artist) AND (tblDetail.album = tbl1.album) AND "
                             "(tblDetail.title = tbl1.title)",
                             "tblDetail.artist, tblDetail.album, tblDetail.title");
    // The artist is ignored and the length must be equal exactly; lengths of 200 and 201 do not
    // match.
    case 4:
        return DUPLICATES_OF("title, songlength",
                             "(tblDetail.title = tbl1.title) AND (tblDetail.songlength = tbl1.songlength)",
                             "tblDetail.title, tblDetail.songlength");
    // An unknown test number gives an empty statement, which callers must check for before running
    // it.
    default:
        return {};
    }
}

#undef DUPLICATES_OF

// Compares the path exactly, so files in subfolders are left out and the folder must be spelled as
// it is stored. FilesUnder is the counterpart that goes by PathUnder.
TSqlStatement FolderFiles(const QString &folder)
{
    return NodeFiles(TSqlCondition("tblDetail.path = ?", {folder}));
}

TSqlStatement AllFiles()
{
    return DBEStatements::StandardRecords();
}

TSqlStatement LibraryFiles(int libraryId)
{
    return NodeFiles(TSqlCondition("tblCollections.collection_id = ?", {libraryId}));
}

TSqlStatement FilesUnder(const QString &folder)
{
    return NodeFiles(TSqlCondition::PathUnder(QStringLiteral("tblDetail.path"), folder));
}

// Reads tblDetail alone, so the column names need no table prefix. A folder without files still
// gives one row, holding 0.
TSqlStatement FolderFileCount(const QString &folder)
{
    return TSqlStatement("SELECT count(id) FROM tblDetail", TSqlCondition("path = ?", {folder}));
}

// There is no ORDER BY, so the order of the rows must not be relied on.
TSqlStatement FolderFileRows(const QString &folder)
{
    return TSqlStatement("SELECT id, path, filename, PictureID FROM tblDetail",
                         TSqlCondition("path = ?", {folder}));
}

} // namespace CustomViewStatements

#undef JOINED_FROM
