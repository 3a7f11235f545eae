// The reads and writes behind the library and volume dialogs, on a library made
// from the template: names with quotes stored as typed, names compared without
// regard to case, and the statistics of a volume without files.
#include "database/core/LibraryDialogQueries.h"
#include "database/addfiles/AddFilesSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace LibraryDialogQueries;

// The tests rely on what a new library holds: collection 1 named "Lib" with volumes 1 ("Vol1") and
// 2. Expected ids such as 3 for the next volume follow from that.
class LibraryDialogQueriesTest : public ::testing::Test {
protected:
    // Files of different volumes share the path and the names f0.mp3, f1.mp3 and so on; only
    // alias_id tells them apart. A failed insert ends this helper but not the calling test.
    void addFiles(int volumeId, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(lib.db().Exec(
                QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (?, ?, ?)"),
                {volumeId, QStringLiteral("/music"), QStringLiteral("f%1.mp3").arg(i)}));
    }

    addfiles::Library lib;
};

} // namespace

TEST_F(LibraryDialogQueriesTest, NamesWithQuotesAndSqlAreStoredAsTyped)
{
    for (const QString &name : {QStringLiteral("O'Brien"), QStringLiteral("x' OR '1'='1"),
                                QStringLiteral("Rock \"n\" Roll; DROP TABLE tblAliases;--"), QString()}) {
        const int id = InsertLibrary(lib.db(), name, 0);
        ASSERT_GT(id, 0);
        EXPECT_EQ(lib.scalar(QStringLiteral("SELECT DisplayName FROM tblCollections WHERE collection_id = ?"),
                             {id}),
                  name.isNull() ? QStringLiteral("") : name);
        // In SQL a NULL name equals nothing, not even another NULL, so the null QString has to be
        // stored as empty text for a lookup by name to find it.
        EXPECT_FALSE(
            lib.scalar(QStringLiteral("SELECT DisplayName FROM tblCollections WHERE collection_id = ?"), {id})
                .isNull());
        EXPECT_TRUE(LibraryExists(lib.db(), name, 0));
        EXPECT_FALSE(LibraryExists(lib.db(), name, 1)) << "only libraries of the asked type count";
    }
    // Both original volumes are still there, so the DROP TABLE inside a name was stored as text
    // and not run.
    EXPECT_EQ(lib.count(QStringLiteral("tblAliases")), 2);

    RenameLibrary(lib.db(), 1, QStringLiteral("Lib's 'new' name"));
    UpdateVolume(lib.db(), 2, QStringLiteral("Bob's Disc"), 2);
    EXPECT_EQ(lib.scalar(QStringLiteral("SELECT DisplayName FROM tblCollections WHERE collection_id = 1")),
              QStringLiteral("Lib's 'new' name"));
    // Vol1 keeps its name and icon, which shows that the update touched volume 2 alone.
    EXPECT_EQ(lib.column(
                  QStringLiteral("SELECT DisplayName || '|' || IconIndex FROM tblAliases ORDER BY alias_id")),
              (QStringList{QStringLiteral("Vol1|0"), QStringLiteral("Bob's Disc|2")}));
}

TEST_F(LibraryDialogQueriesTest, ExistingNamesMatchInAnyCase)
{
    EXPECT_TRUE(LibraryExists(lib.db(), QStringLiteral("LIB"), 0));
    EXPECT_TRUE(LibraryExists(lib.db(), QStringLiteral("lib"), 0));
    // Only case is ignored: the trailing space makes this a different name.
    EXPECT_FALSE(LibraryExists(lib.db(), QStringLiteral("Lib "), 0));
}

