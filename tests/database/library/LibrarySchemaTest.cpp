// The library tables as the rest of the program reads and writes them: names,
// kinds, keys and defaults, and the meaning of the relations between them.
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DetailColumns.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using namespace dbtest;

namespace {

// "name type notnull default pk" per column, in table order.
const std::vector<std::pair<QString, QStringList>> kSchema = {
    {"tblVersion", {"ID INTEGER 0 - 1", "version TEXT(8) 0 - 0"}},
    {"tblCollections", {"collection_id INTEGER 0 - 1", "DisplayName TEXT 0 - 0", "CollectionType INTEGER 0 0 0"}},
    {"tblAliases",
     {"alias_id INTEGER 0 - 1", "collection_id INTEGER 1 - 0", "DisplayName TEXT 0 - 0", "IconIndex INTEGER 0 0 0",
      "CreateDate INTEGER 0 - 0", "CreateTime INTEGER 0 - 0", "sync_timestamp INTEGER 0 - 0"}},
    {"tblVolumePaths", {"vp_id INTEGER 0 - 1", "alias_id INTEGER 1 - 0", "path TEXT(255) 0 - 0"}},
    {"tblPictures",
     {"Pic_ID INTEGER 0 - 1", "Alias_ID INTEGER 0 0 0", "Album TEXT(160) 0 - 0", "OriginalLocation TEXT(255) 0 - 0",
      "Picture BLOB 0 - 0", "artist TEXT(160) 0 - 0", "id_guid TEXT(40) 0 - 0", "NumFiles INTEGER 0 - 0",
      "TotalLength INTEGER 0 - 0", "TotalSize INTEGER 0 - 0"}},
    {"tblDetail",
     {"id INTEGER 0 - 1",          "alias_id INTEGER 1 - 0",       "path TEXT 1 - 0",
      "filename TEXT 1 - 0",       "songlength INTEGER 0 - 0",     "filesize INTEGER 0 - 0",
      "file_timestamp INTEGER 0 - 0", "vbr_cbr INTEGER 0 - 0",     "bitrate INTEGER 0 - 0",
      "frequency INTEGER 0 - 0",   "artist TEXT(128) 0 '' 0",       "title TEXT(128) 0 '' 0",
      "album TEXT(128) 0 '' 0",     "subtitle TEXT(128) 0 '' 0",     "remix TEXT(128) 0 '' 0",
      "recyear INTEGER 0 - 0",     "bpm TEXT 0 '' 0",               "genre TEXT(255) 0 '' 0",
      "tags INTEGER 0 - 0",        "track TEXT(11) 0 '' 0",         "cd TEXT(11) 0 '' 0",
      "tempo TEXT(64) 0 '' 0",      "mood TEXT(64) 0 '' 0",          "preference TEXT(64) 0 '' 0",
      "situation TEXT 0 '' 0",      "featured_artist TEXT(128) 0 '' 0", "artistsortorder TEXT(128) 0 '' 0",
      "titlesortorder TEXT(128) 0 '' 0", "albumsortorder TEXT(128) 0 '' 0", "itemtype INTEGER 0 - 0",
      "comment TEXT(128) 0 '' 0",   "composer TEXT 0 '' 0",          "copyright TEXT 0 '' 0",
      "encoded_by TEXT 0 '' 0",     "media TEXT 0 '' 0",             "produced TEXT 0 '' 0",
      "publisher TEXT 0 '' 0",      "band_orch TEXT 0 '' 0",         "conductor TEXT 0 '' 0",
      "relyear INTEGER 0 - 0",     "software_settings TEXT 0 '' 0", "lyricist TEXT 0 '' 0",
      "set_subtitle TEXT(128) 0 '' 0", "lang TEXT 0 '' 0",           "org_artist TEXT 0 '' 0",
      "org_title TEXT 0 '' 0",      "org_lyricist TEXT 0 '' 0",      "orgyear INTEGER 0 - 0",
      "rating INTEGER 0 - 0",      "pics INTEGER 0 - 0",           "mixmaster INTEGER 0 0 0",
      "releasetype INTEGER 0 0 0", "PictureID INTEGER 0 - 0",      "Quality INTEGER 1 0 0",
      "PartOfSeries TEXT(64) 0 '' 0"}},
    {"tblMix",
     {"mix_id INTEGER 0 - 1", "artist TEXT(64) 0 - 0", "title TEXT(64) 0 - 0", "remix TEXT(64) 0 - 0",
      "featured_artist TEXT(64) 0 - 0", "subtitle TEXT(48) 0 - 0", "cd TEXT(5) 0 - 0", "rel_year INTEGER 0 0 0",
      "bpm TEXT(6) 0 - 0", "songlength INTEGER 0 - 0", "genre TEXT(64) 0 - 0", "mood TEXT(64) 0 - 0",
      "preference TEXT(64) 0 - 0", "situation TEXT(64) 0 - 0", "tempo TEXT(64) 0 - 0", "lyricist TEXT(64) 0 - 0",
      "composer TEXT(64) 0 - 0", "band_orch TEXT(64) 0 - 0", "conductor TEXT(64) 0 - 0", "track TEXT(5) 0 - 0",
      "Rating INTEGER 0 - 0"}},
    {"tblDetail_mix", {"detail_mix_id INTEGER 0 - 1", "detail_id INTEGER 1 - 0", "mix_id INTEGER 1 - 0"}},
    {"tblFavAlias", {"fav_alias_id INTEGER 0 - 1", "DisplayName TEXT 0 - 0"}},
    {"tblFav", {"fav_id INTEGER 0 - 1", "fk_fav_alias_id INTEGER 1 - 0", "mp3detail_id INTEGER 1 - 0"}},
    {"tblAddRuns", {"run_id INTEGER 0 - 1", "pid INTEGER 0 - 0", "started TEXT 0 - 0", "files INTEGER 0 - 0"}},
    {"tblFollowedChanges", {"record TEXT 1 - 1", "serial INTEGER 1 - 0"}},
};

// Builds one line per column in the kSchema format, so that a whole table compares as a string
// list. The default is SQLite's stored SQL text: a column declared with an empty string default
// shows two quote marks, and one with no default shows a dash. For example, tblDetail's artist
// becomes "artist TEXT(128) 0 '' 0".
QStringList tableInfo(Peek &peek, const QString &table)
{
    // "notnull" has to be quoted because NOTNULL is an operator keyword in SQLite. ifnull is
    // needed because joining a NULL with || would make the whole line NULL.
    return peek.column(QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                      "ifnull(dflt_value, '-') || ' ' || pk FROM pragma_table_info(?)"),
                       {table});
}

