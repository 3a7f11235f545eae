// The rows of the pictures page without a window: free copy names, the folder a
// picture belongs to, the three ways of proposing pictures with the folders read
// from a library, the order after matching, and storing a batch of thumbnails made
// on worker threads.
#include "database/core/AlbumPictureList.h"
#include "database/albumview/AlbumViewSupport.h"
#include "database/core/AlbumMatcher.h"
#include "database/core/DatabaseError.h"
#include "database/core/ThumbnailBatch.h"

#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/MessageService.h"

#include <QMutex>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds album rows in memory or in a fixture library, runs the proposing phases on them and
// compares the picture paths in row order, where an empty string means no picture. The phases work
// on one shared list: folders come first, the matcher fills what is left, and a row that has a
// picture is passed over by both. Pictures beside other albums' files are held back only after
// Owners has been loaded with the candidates. Storing then makes thumbnails on worker threads and
// writes them row by row. The codec and the measure defined here make failures and calling threads
// visible.
QStringList pictures(const TAlbumPictureList &list)
{
    QStringList out;
    for (const TAlbumPictureRow &row : list.Rows)
        out << row.PictureFile;
    return out;
}

// The guid is the album's name in braces, so two rows of the same name also share a guid. An empty
// name would yield no row, because AddAlbum drops it.
TAlbumPictureList rowsOf(const QStringList &albums, int volumeId = 1)
{
    TAlbumPictureList list;
    for (const QString &album : albums)
        list.AddAlbum(
            TAddTempItem{QStringLiteral("Artist"), album, QString(), QStringLiteral("{%1}").arg(album)},
            volumeId);
    return list;
}

// A codec that may be called from several threads: it records the files and threads.
class LockedCodec : public IPictureCodec {
public:
    // The call is recorded before the name is checked, so a file that fails is counted in Files as
    // well. The entry joins name, size and quality, as in "/p/3.jpg 64 77".
    QByteArray MakeThumbnail(const QString &fileName, int size, int quality) override
    {
        QMutexLocker lock(&m_mutex);
        Files << QStringLiteral("%1 %2 %3").arg(fileName).arg(size).arg(quality);
        Threads << QThread::currentThread();
        if (fileName.endsWith(QLatin1String(".bad")))
            throw EPictureError(QStringLiteral("not a picture"));
        return albumview::solidJpeg(64, 64, 0x102030);
    }
    // Entries stand in the order of the calls, which with several threads need not be the order of
    // the rows; tests therefore ask for the size or for a single entry.
    QStringList Files;
    QSet<QThread *> Threads;

private:
    // Guards Files and Threads, which the worker threads fill at the same time.
    QMutex m_mutex;
};

using Library = albumview::FixtureWith<LockedCodec>;

// The default measures of the matcher, without a file-name engine.
std::unique_ptr<TAlbumMatcher> plainMatcher()
{
    return std::make_unique<TAlbumMatcher>(QString(), TAlbumMatcherSettings{});
}

// Fails for the album "Broken" only.
class BrokenMeasure : public TSimilarityAbstract {
public:
    // Throwing relies on the matcher passing the album's name as TextA. Equal texts score 1 and
    // all others 0, so no near match can blur the result.
    double Similarity() override
    {
        if (TextA == QLatin1String("Broken"))
            throw std::runtime_error("broken");
        return TextA == TextB ? 1.0 : 0.0;
    }
};

} // namespace

TEST(UniqueCopyName, CountsUpFromOneInTheSameFolder)
{
    // Free names are judged by the files on disk, so the test needs a real folder and real files.
    zvtest::ScopedHome home;
    const QString folder = home.file(QStringLiteral("covers"));
    QDir().mkpath(folder);
    const QString cover = folder + QStringLiteral("/cover.jpg");
    EXPECT_EQ(UniqueCopyName(cover), cover) << "a free name stays";

    ASSERT_TRUE(zvtest::writeAll(cover, "x"));
    const QString first = UniqueCopyName(cover);
    EXPECT_EQ(first, folder + QStringLiteral("/Copy (1) Of cover.jpg"));
    // The first copy has to exist before the next call, or number 1 would still be free and come
    // back again. The count starts from the original name, so the result is "Copy (2) Of
    // cover.jpg" and not a copy of the copy.
    ASSERT_TRUE(zvtest::writeAll(first, "x"));
    EXPECT_EQ(UniqueCopyName(cover), folder + QStringLiteral("/Copy (2) Of cover.jpg"));

    // Only the last extension is kept apart; a name without one gets none.
    for (const auto &[name, copy] :
         {std::pair{"a.b.png", "Copy (1) Of a.b.png"}, {"scan", "Copy (1) Of scan"}}) {
        // Written first because a free name would be returned unchanged.
        ASSERT_TRUE(zvtest::writeAll(folder + QLatin1Char('/') + QLatin1String(name), "x"));
        EXPECT_EQ(UniqueCopyName(folder + QLatin1Char('/') + QLatin1String(name)),
                  folder + QLatin1Char('/') + QLatin1String(copy));
    }
}

