// Libraries, volumes and their folders, and the counts of the welcome page.
#include "LibraryQueriesSupport.h"

#include <gtest/gtest.h>

using libraryqueries::Library;

// Stored as a number, the time loses its leading zero: half past nine and five seconds is 93005,
// not 093005. Code that reads it back must not expect six digits.
TEST(LibraryVolumes, AddVolumeStampsDateAndTimeAsNumbers)
{
    Library lib;
    lib.data().AddVolume(1, "Disc", 2);
    EXPECT_EQ(lib.scalar("SELECT CreateDate || ' ' || CreateTime || ' ' || IconIndex || ' ' || collection_id "
                         "FROM tblAliases WHERE DisplayName = 'Disc'")
                  .toString(),
              QStringLiteral("20240307 93005 2 1"));
    const int id = lib.data().GetVolumeId(1, "Disc");
    // A fresh library already holds Vol1 and Vol2, so the next volume gets id 3.
    EXPECT_EQ(id, 3);
    EXPECT_EQ(lib.data().GetVolumeIcon(id), 2);
    // An unknown id throws here, whereas the lookups by name answer 0 for something they do not
    // find.
    EXPECT_THROW(lib.data().GetVolumeIcon(99), EDatabaseError);
    EXPECT_FALSE(lib.data().TakeLibraryChangedFlag()); // adding alone is no change of the tree
}

TEST(LibraryVolumes, NamesAndIds)
{
    Library lib;
    ASSERT_TRUE(
        lib.db().Exec("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Shared', 1)"));
    auto &data = lib.data();
    // Filled beforehand to show that a failed lookup empties the caller's string and does not
    // leave the old text.
    QString name = "stale";
    data.GetLibraryName(1, name);
    EXPECT_EQ(name, QStringLiteral("Lib"));
    data.GetLibraryName(42, name);
    EXPECT_TRUE(name.isEmpty());

    // GetLibraryNames appends to the caller's list, while GetLibraryNamesOfType replaces its
    // contents, even when nothing matches.
    QStringList names{"kept"};
    data.GetLibraryNames(names);
    EXPECT_EQ(names, (QStringList{"kept", "Lib", "Shared"}));
    data.GetLibraryNamesOfType(1, names);
    EXPECT_EQ(names, QStringList{"Shared"});
    data.GetLibraryNamesOfType(7, names);
    EXPECT_TRUE(names.isEmpty());

    EXPECT_EQ(data.GetLibraryId("Shared"), 2);
    // Shared exists but was inserted with CollectionType 1, so GetDefaultLibraryId passes over it
    // and GetLibraryId does not.
    EXPECT_EQ(data.GetDefaultLibraryId("Shared"), 0);
    EXPECT_EQ(data.GetDefaultLibraryId("Lib"), 1);
    EXPECT_EQ(data.GetLibraryId("None"), 0);

    data.GetVolumeName(2, name);
    EXPECT_EQ(name, QStringLiteral("Vol2"));
    data.GetVolumeNameOfLibrary(1, 2, name);
    EXPECT_EQ(name, QStringLiteral("Vol2"));
    // Volume 2 belongs to library 1. Asked for under library 2 it is not found, although the
    // volume itself exists.
    data.GetVolumeNameOfLibrary(2, 2, name);
    EXPECT_TRUE(name.isEmpty());
    names = {"x"};
    // The last argument decides whether the list is emptied first: false keeps "x" in front, true
    // leaves just the volumes.
    data.GetVolumeNames(1, names, false);
    EXPECT_EQ(names, (QStringList{"x", "Vol1", "Vol2"}));
    data.GetVolumeNames(1, names, true);
    EXPECT_EQ(names, (QStringList{"Vol1", "Vol2"}));
    EXPECT_EQ(data.GetVolumeId(1, "Vol1"), 1);
    EXPECT_EQ(data.GetVolumeId(2, "Vol1"), 0);
}