// Each test gets its own home directory, settings and data module, so rows inserted by one test
// are not seen by another.
class LibrarySchema : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use db() without
    // checking the connection again.
    void SetUp() override
    {
        settings = std::make_unique<FakeSettings>(home.file(QStringLiteral("data/Zelvar2")));
        module = std::make_unique<TZelvarDataModule>(*settings, QString(), recordingHost(rec));
        ASSERT_TRUE(module->IsConnected());
    }
    TSqlConnection &db() { return module->DBEConnection(); }
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        return db().Scalar(sql, values).toLongLong();
    }
    // Inserts one complete chain of rows, parents before children, because the foreign keys reject
    // a child whose parent is missing. The ids come back through references since ASSERT_TRUE only
    // works in a function returning void. An id that was not reached keeps the value the caller
    // gave it.
    void addVolumeWithFile(qint64 &library, qint64 &volume, qint64 &file, qint64 &mix)
    {
        QSqlQuery q = db().NewQuery();
        ASSERT_TRUE(db().Run(q, "INSERT INTO tblCollections (DisplayName, CollectionType) VALUES (?, 0)", {"Home"}));
        // The query object q is reused, so each id must be read before the next Run on it. Inserts
        // whose id nobody needs go through Exec instead.
        library = q.lastInsertId().toLongLong();
        ASSERT_TRUE(db().Run(q, "INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, ?)", {library, "Disc"}));
        volume = q.lastInsertId().toLongLong();
        ASSERT_TRUE(db().Exec("INSERT INTO tblVolumePaths (alias_id, path) VALUES (?, ?)", {volume, "/music"}));
        // Sets only the columns that are NOT NULL without a default. Everything else is left to
        // the schema, which AFileRowWithoutTextsHoldsEmptyOnes relies on.
        ASSERT_TRUE(db().Run(q, "INSERT INTO tblDetail (alias_id, path, filename) VALUES (?, ?, ?)",
                             {volume, "/music/a", "x.mp3"}));
        file = q.lastInsertId().toLongLong();
        // A mix has no column pointing to a library or volume; only the tblDetail_mix row below
        // ties it to the file.
        ASSERT_TRUE(db().Run(q, "INSERT INTO tblMix (artist) VALUES (?)", {"DJ"}));
        mix = q.lastInsertId().toLongLong();
        ASSERT_TRUE(db().Exec("INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (?, ?)", {file, mix}));
        ASSERT_TRUE(db().Run(q, "INSERT INTO tblFavAlias (DisplayName) VALUES (?)", {"Best"}));
        const qint64 list = q.lastInsertId().toLongLong();
        ASSERT_TRUE(db().Exec("INSERT INTO tblFav (fk_fav_alias_id, mp3detail_id) VALUES (?, ?)", {list, file}));
    }

    // Members are destroyed in reverse order, so the module goes first, while the settings, the
    // recorder and the home directory still exist. Keep the module last.
    zvtest::ScopedHome home;
    Recorder rec;
    std::unique_ptr<FakeSettings> settings;
    std::unique_ptr<TZelvarDataModule> module;
};

} // namespace