TEST_F(LibraryDialogQueriesTest, LibrariesAndVolumesInCreationOrder)
{
    // "Another" sorts before "Lib" by name, so finding Lib first below proves the order follows
    // the ids.
    InsertLibrary(lib.db(), QStringLiteral("Another"), 0);
    lib.db().Exec(
        QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName, IconIndex) VALUES (2, 'CD', 1)"));
    const QList<TLibraryEntry> libraries = Libraries(lib.db());
    ASSERT_EQ(libraries.size(), 2);
    EXPECT_EQ(libraries[0].Id, 1);
    EXPECT_EQ(libraries[0].Name, QStringLiteral("Lib"));
    EXPECT_EQ(libraries[1].Id, 2);
    const QList<TVolumeEntry> volumes = Volumes(lib.db(), 2);
    // Volumes 1 and 2 belong to library 1 and must not appear here.
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(volumes[0].Id, 3);
    EXPECT_EQ(volumes[0].Name, QStringLiteral("CD"));
    EXPECT_EQ(volumes[0].IconIndex, 1);
    EXPECT_TRUE(Volumes(lib.db(), 99).isEmpty());
}

TEST_F(LibraryDialogQueriesTest, CountsOfALibrary)
{
    addFiles(1, 3);
    addFiles(2, 2);
    EXPECT_EQ(CountVolumes(lib.db(), 1), 2);
    // Records are summed over the volumes of the library: 3 in volume 1 and 2 in volume 2 make 5.
    EXPECT_EQ(CountRecords(lib.db(), 1), 5);
    // An unknown library counts as zero and is not an error.
    EXPECT_EQ(CountVolumes(lib.db(), 7), 0);
    EXPECT_EQ(CountRecords(lib.db(), 7), 0);
}

TEST_F(LibraryDialogQueriesTest, AVolumeWithoutFilesKeepsItsDates)
{
    lib.db().Exec(QStringLiteral("UPDATE tblAliases SET CreateDate = 20240307, CreateTime = 93005, "
                                 "sync_timestamp = 20240401 WHERE alias_id = 1"));
    lib.db().Exec(QStringLiteral("UPDATE tblAliases SET CreateDate = 20230102 WHERE alias_id = 2"));
    addFiles(2, 4);

    // Volume 1 has no rows in tblDetail, so a query that needs a matching file would lose the
    // dates along with the count.
    const TVolumeStatistics empty = VolumeStatistics(lib.db(), 1);
    EXPECT_EQ(empty.Items, 0);
    EXPECT_EQ(empty.CreateDate, 20240307);
    EXPECT_EQ(empty.CreateTime, 93005);
    EXPECT_EQ(empty.SyncTimestamp, 20240401);

    const TVolumeStatistics filled = VolumeStatistics(lib.db(), 2);
    EXPECT_EQ(filled.Items, 4);
    EXPECT_EQ(filled.CreateDate, 20230102);
    EXPECT_EQ(filled.SyncTimestamp, 0) << "never synchronised";

    // A volume that does not exist yields zeros instead of an exception.
    const TVolumeStatistics missing = VolumeStatistics(lib.db(), 42);
    EXPECT_EQ(missing.Items, 0);
    EXPECT_EQ(missing.CreateDate, 0);
}

TEST_F(LibraryDialogQueriesTest, TheNewestVolumeOfANameWins)
{
    // The new row gets id 3 and differs from volume 1 only in case, so both match "Vol1" and the
    // higher id is returned.
    lib.db().Exec(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (1, 'vol1')"));
    EXPECT_EQ(NewestVolumeId(lib.db(), 1, QStringLiteral("Vol1")), 3);
    // Zero means no match, which cannot be confused with a volume because the ids here start at 1.
    EXPECT_EQ(NewestVolumeId(lib.db(), 1, QStringLiteral("Nothing")), 0);
}

TEST_F(LibraryDialogQueriesTest, AFailingStatementThrows)
{
    // With the connection closed, a read and a write must both throw; an empty list or a zero id
    // would look like a valid answer to the caller.
    lib.db().Close();
    EXPECT_THROW(Libraries(lib.db()), EDatabaseError);
    EXPECT_THROW(InsertLibrary(lib.db(), QStringLiteral("x"), 0), EDatabaseError);
}