TEST(FindPictureInFolder, WholeFoldersComparedExactly)
{
    struct Case {
        const char *folder;
        QStringList candidates;
        // Index into candidates, or -1 when none of them fits the folder.
        int expected;
    };
    // A candidate fits when its folder is the album's own, the one directly above it or one
    // directly below it. In the first case index 0 lies in /y/B and is passed over, so the answer
    // is 1.
    const Case cases[] = {
        {"/x/A", {"/y/B/front.jpg", "/x/A/cover.jpg"}, 1},
        {"/x/A/", {"/x/A/cover.jpg"}, 0},              // a trailing separator changes nothing
        {"/x/A/CD1", {"/x/A/cover.jpg"}, 0},           // the album's parent folder
        {"/x/A", {"/x/A/Scans/front.jpg"}, 0},         // a subfolder of the album's
        {"/x/A", {"/x/AB/cover.jpg"}, -1},             // not a longer name
        {"/x/AB", {"/x/A/cover.jpg"}, -1},             // nor a shorter one
        {"/m/a", {"/m/A/cover.jpg"}, -1},              // names differ in case
        {"/x/A", {"/backup/x/A/cover.jpg"}, -1},       // the same names elsewhere
        {"/x/A", {"cover.jpg"}, -1},                   // no folder at all
        {"/x/A", {"/x/A/one.jpg", "/x/A/two.jpg"}, 0}, // the first one wins
        {"", {"/cover.jpg"}, 0},                       // the root folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindPictureInFolder(c.candidates, QLatin1String(c.folder)), c.expected)
            << c.folder << " " << c.candidates.join(QLatin1Char(',')).toStdString();
}

TEST(AlbumPictureList, AlbumsWithoutNameGetNoRow)
{
    TAlbumPictureList list;
    // Artist and guid alone do not make a row; the one row checked below has to be that of {G1}.
    list.AddAlbum(TAddTempItem{QStringLiteral("Art"), QString(), QString(), QStringLiteral("{G0}")}, 3);
    list.AddAlbum(TAddTempItem{QStringLiteral("Art"), QStringLiteral("Alb"), QStringLiteral("/p/x.jpg"),
                               QStringLiteral("{G1}")},
                  3);
    ASSERT_EQ(list.Rows.size(), 1);
    const TAlbumPictureRow &row = list.Rows.first();
    EXPECT_EQ(row.Album, QStringLiteral("Alb"));
    EXPECT_EQ(row.Artist, QStringLiteral("Art"));
    EXPECT_EQ(row.AlbumGuid, QStringLiteral("{G1}"));
    EXPECT_EQ(row.PictureFile, QStringLiteral("/p/x.jpg"));
    EXPECT_EQ(row.VolumeId, 3);
    EXPECT_EQ(list.CountWithoutPicture(), 0);
}

TEST(AlbumPictureList, SinglePairNeedsExactlyOneRowAndOneCandidate)
{
    TAlbumPictureList one = rowsOf({QStringLiteral("Abbey Road")});
    EXPECT_TRUE(one.ProposeSinglePair({QStringLiteral("/p/zzz/qqq.png")}));
    EXPECT_EQ(pictures(one), QStringList{QStringLiteral("/p/zzz/qqq.png")}) << "names need not match";

    one.Rows.first().PictureFile = QStringLiteral("/p/own.jpg");
    // The result tells that one row met one allowed candidate, not that a picture was assigned: it
    // is true here although the row stays as it was.
    EXPECT_TRUE(one.ProposeSinglePair({QStringLiteral("/p/other.jpg")}));
    EXPECT_EQ(pictures(one), QStringList{QStringLiteral("/p/own.jpg")}) << "a picture it has stays";

    TAlbumPictureList two = rowsOf({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_FALSE(two.ProposeSinglePair({QStringLiteral("/p/a.jpg")}));
    // The other way to miss the pair: one row, but two candidates to choose from.
    EXPECT_FALSE(one.ProposeSinglePair({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}));
    // A refused call must leave the rows untouched.
    EXPECT_EQ(two.CountWithoutPicture(), 2);
}

TEST(AlbumPictureList, FolderPhaseReadsTheAlbumsFoldersFromTheLibrary)
{
    albumview::Fixture lib;
    const int a = lib.album(QStringLiteral("A"));
    const int quoted = lib.album(QStringLiteral("Rock 'n' Roll"));
    const int b = lib.album(QStringLiteral("B"));
    // The deeper folder is inserted first, so the answer /x/A further down can only come from
    // ordering by name, not from the order of insertion.
    lib.file(a, albumview::File(QStringLiteral("1.mp3")).Path(QStringLiteral("/x/A/CD1")));
    lib.file(a, albumview::File(QStringLiteral("2.mp3")).Path(QStringLiteral("/x/A")));
    lib.file(quoted, albumview::File(QStringLiteral("1.mp3")).Path(QStringLiteral("/x/A/Bonus")));
    lib.file(b, albumview::File(QStringLiteral("1.mp3")).Path(QStringLiteral("/x/AB")));
    // Files of an album named "A" on another volume.
    lib.file(b, albumview::File(QStringLiteral("9.mp3")).Path(QStringLiteral("/y")).Volume(2));
    // AlbumAndVolume finds files by the album name stored with them, so the name is written into
    // the file rows here, reached through their picture id.
    for (const auto &[id, album] : {std::pair{a, "A"}, {quoted, "Rock 'n' Roll"}, {b, "B"}})
        lib.db().Exec(QStringLiteral("UPDATE tblDetail SET album = ? WHERE PictureID = ?"),
                      {QLatin1String(album), id});
    // Has to follow the loop, which names every file of b "B" and would overwrite this. Afterwards
    // the file in /y still carries b's picture id but counts as album "A" on volume 2.
    lib.db().Exec(QStringLiteral("UPDATE tblDetail SET album = 'A' WHERE path = '/y'"));

    TAlbumPictureRow row;
    row.Album = QStringLiteral("A");
    row.VolumeId = 1;
    EXPECT_EQ(FirstAlbumFolder(lib.db(), row, TAlbumRowKey::AlbumAndVolume), QStringLiteral("/x/A"))
        << "the first folder in name order";
    row.VolumeId = 2;
    EXPECT_EQ(FirstAlbumFolder(lib.db(), row, TAlbumRowKey::AlbumAndVolume), QStringLiteral("/y"));
    // No file lies on volume 3, and that is reported as nullopt, not as an empty folder name,
    // which FindPictureInFolder takes for the root.
    row.VolumeId = 3;
    EXPECT_EQ(FirstAlbumFolder(lib.db(), row, TAlbumRowKey::AlbumAndVolume), std::nullopt);
    row.Album = QStringLiteral("Rock 'n' Roll");
    row.VolumeId = 1;
    EXPECT_EQ(FirstAlbumFolder(lib.db(), row, TAlbumRowKey::AlbumAndVolume), QStringLiteral("/x/A/Bonus"))
        << "the album's name is a value, quotes and all";
    // Keyed by picture id: the album's own files, though no volume has its number.
    row.Album = QString();
    // Under the PictureId key this field carries the picture id. The files of b lie in /x/AB and
    // /y, on two volumes, and the first folder by name is returned.
    row.VolumeId = b;
    EXPECT_EQ(FirstAlbumFolder(lib.db(), row, TAlbumRowKey::PictureId), QStringLiteral("/x/AB"));

    TAlbumPictureList list =
        rowsOf({QStringLiteral("A"), QStringLiteral("Rock 'n' Roll"), QStringLiteral("B")});
    // The cover in /x/AB comes first on purpose: album A must skip it although the folder names
    // begin alike. "Rock 'n' Roll" lies in /x/A/Bonus and gets its cover from the folder above.
    const QStringList candidates{QStringLiteral("/x/AB/cover.jpg"), QStringLiteral("/x/A/cover.jpg")};
    list.ProposeByFolder(candidates, [&lib](const TAlbumPictureRow &r) {
        return FirstAlbumFolder(lib.db(), r, TAlbumRowKey::AlbumAndVolume);
    });
    EXPECT_EQ(pictures(list), (QStringList{QStringLiteral("/x/A/cover.jpg"), QStringLiteral("/x/A/cover.jpg"),
                                           QStringLiteral("/x/AB/cover.jpg")}))
        << "one candidate may go to two albums in this phase";
}

TEST(AlbumPictureList, FolderPhaseLeavesRowsWithPicturesAloneAndStopsAtAnError)
{
    TAlbumPictureList list = rowsOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Row A must not even be asked for its folder, which is why it is missing from the names
    // collected in asked.
    list.Rows[0].PictureFile = QStringLiteral("/own.jpg");
    QStringList asked;
    EXPECT_THROW(list.ProposeByFolder({QStringLiteral("/x/B/c.jpg")},
                                      [&asked](const TAlbumPictureRow &r) -> std::optional<QString> {
                                          asked << r.Album;
                                          // The error comes at the last row, after B has been
                                          // given its picture, to show that it reaches the caller
                                          // and that earlier proposals are kept.
                                          if (r.Album == QLatin1String("C"))
                                              throw EDatabaseError(QStringLiteral("gone"));
                                          return QStringLiteral("/x/") + r.Album;
                                      }),
                 EDatabaseError);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(pictures(list),
              (QStringList{QStringLiteral("/own.jpg"), QStringLiteral("/x/B/c.jpg"), QString()}));
}

TEST(AlbumPictureList, MatcherNeverGivesACandidateTwiceButTakesFolderPhaseOnes)
{
    TAlbumPictureList list =
        rowsOf({QStringLiteral("Abbey Road"), QStringLiteral("Abbey Road"), QStringLiteral("Let It Be"),
                QStringLiteral("Qwxz"), QStringLiteral("Help")});
    const QString abbey = QStringLiteral("/m/Abbey Road/front.jpg");
    const QString letItBe = QStringLiteral("/m/Let It Be/cover.jpg");
    // Given to the last row by the folder phase, still offered to the others.
    list.Rows[4].PictureFile = letItBe;
    const QStringList candidates{abbey, letItBe};

    QList<int> progress;
    const auto matcher = plainMatcher();
    list.ProposeByMatcher(candidates, *matcher, [&progress](int p) { progress << p; });

    // Progress counts from 1 and moves on for each row, including the last one, which is skipped
    // because it has a picture.
    EXPECT_EQ(progress, (QList<int>{1, 2, 3, 4, 5}));
    // Row 0 uses up the Abbey Road picture, so row 1 gets nothing. The Let It Be cover was set in
    // row 4 before the matcher ran and does not count as used, so row 2 may still take it.
    EXPECT_EQ(pictures(list), (QStringList{abbey, QString(), letItBe, QString(), letItBe}));
    EXPECT_FALSE(list.Rows[0].NoMatch);
    EXPECT_TRUE(list.Rows[1].NoMatch) << "the only fitting candidate went to the first album";
    EXPECT_TRUE(list.Rows[3].NoMatch);
    EXPECT_FALSE(list.Rows[4].NoMatch) << "a row with a picture is not matched";
}

TEST(AlbumPictureList, OneFailingRowLeavesTheOthersMatching)
{
    TAlbumPictureList list = rowsOf({QStringLiteral("Broken"), QStringLiteral("Fine")});
    const auto matcher = plainMatcher();
    matcher->SetMeasure(std::make_unique<BrokenMeasure>());
    // The failing row comes first, so the second can only match if the error is caught per row.
    // The progress callback may be left empty.
    list.ProposeByMatcher({QStringLiteral("/m/Fine/cover.jpg")}, *matcher, {});
    EXPECT_EQ(pictures(list), (QStringList{QString(), QStringLiteral("/m/Fine/cover.jpg")}));
    EXPECT_FALSE(list.Rows[0].NoMatch) << "the failed row keeps its state";
}

// A picture that lies beside the files of other albums only is theirs: no other album
// gets it in any phase, however close its name. One in a folder without audio files
// (above the album folders, a scans folder) or beside the album's own files may go to it.
TEST(AlbumPictureList, APictureBesideAnotherAlbumsFilesGoesToNoOtherAlbum)
{
    albumview::Fixture lib;
    struct A {
        const char *name;
        const char *folder;
    };
    // The two Delta albums are siblings with nearly equal names, two albums share /c/Mix, and
    // Upper's folder contains Lower's. Each pair is a way in which a picture could reach the wrong
    // album.
    const A albums[] = {
        {"Delta Album One", "/c/Delta/Delta Album One"},
        {"Delta Album Two", "/c/Delta/Delta Album Two"},
        {"Parent", "/c/Parent/CD1"},
        {"Scanned", "/c/Scanned"},
        {"Mixed", "/c/Mix"},
        {"Also Mixed", "/c/Mix"},
        {"Upper", "/c/Upper"},
        {"Lower", "/c/Upper/Lower"},
    };
    TAlbumPictureList list;
    for (const A &a : albums) {
        // The guid is upper case in the library, lower case in the list and mixed case in the
        // MayGoTo checks, for example {PARENT}, {parent} and {Parent}. Ownership must therefore
        // compare guids without regard to case.
        const QString guid = QStringLiteral("{%1}").arg(QLatin1String(a.name)).toUpper();
        const int id = lib.album(QLatin1String(a.name), QStringLiteral("Artist"), guid);
        lib.file(id, albumview::File(QStringLiteral("1.mp3")).Path(QLatin1String(a.folder)));
        lib.db().Exec(QStringLiteral("UPDATE tblDetail SET album = ? WHERE PictureID = ?"),
                      {QLatin1String(a.name), id});
        list.AddAlbum(
            TAddTempItem{QStringLiteral("Artist"), QLatin1String(a.name), QString(), guid.toLower()}, 1);
    }
    const QString two = QStringLiteral("/c/Delta/Delta Album Two/folder.jpg");
    const QString above = QStringLiteral("/c/Parent/cover.jpg");
    const QString scans = QStringLiteral("/c/Scanned/Scans/front.jpg");
    const QString mixed = QStringLiteral("/c/Mix/folder.jpg");
    const QString lower = QStringLiteral("/c/Upper/Lower/folder.jpg");
    const QStringList candidates{two, above, scans, mixed, lower};
    // Must run before the proposing phases, which consult Owners. No audio file lies directly in
    // /c/Parent or /c/Scanned/Scans, so the pictures there belong to no album and may go to any.
    list.Owners.Load(candidates, [&lib](const QString &folder) { return AlbumsInFolder(lib.db(), folder); });

    const struct {
        QString candidate;
        const char *album;
        bool mayGo;
    } cases[] = {
        {two, "Delta Album Two", true}, {two, "Delta Album One", false}, {above, "Parent", true},
        {above, "Scanned", true},       {scans, "Scanned", true},        {mixed, "Mixed", true},
        {mixed, "Also Mixed", true},    {mixed, "Upper", false},         {lower, "Lower", true},
        {lower, "Upper", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list.Owners.MayGoTo(c.candidate, QStringLiteral("{%1}").arg(QLatin1String(c.album))),
                  c.mayGo)
            << c.candidate.toStdString() << " to " << c.album;

    // One row, one candidate of another album: no pair.
    TAlbumPictureList single;
    single.Rows << list.Rows.first();
    // The owners have to come along: with none loaded, a single pair is accepted whatever the
    // names are, and Delta Album One would get its sibling's cover.
    single.Owners = list.Owners;
    EXPECT_FALSE(single.ProposeSinglePair({two}));
    EXPECT_EQ(pictures(single), QStringList{QString()});

    list.ProposeByFolder(candidates, [&lib](const TAlbumPictureRow &r) {
        return FirstAlbumFolder(lib.db(), r, TAlbumRowKey::AlbumAndVolume);
    });
    // Parent's files lie in CD1, so it takes the cover one folder up; Scanned takes the one in its
    // subfolder. Upper would fit Lower's picture by its path alone, and only the ownership check
    // prevents it.
    EXPECT_EQ(pictures(list), (QStringList{QString(), two, above, scans, mixed, mixed, QString(), lower}))
        << "Upper's folder holds Lower's folder and its picture, which stays Lower's";
    const auto matcher = plainMatcher();
    // Only rows 0 and 6, Delta Album One and Upper, are still without a picture at this point.
    list.ProposeByMatcher(candidates, *matcher, {});
    EXPECT_EQ(list.Rows[0].PictureFile, QString()) << "not its sibling's cover, however close the names";
    EXPECT_TRUE(list.Rows[0].NoMatch);
    EXPECT_EQ(list.Rows[6].PictureFile, QString());
}

TEST(AlbumPictureList, SortingPutsMatchesFirstAndKeepsTheOrderOfEachKind)
{
    TAlbumPictureList list = rowsOf({QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("m1"),
                                     QStringLiteral("n2"), QStringLiteral("m2"), QStringLiteral("c2")});
    for (TAlbumPictureRow &row : list.Rows) {
        // Rows starting with "m" get neither flag and so count as plain matches.
        row.NoMatch = row.Album.startsWith(QLatin1Char('n'));
        row.CloseCall = row.Album.startsWith(QLatin1Char('c'));
    }
    // The sort has to be stable: n1 c1 m1 n2 m2 c2 becomes three groups, each with its 1 still
    // before its 2.
    list.SortByStatus();
    QStringList order;
    for (const TAlbumPictureRow &row : list.Rows)
        order << row.Album;
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("m1 m2 c1 c2 n1 n2"));
}

TEST(ThumbnailBatch, ResultsComeInOrderFromWorkerThreads)
{
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << (i == 7 ? QString() : QStringLiteral("f%1").arg(i));
    // One entry is empty and one fails, both in the middle, so that the results after them show
    // whether the numbering still holds.
    files[13] = QStringLiteral("f13.bad");
    QMutex mutex;
    QSet<QThread *> threads;
    TThumbnailBatch batch(files, [&](const QString &file) {
        // The maker runs on several workers at once, and the set of threads is shared between
        // them.
        QMutexLocker lock(&mutex);
        threads << QThread::currentThread();
        if (file.endsWith(QLatin1String(".bad")))
            throw EPictureError(QStringLiteral("no picture: ") + file);
        return file.toUtf8();
    });
    for (int i = 0; i < files.size(); ++i) {
        if (i == 13) {
            try {
                // An error raised on a worker waits in the batch and is thrown to the caller when
                // this very index is taken; the indexes after it still deliver.
                batch.Take(i);
                ADD_FAILURE() << "a failed thumbnail must throw";
            } catch (const EPictureError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("no picture: f13.bad"));
            }
            continue;
        }
        EXPECT_EQ(batch.Take(i), files.at(i).toUtf8()) << i;
    }
    EXPECT_FALSE(threads.contains(QThread::currentThread())) << "the caller only writes";
}

TEST(AlbumPictureList, StoringWritesEachRowInOrderFromTheBatch)
{
    Library lib;
    // Comes back in the codec's record as the last number of "/p/3.jpg 64 77".
    lib.quality = 77;
    TAlbumPictureList list;
    QStringList guids;
    for (int i = 0; i < 20; ++i) {
        const QString guid = TManagementDataModule::NewGuid();
        lib.album(QStringLiteral("Album %1").arg(i), QStringLiteral("Artist"), guid);
        guids << guid;
        // Row 5 has no picture and row 9 names a file the codec refuses; the other rows must be
        // stored regardless.
        const QString picture = i == 5   ? QString()
                                : i == 9 ? QStringLiteral("/p/9.bad")
                                         : QStringLiteral("/p/%1.jpg").arg(i);
        list.AddAlbum(
            TAddTempItem{QStringLiteral("Artist"), QStringLiteral("Album %1").arg(i), picture, guid}, 1);
    }
    QList<int> progress;
    int pumps = 0;
    // Progress here is the row index from 0, unlike the matcher's, which starts at 1, and it is
    // also reported for rows 5 and 9.
    list.StorePictures(
        *lib.view, {}, [&progress](int i) { progress << i; }, [&pumps] { ++pumps; });

    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected << i;
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(pumps, 3) << "rows 0, 7 and 15";
    for (int i = 0; i < 20; ++i) {
        const QVariant stored = lib.scalar(
            QStringLiteral("SELECT OriginalLocation FROM tblPictures WHERE id_guid = ?"), {guids[i]});
        const QByteArray picture =
            lib.scalar(QStringLiteral("SELECT Picture FROM tblPictures WHERE id_guid = ?"), {guids[i]})
                .toByteArray();
        // A failed thumbnail leaves no location behind either, so the library never names a
        // picture whose thumbnail it lacks.
        if (i == 5 || i == 9) {
            EXPECT_EQ(stored.toString(), QString()) << i;
            EXPECT_TRUE(picture.isEmpty()) << i;
        } else {
            EXPECT_EQ(stored.toString(), QStringLiteral("/p/%1.jpg").arg(i));
            EXPECT_EQ(JpegCodec::PictureSize(picture), QSize(64, 64)) << i;
        }
    }
    // Twenty rows less row 5. Row 9 is among the 19, since the codec records a call before it
    // throws.
    EXPECT_EQ(lib.codec.Files.size(), 19) << "no call for a row without picture";
    EXPECT_TRUE(lib.codec.Files.contains(QStringLiteral("/p/3.jpg 64 77")));
    EXPECT_FALSE(lib.codec.Threads.contains(QThread::currentThread()));
}