TEST_F(LibrarySchema, EveryTableHasTheReferenceColumns)
{
    Peek peek(settings->RecentDatabase);
    ASSERT_TRUE(peek.ok());
    QStringList expectedTables;
    for (const auto &[table, columns] : kSchema) {
        expectedTables << table;
        // The comparison covers order as well as content, so a moved, added or retyped column
        // fails. A missing table yields an empty list and fails too.
        EXPECT_EQ(tableInfo(peek, table), columns) << table.toStdString();
    }
    QStringList actual = peek.db().TableNames();
    // SQLite creates this table itself when a table uses AUTOINCREMENT, so it is not part of
    // kSchema. Nothing happens if it is absent.
    actual.removeAll(QStringLiteral("sqlite_sequence"));
    // Only the expected names are sorted here, so the comparison depends on TableNames returning
    // its names in the same sorted order.
    expectedTables.sort();
    EXPECT_EQ(actual, expectedTables);
}

TEST_F(LibrarySchema, AFileRowWithoutTextsHoldsEmptyOnes)
{
    qint64 library = 0, volume = 0, file = 0, mix = 0;
    addVolumeWithFile(library, volume, file, mix);
    // quote() separates the two cases that toString() would merge: an empty text gives two quote
    // marks, while NULL gives the word NULL. A column name cannot be bound as a parameter, so it
    // is put into the SQL with arg; the id is bound.
    for (const QString &column : DetailColumns::EmptyTextColumns())
        EXPECT_EQ(db().Scalar(QStringLiteral("SELECT quote(%1) FROM tblDetail WHERE id=?").arg(column), {file})
                      .toString(),
                  "''")
            << column.toStdString();
    // Numbers without a default stay NULL, so an unrated file can be told from one rated 0.
    EXPECT_TRUE(db().Scalar("SELECT rating FROM tblDetail WHERE id=?", {file}).isNull());
}

TEST_F(LibrarySchema, TheQueriedColumnsAreIndexed)
{
    // Columns the views filter and join on; each must lead some index.
    const std::vector<std::pair<QString, QString>> wanted = {
        {"tblDetail", "alias_id"}, {"tblDetail", "PictureID"}, {"tblDetail", "path"},   {"tblDetail", "album"},
        {"tblDetail", "artist"},   {"tblDetail", "genre"},     {"tblPictures", "id_guid"},
        {"tblAliases", "collection_id"}, {"tblVolumePaths", "alias_id"}, {"tblDetail_mix", "detail_id"},
        {"tblDetail_mix", "mix_id"},
    };
    for (const auto &[table, column] : wanted) {
        // Lists the table's indexes and joins each to its own columns. seqno 0 is the leftmost
        // column, the one a lookup on that column alone can use: an index on (a, b) counts for a
        // but not for b. Several matching indexes are fine, hence greater than 0.
        EXPECT_GT(count("SELECT count(*) FROM pragma_index_list(?) l, pragma_index_info(l.name) i "
                        "WHERE i.seqno = 0 AND i.name = ?",
                        {table, column}),
                  0)
            << table.toStdString() << "." << column.toStdString();
    }
    EXPECT_EQ(count("SELECT count(*) FROM pragma_index_info('idxDetailPathFile')"), 2);
}

