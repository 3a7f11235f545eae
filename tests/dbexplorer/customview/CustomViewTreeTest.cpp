// The browse tree over a small library: its roots from the settings, the
// children each kind of node reads, and the files each node lists.
#include "CustomViewTestSupport.h"

#include "database/core/DatabaseError.h"
#include "dbexplorer/core/CustomViewStatements.h"
#include "dbexplorer/core/SQLManager.h"

#include <QTemporaryDir>

using namespace cvtest;
namespace K = CustomViewKind;

namespace {

using CustomViewTreeTest = CustomViewTest;

// The default order has 17 ids. The one for the years adds no root, and the series, which the
// order does not name, are appended at the end, which makes 17 again.
TEST_F(CustomViewTreeTest, DefaultSettingsGiveSeventeenRootsWithTheSeriesLastAndNoneForTheYears)
{
    roots();
    // Stops the test on a wrong count, since the lines below address row 16 directly.
    ASSERT_EQ(model->rowCount(), 17);
    EXPECT_EQ(model->Node(model->index(16, 0))->Kind, K::SeriesRoot);
    EXPECT_EQ(model->Node(model->index(16, 0))->Caption, QStringLiteral("Series"));
    EXPECT_EQ(model->Node(model->index(0, 0))->Caption, QStringLiteral("Artists"));
    EXPECT_FALSE(root(K::Years).isValid());
    EXPECT_EQ(model->Node(root(K::Hierarchy))->Caption, QStringLiteral("Custom (Artist/Album)"));
    for (int row = 0; row < model->rowCount(); ++row) {
        // A root carries -1 as its value and shows an expander before anything below it has been
        // read.
        EXPECT_EQ(model->Node(model->index(row, 0))->Value, -1);
        EXPECT_TRUE(model->hasChildren(model->index(row, 0)));
    }
}

TEST_F(CustomViewTreeTest, HiddenPositionsAndUnknownIdsAddNoRoot)
{
    // Ids and flags pair up by position: in the first case 3 meets a 0, so the albums are left
    // out. The series come last when the order does not name them. Once 41 is in the order they
    // take its place, and with its flag at 0 they are not appended either.
    const struct {
        const char *order;
        const char *visible;
        QList<quint8> kinds;
    } cases[] = {
        {"1;3;5", "1;0;1;", {K::Artists, K::Genres, K::SeriesRoot}},
        {"1;99;x;3", "1;1;1;1", {K::Artists, K::Albums, K::SeriesRoot}},
        {"41;1", "1;1", {K::SeriesRoot, K::Artists}},
        {"41;1", "0;1", {K::Artists}},
        // 129 is 1 in its low seven bits.
        {"129", "1", {K::Artists, K::SeriesRoot}},
    };
    for (const auto &c : cases) {
        // The same model is rebuilt for every case, so this also shows that new roots replace the
        // old ones instead of adding to them.
        roots(QString::fromUtf8(c.order), QString::fromUtf8(c.visible));
        QList<quint8> kinds;
        for (int row = 0; row < model->rowCount(); ++row)
            kinds << model->Node(model->index(row, 0))->Kind;
        EXPECT_EQ(kinds, c.kinds) << c.order << " / " << c.visible;
    }
}

TEST_F(CustomViewTreeTest, AnArtistWithAQuoteAndTheEmptyArtistListTheirOwnRows)
{
    // Brien is contained in O'Brien, so the lists below also show that artists are compared as
    // whole values.
    file(QStringLiteral("/m"), QStringLiteral("obrien.mp3"), {{"artist", "O'Brien"}});
    file(QStringLiteral("/m"), QStringLiteral("nobody.mp3"), {{"artist", ""}});
    file(QStringLiteral("/m"), QStringLiteral("other.mp3"), {{"artist", "Brien"}});
    roots();
    // The empty artist gets a node like any other name, and it sorts first.
    EXPECT_EQ(children(root(K::Artists)), (QStringList{"", "Brien", "O'Brien"}));
    const QModelIndex obrien = child(root(K::Artists), QStringLiteral("O'Brien"));
    EXPECT_EQ(files(obrien), QStringList{"obrien.mp3"});
    // A null QString equals an empty one, so this finds the node with the empty caption.
    EXPECT_EQ(files(child(root(K::Artists), QString())), QStringList{"nobody.mp3"});
    // The caption travels as a value, never inside the text.
    const TSqlStatement statement = model->NodeStatement(obrien);
    EXPECT_FALSE(statement.Text().contains(QStringLiteral("Brien")));
    EXPECT_TRUE(statement.Values().contains(QStringLiteral("O'Brien")));
    // An artist in this list is a leaf; the roots with albums below the artist are a different
    // kind.
    EXPECT_FALSE(model->hasChildren(obrien));
}

TEST_F(CustomViewTreeTest, FoldersGroupUnderTheirMountAndCompareWholeNames)
{
    // A path belongs to the longest mount that contains it: /media/u/DISK/rock also lies below /,
    // but counts for the disc.
    MountTable::SetTableForTests([] {
        return QList<TMountEntry>{{"/", "ext4", "/dev/sda1"}, {"/media/u/DISK", "iso9660", "/dev/sr0"}};
    });
    // The names are chosen to be confused easily. In an SQL LIKE pattern the underscore stands for
    // any one character, so a_b would match axb too, and A is the beginning of AB.
    file(QStringLiteral("/m/a_b/x"), QStringLiteral("1.mp3"));
    file(QStringLiteral("/m/axb"), QStringLiteral("2.mp3"));
    file(QStringLiteral("/m/A"), QStringLiteral("3.mp3"));
    file(QStringLiteral("/m/AB"), QStringLiteral("4.mp3"));
    file(QStringLiteral("/media/u/DISK/rock"), QStringLiteral("5.mp3"));
    file(QStringLiteral("/media/u/DISK"), QStringLiteral("6.mp3"));
    roots();
    EXPECT_EQ(children(root(K::Folders)), (QStringList{"/", "/media/u/DISK"}));
    const QModelIndex top = child(root(K::Folders), QStringLiteral("/"));
    const QModelIndex disk = child(root(K::Folders), QStringLiteral("/media/u/DISK"));
    // The picture depends on the mount: the disc with the iso9660 file system gets another one
    // than the ext4 root.
    EXPECT_EQ(model->Node(top)->Image, 22);
    EXPECT_EQ(model->Node(disk)->Image, 23);
    // The folders on the disc show under the disc only.
    EXPECT_EQ(children(top), QStringList{"m"});
    const QModelIndex m = child(top, QStringLiteral("m"));
    // The order goes by character code: capitals come before small letters, and in a_b and axb the
    // underscore (95) comes before the x (120). No row lies in a_b itself; its node comes from the
    // path of the folder x below it.
    EXPECT_EQ(children(m), (QStringList{"A", "AB", "a_b", "axb"}));
    const QModelIndex ab = child(m, QStringLiteral("a_b"));
    EXPECT_EQ(children(ab), QStringList{"x"});
    // The second argument leaves out the closing slash. The path of the root mount is nothing but
    // that slash, so it stays "/" even then.
    EXPECT_EQ(model->GetFolderPath(ab, true, false), QStringLiteral("/m/a_b"));
    EXPECT_EQ(model->GetFolderPath(ab, false, false), QStringLiteral("/m/a_b/"));
    EXPECT_EQ(model->GetFolderPath(top, true, false), QStringLiteral("/"));
    // A folder node lists its own files only, and 4.mp3 in AB is not one of them.
    EXPECT_EQ(files(child(m, QStringLiteral("A"))), QStringList{"3.mp3"});
    EXPECT_EQ(model->Node(child(m, QStringLiteral("A")))->SelectedImage, 5);
    EXPECT_EQ(children(disk), QStringList{"rock"});
    // A file lying directly in the mount is listed by the mount's node, while 5.mp3 belongs to
    // rock below it.
    EXPECT_EQ(files(disk), QStringList{"6.mp3"});
    EXPECT_EQ(model->GetFolderPath(child(disk, QStringLiteral("rock")), true, false),
              QStringLiteral("/media/u/DISK/rock"));
    // A folder without folders below it loses its expander once read.
    const QModelIndex x = child(ab, QStringLiteral("x"));
    EXPECT_TRUE(model->hasChildren(x));
    EXPECT_TRUE(children(x).isEmpty());
    EXPECT_FALSE(model->hasChildren(x));
}

// After files moved in the library a folder node read before says whether its
// children still match; nodes not read yet and other kinds never do.
TEST_F(CustomViewTreeTest, AFolderNodeKnowsWhenTheLibrarysFoldersBelowItChanged)
{
    // One mount keeps the top level constant, so only changes in the folders can make a node out
    // of date.
    MountTable::SetTableForTests([] { return QList<TMountEntry>{{"/", "ext4", "/dev/sda1"}}; });
    // Two files in Album, so that the first move leaves the folder in place and only the second
    // empties it.
    const qint64 a = file(QStringLiteral("/m/Album"), QStringLiteral("1.mp3"));
    file(QStringLiteral("/m/Album"), QStringLiteral("2.mp3"));
    file(QStringLiteral("/m/Other/x"), QStringLiteral("3.mp3"));
    roots();
    const QModelIndex folders = root(K::Folders);
    EXPECT_FALSE(model->FolderChildrenOutdated(folders)) << "not read yet";
    // Looking up a child reads the parent, so from here on the folder root and the node of "/"
    // count as read.
    const QModelIndex m = child(child(folders, QStringLiteral("/")), QStringLiteral("m"));
    EXPECT_EQ(children(m), (QStringList{"Album", "Other"}));
    const QModelIndex other = child(m, QStringLiteral("Other"));
    const auto outdated = [this](const QModelIndex &node) { return model->FolderChildrenOutdated(node); };
    EXPECT_FALSE(outdated(folders));
    EXPECT_FALSE(outdated(m));
    // This node was handed out by the lookup in its parent, but its own children were not read, so
    // there is nothing to compare.
    EXPECT_FALSE(outdated(other)) << "never expanded";
    EXPECT_FALSE(outdated(root(K::Artists)));

    // One file of two leaves the folder: the folders stay the same.
    auto moveRow = [this](qint64 id, const QString &path) {
        // Writes to the table directly and does not tell the model, which has to find the
        // difference by comparing its children with the library.
        ASSERT_TRUE(lib->db().Exec(QStringLiteral("UPDATE tblDetail SET path = ? WHERE id = ?"), {path, id}));
    };
    // Other exists already through its subfolder x, so a file put there adds no folder to the list
    // below m.
    moveRow(a, QStringLiteral("/m/Other"));
    EXPECT_FALSE(outdated(m));
    // The last one leaves: the node of Album is out of date, and so is one of a new folder.
    const qint64 last =
        lib->db().Scalar(QStringLiteral("SELECT id FROM tblDetail WHERE filename = '2.mp3'")).toLongLong();
    moveRow(last, QStringLiteral("/m/Best Of"));
    EXPECT_TRUE(outdated(m));
    // The children of the folder root are the mounts, and no move between folders changes those.
    EXPECT_FALSE(outdated(folders));
    // The node of "/" was read with m alone; now n stands beside it, while m remains through the
    // files in Other.
    moveRow(last, QStringLiteral("/n"));
    EXPECT_TRUE(outdated(child(folders, QStringLiteral("/")))) << "a new folder below the root";
}

TEST_F(CustomViewTreeTest, FolderPathsReplaceBracketsOnlyWhenAsked)
{
    MountTable::SetTableForTests([] { return QList<TMountEntry>{{"/", "ext4", ""}}; });
    file(QStringLiteral("/m/[live]"), QStringLiteral("1.mp3"));
    roots();
    const QModelIndex live = child(child(child(root(K::Folders), "/"), "m"), "[live]");
    // With the third argument set, each square bracket becomes an underscore.
    EXPECT_EQ(model->GetFolderPath(live, true, true), QStringLiteral("/m/_live_"));
    // The node's statement keeps the real folder name; with the replaced one it would find no row.
    EXPECT_EQ(files(live), QStringList{"1.mp3"});
}

// A year of 0 counts as no year: c.mp3 lands in the 1980's through its release year alone, and no
// decade is made for the zeros.
TEST_F(CustomViewTreeTest, DecadesComeFromRecordingAndReleaseYears)
{
    file("/m", "a.mp3", {{"recyear", 1995}, {"relyear", 0}});
    file("/m", "b.mp3", {{"recyear", 2003}});
    file("/m", "c.mp3", {{"recyear", 0}, {"relyear", 1987}});
    file("/m", "d.mp3", {{"recyear", 1999}});
    roots();
    EXPECT_EQ(children(root(K::Decades)), (QStringList{"1980's", "1990's", "2000's"}));
    const QModelIndex nineties = child(root(K::Decades), "1990's");
    // The value is the first year of the decade, so this node covers 1990 to 1999; d.mp3 sits on
    // the upper edge.
    EXPECT_EQ(model->Node(nineties)->Value, 1990);
    EXPECT_EQ(children(nineties), (QStringList{"1995", "1999"}));
    EXPECT_EQ(sorted(files(nineties)), (QStringList{"a.mp3", "d.mp3"}));
    EXPECT_EQ(files(child(nineties, "1995")), QStringList{"a.mp3"});
    EXPECT_EQ(children(child(root(K::Decades), "1980's")), QStringList{"1987"});
}

// Every decade and year a list shows lists the files that made it, whichever year
// they carry.
TEST_F(CustomViewTreeTest, DecadeAndYearNodesListFilesOfEitherYear)
{
    file("/m", "rec.mp3", {{"recyear", 1985}, {"relyear", 0}});
    file("/m", "rel.mp3", {{"recyear", 0}, {"relyear", 1987}});
    // This row belongs to two decades, the 1970's by its recording and the 1980's by its release.
    file("/m", "both.mp3", {{"recyear", 1979}, {"relyear", 1987}});
    file("/m", "other.mp3", {{"recyear", 1995}, {"relyear", 1996}});
    roots();
    const QModelIndex eighties = child(root(K::Decades), "1980's");
    // The years below a decade are limited to that decade: 1979 comes from a file the node lists,
    // but is not shown here.
    EXPECT_EQ(children(eighties), (QStringList{"1985", "1987"}));
    struct Case {
        QModelIndex node;
        QStringList files;
    };
    // For both.mp3 either year is enough, so it appears under 1987 as well as under the 1970's. It
    // is absent from 1985, which neither of its years matches.
    const Case cases[] = {
        {eighties, {"both.mp3", "rec.mp3", "rel.mp3"}},
        {child(eighties, "1985"), {"rec.mp3"}},
        {child(eighties, "1987"), {"both.mp3", "rel.mp3"}},
        {child(root(K::Decades), "1970's"), {"both.mp3"}},
        {child(child(root(K::Decades), "1990's"), "1996"), {"other.mp3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(files(c.node)), c.files) << model->Node(c.node)->Caption.toStdString();
}

// The rows sit on both edges of the day: midnight belongs to the day it starts, 23:59:59 still
// counts, and the next midnight is the following day's.
TEST_F(CustomViewTreeTest, ADayNodeListsExactlyThatDaysRows)
{
    const QDate day(2021, 6, 15);
    auto stamp = [](const QDate &d, const QTime &t) { return PackedFileDateTime(QDateTime(d, t)); };
    file("/m", "before.mp3", {{"file_timestamp", stamp(day.addDays(-1), QTime(23, 59, 58))}});
    file("/m", "first.mp3", {{"file_timestamp", stamp(day, QTime(0, 0, 0))}});
    file("/m", "last.mp3", {{"file_timestamp", stamp(day, QTime(23, 59, 59))}});
    file("/m", "after.mp3", {{"file_timestamp", stamp(day.addDays(1), QTime(0, 0, 0))}});
    // A row with -1 gets no day node; only the three real dates show up below.
    file("/m", "none.mp3", {{"file_timestamp", -1}});
    roots();
    EXPECT_EQ(children(root(K::FileDates)), (QStringList{"2021-06-14", "2021-06-15", "2021-06-16"}));
    const QModelIndex node = child(root(K::FileDates), "2021-06-15");
    // The node keeps the packed form of the day's midnight, from which its range starts.
    EXPECT_EQ(model->Node(node)->Value, stamp(day, QTime(0, 0)));
    EXPECT_EQ(sorted(files(node)), (QStringList{"first.mp3", "last.mp3"}));
}

// Gold exists for both artists, so the album node below Abba has to keep the artist in its
// condition; by album alone it would list 3.mp3 as well.
TEST_F(CustomViewTreeTest, AHierarchyHasALevelPerCatalogueColumn)
{
    file("/m", "1.mp3", {{"artist", "Abba"}, {"album", "Gold"}});
    file("/m", "2.mp3", {{"artist", "Abba"}, {"album", "Arrival"}});
    file("/m", "3.mp3", {{"artist", "Cher"}, {"album", "Gold"}});
    roots();
    const QModelIndex hierarchy = root(K::Hierarchy);
    EXPECT_EQ(children(hierarchy), (QStringList{"Abba", "Cher"}));
    const QModelIndex abba = child(hierarchy, "Abba");
    EXPECT_TRUE(model->hasChildren(abba));
    EXPECT_EQ(children(abba), (QStringList{"Arrival", "Gold"}));
    const QModelIndex gold = child(abba, "Gold");
    // Two columns make two levels, so an album is the last one and has no expander.
    EXPECT_FALSE(model->hasChildren(gold));
    EXPECT_EQ(files(gold), QStringList{"1.mp3"});
    EXPECT_EQ(sorted(files(abba)), (QStringList{"1.mp3", "2.mp3"}));
    EXPECT_EQ(model->StatusText(gold, 1), QStringLiteral("Gold - 1 item"));
}

// The caption of a length is a time text, while the column holds seconds. Nodes below it therefore
// have to compare with the parent's value, 185, and not with what the tree shows.
TEST_F(CustomViewTreeTest, ASongLengthLevelComparesSecondsInDeeperNodes)
{
    // Title One occurs with both lengths, and 185 with both titles, so only the two conditions
    // together single out a row.
    file("/m", "1.mp3", {{"songlength", 185}, {"title", "One"}});
    file("/m", "2.mp3", {{"songlength", 185}, {"title", "Two"}});
    file("/m", "3.mp3", {{"songlength", 200}, {"title", "One"}});
    // The levels have to be set before the roots are built, as the caption of the hierarchy root
    // names them.
    model->SetHierarchy({"songlength", "title"});
    roots();
    const QModelIndex hierarchy = root(K::Hierarchy);
    const QStringList lengths = children(hierarchy);
    // Two rows share 185, which makes one node for them; the check also guards the access to row 0
    // below.
    ASSERT_EQ(lengths.size(), 2);
    const QModelIndex first = model->index(0, 0, hierarchy);
    EXPECT_EQ(model->Node(first)->Value, 185);
    EXPECT_NE(model->Node(first)->Caption, QStringLiteral("185")); // a time text
    const QModelIndex two = child(first, "Two");
    const TSqlStatement statement = model->NodeStatement(two);
    EXPECT_TRUE(statement.Values().contains(QVariant(185)));
    EXPECT_FALSE(statement.Values().contains(model->Node(first)->Caption));
    EXPECT_EQ(files(statement), QStringList{"2.mp3"});
}

TEST_F(CustomViewTreeTest, AnUnknownHierarchyLevelIsSkippedWithoutAnSqlError)
{
    file("/m", "1.mp3", {{"artist", "Abba"}});
    model->SetHierarchy({"Artist", "x) OR (1=1"});
    // Levels holds the usable columns under their catalogue names, here in lower case, while
    // Hierarchy returns the setting unchanged, with the unknown entry in it.
    EXPECT_EQ(model->Levels(), QStringList{"artist"});
    EXPECT_EQ(model->Hierarchy(), (QStringList{"Artist", "x) OR (1=1"}));
    roots();
    EXPECT_EQ(model->Node(root(K::Hierarchy))->Caption, QStringLiteral("Custom (Artist)"));
    const QModelIndex abba = child(root(K::Hierarchy), "Abba");
    // With the second entry skipped, the artist is the last level.
    EXPECT_FALSE(model->hasChildren(abba));
    EXPECT_EQ(files(abba), QStringList{"1.mp3"});
    EXPECT_TRUE(Errors.isEmpty());
}

// The library has no files here, so without a filter these lists come from fixed texts and not
// from the rows.
TEST_F(CustomViewTreeTest, PlainListsOfRatingsReleaseTypesAndQualitiesAreFixed)
{
    roots();
    EXPECT_EQ(children(root(K::Ratings)),
              (QStringList{"5 Stars", "4 Stars", "3 Stars", "2 Stars", "1 Star", "No Rating"}));
    EXPECT_EQ(children(root(K::ReleaseTypes)), (QStringList{"Maxi/EP", "Album", "Compilation", "Sampler",
                                                            "Bootleg", "Soundtrack", "No Release Type"}));
    EXPECT_EQ(children(root(K::Qualities)),
              (QStringList{"Poor", "Fair", "Good", "Very Good", "Excellent", "No Quality"}));
    // One node for each duplicate test, numbers 0 to 4.
    EXPECT_EQ(children(root(K::Duplicates)).size(), 5);
}

// With a filter a value gets a node only if a matching row has it and it is a known one. Rating 7,
// release type 9 and quality 8 are unknown and add none, and rating 5 occurs only in the other
// volume, which the filter excludes. That leaves 3 stars, release type 2 and quality 1.
TEST_F(CustomViewTreeTest, FilteredListsAddOnlyNodesOfKnownValues)
{
    file("/m", "1.mp3", {{"rating", 7}, {"releasetype", 9}, {"Quality", 1}});
    file("/m", "2.mp3", {{"rating", -1}, {"releasetype", 2}, {"Quality", 8}});
    file("/m", "3.mp3", {{"rating", 3}, {"releasetype", 2}, {"Quality", 1}});
    const int other = lib->volume(lib->library("Other"), "Elsewhere");
    lib->file(other, "/n", "4.mp3", {{"rating", 5}});
    model->SetFilter([this] { return TSqlCondition("tblAliases.alias_id = ?", {volume}); });
    roots();
    EXPECT_EQ(children(root(K::Ratings)), QStringList{"3 Stars"});
    EXPECT_EQ(children(root(K::ReleaseTypes)), QStringList{"Album"});
    EXPECT_EQ(children(root(K::Qualities)), QStringList{"Poor"});
    const QModelIndex poor = child(root(K::Qualities), "Poor");
    // The node holds the number stored in the column, which its statement can compare with.
    EXPECT_EQ(model->Node(poor)->Value, 1);
    EXPECT_EQ(sorted(files(poor)), (QStringList{"1.mp3", "3.mp3"}));
    EXPECT_FALSE(model->hasChildren(poor));
    // Lists of names follow the filter too.
    EXPECT_EQ(children(root(K::Libraries)), QStringList{"Lib"});
}

TEST_F(CustomViewTreeTest, LibrariesVolumesAlbumsAndSeries)
{
    QSqlQuery q = lib->db().NewQuery();
    // The album list goes by picture rows, so the test needs a real one and its id for the file
    // that refers to it.
    ASSERT_TRUE(
        lib->db().Run(q, "INSERT INTO tblPictures (Album, artist, id_guid) VALUES ('Gold', 'Abba', 'g1')"));
    const int gold = q.lastInsertId().toInt();
    file("/m", "1.mp3",
         {{"artist", "Abba"}, {"album", "Gold"}, {"PictureID", gold}, {"PartOfSeries", "Best"}});
    // This file has an album name but no picture, so Other does not appear among the albums.
    file("/m", "2.mp3", {{"artist", "Abba"}, {"album", "Other"}});
    roots();
    EXPECT_EQ(children(root(K::Albums)), QStringList{"Gold"});
    EXPECT_EQ(files(child(root(K::Albums), "Gold")), QStringList{"1.mp3"});
    const QModelIndex abba = child(root(K::ArtistsWithAlbums), "Abba");
    EXPECT_EQ(children(abba), QStringList{"Gold"});
    EXPECT_EQ(files(child(abba, "Gold")), QStringList{"1.mp3"});
    // The artist node is not limited to the albums shown below it: 2.mp3 is listed here although
    // Other has no node.
    EXPECT_EQ(sorted(files(abba)), (QStringList{"1.mp3", "2.mp3"}));
    const QModelIndex library = child(root(K::Libraries), "Lib");
    EXPECT_EQ(children(library), QStringList{"Vol"});
    // Takes the library's id first and the volume's second, and has to arrive at the same node as
    // the walk by caption.
    EXPECT_EQ(model->FindVolumeNode(model->Node(library)->Value, volume), child(library, "Vol"));
    EXPECT_EQ(model->Node(child(library, "Vol"))->Image, 37);
    EXPECT_EQ(sorted(files(child(library, "Vol"))), (QStringList{"1.mp3", "2.mp3"}));
    // The 0 passed in does not show up: for a library the text gives the number of files it holds.
    EXPECT_EQ(model->StatusText(library, 0), QStringLiteral("Library Lib - 2 files"));
    const QModelIndex best = child(root(K::SeriesRoot), "Best");
    EXPECT_EQ(children(root(K::SeriesRoot)), QStringList{"Best"});
    EXPECT_EQ(children(best), QStringList{"Gold"});
    EXPECT_EQ(files(best), QStringList{"1.mp3"});
}

// The lister fills two lists that match by position, names and paths. A node keeps its position as
// its value, and that leads back to the path when the query is run.
TEST_F(CustomViewTreeTest, StoredQueriesAreListedThroughTheListerAndRunThroughTheSeam)
{
    roots();
    EXPECT_TRUE(children(root(K::StoredQueries)).isEmpty());
    model->SetStoredQueryLister([](QStringList &names, QStringList &files) {
        names << "Rock"
              << "Pop";
        files << "/q/rock.xml"
              << "/q/pop.xml";
    });
    // The node was read above while there was no lister and stayed empty; building the roots again
    // lets it be read afresh.
    roots();
    EXPECT_EQ(children(root(K::StoredQueries)), (QStringList{"Rock", "Pop"}));
    const QModelIndex pop = child(root(K::StoredQueries), "Pop");
    EXPECT_EQ(model->Node(pop)->Value, 1);
    EXPECT_TRUE(model->NodeStatement(pop).IsEmpty());
    QString ran;
    // The runner is static, shared by all models, and it fills both statements, the one for the
    // files and the one for the subtracks.
    TCustomViewModel::SetStoredQueryRunner(
        [&ran](const QString &path, TSqlStatement &files, TSqlStatement &subs) {
            ran = path;
            files = DBEStatements::StandardRecords();
            subs = DBEStatements::SubtrackSearch();
            return true;
        });
    TSqlStatement subtracks;
    EXPECT_EQ(model->NodeStatement(pop, &subtracks), DBEStatements::StandardRecords());
    EXPECT_EQ(subtracks, DBEStatements::SubtrackSearch());
    // Pop has position 1, so the second path must have been run.
    EXPECT_EQ(ran, QStringLiteral("/q/pop.xml"));
    // The runner refers to a local variable and would outlive this test, so it is taken out again.
    TCustomViewModel::SetStoredQueryRunner({});
    model->AppendStoredQuery("Jazz", "/q/jazz.xml");
    // An appended query takes the next free position, 2 after the two from the lister.
    EXPECT_EQ(model->Node(child(root(K::StoredQueries), "Jazz"))->Value, 2);
}

TEST_F(CustomViewTreeTest, AFailingListIsReportedAndKeepsTheTree)
{
    roots();
    // The roots are built already; renaming the table makes every later query on it fail.
    lib->db().Exec("ALTER TABLE tblDetail RENAME TO tblGone");
    // The direct call passes the error on to its caller. fetchMore, which Qt's views call, catches
    // it and hands a message to the error handler, so exactly one message is counted.
    EXPECT_THROW(model->LoadChildren(root(K::Genres)), EDatabaseError);
    model->fetchMore(root(K::Artists));
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(model->rowCount(), 17);
}

} // namespace

// No runner is set here, so the node's statement comes from the saved template itself, the whole
// way from the search form to the listed file.
TEST_F(CustomViewTreeTest, AStoredQueryNodeListsWhatItsSavedTemplateFinds)
{
    file(QStringLiteral("/m"), QStringLiteral("beat.mp3"), {{"artist", "Beatles"}});
    file(QStringLiteral("/m"), QStringLiteral("other.mp3"), {{"artist", "Abba"}});
    // The folder is deleted with this object, so it has to live until the node has been run.
    QTemporaryDir folder;
    TSQLManager search;
    // Part of the name is enough and case does not matter: beat finds Beatles.
    search.Condition(TSQLManager::Artist).Value = QStringLiteral("beat");
    const QString saved = search.SaveQueryTemplate(folder.path(), QStringLiteral("Beat"));
    model->SetStoredQueryLister([&saved](QStringList &names, QStringList &files) {
        names << "Beat";
        files << saved;
    });
    roots();
    EXPECT_EQ(files(child(root(K::StoredQueries), "Beat")), QStringList{"beat.mp3"});
}