// Library 1 starts with three files, two on volume 1 and one on volume 2. Deleting volume 2 leaves
// two files and takes its folder row along; deleting the library then clears the remaining volume
// and its files.
TEST(LibraryVolumes, DeletingTakesVolumesAndFilesAlongAndFlagsTheChange)
{
    Library lib;
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblDetail (alias_id, path, filename) VALUES (1, '/m', 'a.mp3'), "
                              "(1, '/m', 'b.mp3'), (2, '/m', 'c.mp3')"));
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblVolumePaths (alias_id, path) VALUES (2, '/m')"));
    auto &data = lib.data();
    EXPECT_EQ(data.CountLibraryFiles(1), 3);
    EXPECT_EQ(data.CountLibraryFiles(5), 0);
    EXPECT_FALSE(data.IsVolumeEmpty(2));
    EXPECT_TRUE(data.DeleteVolume(2));
    EXPECT_TRUE(data.TakeLibraryChangedFlag());
    // Taking the flag also resets it, so each change is reported once.
    EXPECT_FALSE(data.TakeLibraryChangedFlag());
    EXPECT_TRUE(data.IsVolumeEmpty(2));
    EXPECT_EQ(lib.count("tblVolumePaths"), 0);
    EXPECT_EQ(data.CountLibraryFiles(1), 2);
    EXPECT_TRUE(data.DeleteLibrary(1));
    EXPECT_TRUE(data.TakeLibraryChangedFlag());
    EXPECT_EQ(lib.count("tblAliases"), 0);
    EXPECT_EQ(lib.count("tblDetail"), 0);
}

// Without dialogs that supply a name, both calls answer -1 and raise no flag. With them, the calls
// return the id belonging to the name the dialog gave.
TEST(LibraryVolumes, CreateWithDialogAnswersMinusOneWithoutAName)
{
    Library lib;
    auto &data = lib.data();
    EXPECT_EQ(data.CreateLibraryWithDialog(), -1);
    EXPECT_EQ(data.CreateVolumeWithDialog(1), -1);
    EXPECT_FALSE(data.TakeLibraryChangedFlag());

    TLibraryServices services = data.LibraryServices();
    // The callback inserts the row itself and hands back nothing but the name, so the id 2 has to
    // come from a lookup afterwards.
    services.NewLibraryDialog = [&lib] {
        lib.db().Exec("INSERT INTO tblCollections (DisplayName, CollectionType) VALUES ('Second', 0)");
        return QStringLiteral("Second");
    };
    int askedFor = 0;
    services.NewVolumeDialog = [&lib, &askedFor](int libraryId) {
        askedFor = libraryId;
        lib.data().AddVolume(libraryId, "Third", 1);
        return QStringLiteral("Third");
    };
    data.SetLibraryServices(services);
    EXPECT_EQ(data.CreateLibraryWithDialog(), 2);
    EXPECT_TRUE(data.TakeLibraryChangedFlag());
    EXPECT_EQ(data.CreateVolumeWithDialog(2), 3);
    EXPECT_EQ(askedFor, 2);
    // AddVolume alone does not raise the flag, so CreateVolumeWithDialog must have done it.
    EXPECT_TRUE(data.TakeLibraryChangedFlag());
}

// Folders compare exactly and are stored without trailing "/", through either module.
TEST(LibraryVolumes, VolumeFoldersCompareExactly)
{
    Library lib;
    auto &data = lib.data();
    // The first and third calls mean the same folder once the "/" is cut off, and so do the second
    // and the first one given to the module. Of five folders passed in, three are stored: Rock,
    // rock and Jazz, in that order.
    data.AddVolumePath(1, "/music/Rock/");
    data.AddVolumePath(1, "/music/rock");
    data.AddVolumePath(1, "/music/Rock");
    lib.module->AddVolumePaths(1, {"/music/rock/", "/music/Jazz"});
    // The list already holds one of the stored folders. GetVolumePaths keeps it in front and adds
    // just the missing ones, so "/music/rock" appears once and before "/music/Rock".
    QStringList folders{"/music/rock"};
    data.GetVolumePaths(1, folders);
    EXPECT_EQ(folders, (QStringList{"/music/rock", "/music/Rock", "/music/Jazz"}));

    // Replaces the stored folders with the given ones rather than just clearing them. "/a/" and
    // "/a" count as one, which leaves two rows.
    data.ClearVolumePaths(1, {"/a/", "/b", "/a"});
    folders.clear();
    data.GetVolumePaths(1, folders);
    EXPECT_EQ(folders, (QStringList{"/a", "/b"}));
    folders.clear();
    data.GetVolumePaths(2, folders);
    EXPECT_TRUE(folders.isEmpty());
}