TEST_F(LibrarySchema, DeletingALibraryRemovesEverythingItHolds)
{
    qint64 library = 0, volume = 0, file = 0, mix = 0;
    addVolumeWithFile(library, volume, file, mix);
    // A second library that must stay untouched.
    qint64 library2 = 0, volume2 = 0, file2 = 0, mix2 = 0;
    // This repeats the same path and filename under another volume, so the schema must accept
    // equal files in different volumes.
    addVolumeWithFile(library2, volume2, file2, mix2);

    // Only the top row is deleted by hand. The database must carry this down from library to
    // volume, then to its paths and files, and from each file to its mix and favourite links.
    ASSERT_TRUE(db().Exec("DELETE FROM tblCollections WHERE collection_id=?", {library}));
    EXPECT_EQ(count("SELECT count(*) FROM tblAliases WHERE alias_id=?", {volume}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblVolumePaths WHERE alias_id=?", {volume}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail WHERE alias_id=?", {volume}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail_mix WHERE detail_id=?", {file}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tblFav WHERE mp3detail_id=?", {file}), 0);
    // The second library's rows guard against a deletion that reaches too far.
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail WHERE alias_id=?", {volume2}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail_mix WHERE detail_id=?", {file2}), 1);
    EXPECT_EQ(count("PRAGMA foreign_key_check"), 0);
}

// Depends on foreign key enforcement, which SQLite switches per connection. The database starts
// without rows, so 999 matches no parent, and all required columns are filled, which leaves the
// missing parent as the reason for each refusal.
TEST_F(LibrarySchema, RowsNeedAnExistingParent)
{
    EXPECT_FALSE(db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES (?, ?, ?)", {999, "/m", "a.mp3"}));
    EXPECT_FALSE(db().Exec("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, ?)", {999, "x"}));
    EXPECT_FALSE(db().Exec("INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (?, ?)", {999, 999}));
}

TEST_F(LibrarySchema, NamesIgnoreCaseButPathsDoNot)
{
    qint64 library = 0, volume = 0, file = 0, mix = 0;
    addVolumeWithFile(library, volume, file, mix);
    ASSERT_TRUE(db().Exec("UPDATE tblDetail SET artist=?, album=?, genre=? WHERE id=?", {"ABBA", "Gold", "Pop", file}));
    // Differs from the first row only in letter case, in path and filename as well as in the
    // names, and belongs to the same volume. It must still be accepted as a separate file.
    ASSERT_TRUE(db().Exec("INSERT INTO tblDetail (alias_id, path, filename, artist, album) VALUES (?, ?, ?, ?, ?)",
                          {volume, "/Music/A", "X.mp3", "abba", "GOLD"}));

    // "Abba" is neither stored spelling, so finding both rows shows that the column itself
    // compares without case.
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail WHERE artist=?", {"Abba"}), 2);
    EXPECT_EQ(count("SELECT count(DISTINCT album) FROM tblDetail"), 1);
    // The subquery yields one row per artist group, and the outer count counts groups. Counting
    // directly with GROUP BY would give the group's size, 2, instead of 1.
    EXPECT_EQ(count("SELECT count(*) FROM (SELECT artist FROM tblDetail GROUP BY artist)"), 1);
    // Only the first row matches; if paths ignored case, this would be 2.
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail WHERE path=? AND filename=?", {"/music/a", "x.mp3"}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail WHERE path=?", {"/MUSIC/A"}), 0);
}

TEST_F(LibrarySchema, TextValuesComeBackExactly)
{
    qint64 library = 0, volume = 0, file = 0, mix = 0;
    addVolumeWithFile(library, volume, file, mix);
    // Mixes both kinds of quotes, the LIKE wildcards, a NUL character and non-ASCII letters. The
    // NUL sits in the middle so that any step treating the text as NUL-terminated would lose the
    // end and fail the comparison.
    const QString tricky = QStringLiteral("Guns N' Roses \"Live\" 100% _x_ ") + QChar(0) + QStringLiteral(" Ünïcødé ✓");
    ASSERT_TRUE(db().Exec("UPDATE tblDetail SET artist=?, path=? WHERE id=?", {tricky, tricky, file}));
    EXPECT_EQ(db().Scalar("SELECT artist FROM tblDetail WHERE id=?", {file}).toString(), tricky);
    EXPECT_EQ(db().Scalar("SELECT path FROM tblDetail WHERE id=?", {file}).toString(), tricky);
    // Here the text is bound as a search value, so it must also match itself inside SQLite. With =
    // the percent sign and underscores are ordinary characters.
    EXPECT_EQ(count("SELECT count(*) FROM tblDetail WHERE artist=?", {tricky}), 1);
}