TEST(LibraryVolumes, ReplacingFoldersIsAllOrNothing)
{
    Library lib;
    auto &data = lib.data();
    data.ClearVolumePaths(1, {"/keep/one", "/keep/two"});
    ASSERT_TRUE(
        lib.db().Exec("CREATE TEMP TRIGGER spoil BEFORE INSERT ON tblVolumePaths WHEN NEW.path = '/bad' "
                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // By the time "/bad" fails, the old folders have to make way and "/new" can be in place; the
    // failure must undo all of it. It reaches the caller as an exception, unlike the file row
    // calls that answer false.
    EXPECT_THROW(data.ClearVolumePaths(1, {"/new", "/bad"}), EDatabaseError);
    QStringList folders;
    data.GetVolumePaths(1, folders);
    EXPECT_EQ(folders, (QStringList{"/keep/one", "/keep/two"}));
}

TEST(LibraryCounts, WelcomePageFigures)
{
    Library lib;
    auto &data = lib.data();
    struct Figure {
        const char *name;
        std::function<int()> value;
        int empty;
        int filled;
    };
    // Each figure holds a function and not a number, so the same table can be evaluated before and
    // after the rows are inserted. Even the fresh library has one library and two volumes, and
    // without files both years are 0.
    const std::vector<Figure> figures = {
        {"albums", [&] { return data.CountAlbums(); }, 0, 3},
        {"artists", [&] { return data.CountArtists(); }, 0, 2},
        {"genres", [&] { return data.CountGenres(); }, 0, 2},
        {"titles", [&] { return data.CountTitles(); }, 0, 4},
        {"with subtracks", [&] { return data.CountFilesWithSubtracks(); }, 0, 1},
        {"libraries", [&] { return data.CountLibraries(); }, 1, 1},
        {"volumes", [&] { return data.CountVolumes(); }, 2, 2},
        {"files", [&] { return data.GetFileCount(); }, 0, 4},
        {"newest", [&] { return data.GetNewestRecordingYear(); }, 0, 2005},
        {"oldest", [&] { return data.GetOldestRecordingYear(); }, 0, 1971},
    };
    for (const Figure &f : figures)
        EXPECT_EQ(f.value(), f.empty) << f.name;

    // Names that differ only in case count once, as the name columns compare.
    ASSERT_TRUE(lib.db().Exec(
        "INSERT INTO tblDetail (id, alias_id, path, filename, album, artist, genre, title, recyear) VALUES "
        "(1, 1, '/m', '1.mp3', 'One', 'A', 'Rock', 't1', 1971), (2, 1, '/m', '2.mp3', 'one', 'a', 'Rock', "
        "'t2', 2005), "
        "(3, 1, '/m', '3.mp3', 'Two', 'B', '', 't3', 1990), (4, 2, '/m', '4.mp3', '', 'B', '', 't4', 1980)"));
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblMix (mix_id) VALUES (1), (2)"));
    // Both entries belong to file 1, so the figure is 1: files are counted, not subtracks.
    ASSERT_TRUE(lib.db().Exec("INSERT INTO tblDetail_mix (detail_id, mix_id) VALUES (1, 1), (1, 2)"));
    // An empty text counts as a value of its own. Albums are One (with "one"), Two and the empty
    // one, which makes 3; genres are Rock and the empty one, which makes 2; artists are A (with
    // "a") and B.
    for (const Figure &f : figures)
        EXPECT_EQ(f.value(), f.filled) << f.name;
}
