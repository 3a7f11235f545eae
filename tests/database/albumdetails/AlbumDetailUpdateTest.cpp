// The album-detail pass on rows: how albums are renamed, split and merged in each
// split mode, what the tag writer is asked to write, the questions put to the user
// and the pass's box and broadcast.
#include "AlbumTestSupport.h"

#include "database/core/AlbumSplitData.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace albumtest;

namespace {

// One recorded SelectAlbum call. The marked ids are copied out of the module's list during the
// call, so a test can compare them after the pass has ended. A null list is recorded as an empty
// one.
struct SelectCall {
    QList<qint32> marked;
    QString filter;
    bool noCancel = false;
    quint8 mode = 0;
};

// Answers as the test says and records what it was asked.
class FakeUi : public IAlbumHandlingUi {
public:
    // The question is logged as one text, such as "O'Brien -> Rock 'n' Roll", so a test checks
    // both names and their direction in a single comparison. The answer is the same for each
    // question until the test changes the rename field.
    bool AskRenameOrMerge(const QString &currentName, const QString &newName) override
    {
        asked << currentName + QStringLiteral(" -> ") + newName;
        return rename;
    }
    // The handler gets result and splitList by reference and fills them in as the dialog would.
    // Without a handler the answer is 0, which leaves both untouched; the handlers here that want
    // their choice carried out return 1.
    int ShowAlbumHandler(int pictureId, TAlbumResult &result, TSplitStorageList &splitList) override
    {
        handled << pictureId;
        return handler ? handler(pictureId, result, splitList) : 0;
    }
    // A chosenId of -1 plays the cancelled chooser: pictureId is still set to -1, albumGuid keeps
    // what the caller had, and the result is false. A choice needs chosenId and chosenGuid set
    // together, as both are handed over.
    bool SelectAlbum(int &pictureId, QString &albumGuid, const TIntegerList *markedIds,
                     const QString &filterText, bool noCancel, quint8 mode) override
    {
        selects.append({markedIds ? markedIds->values() : QList<qint32>(), filterText, noCancel, mode});
        pictureId = chosenId;
        if (chosenId != -1)
            albumGuid = chosenGuid;
        return chosenId != -1;
    }

    void ShowNotAvailable(const QString &caption) override { notAvailable << caption; }
    void ShowFilesNotWritten(const QString &caption, const QStringList &files) override
    {
        notWritten.append({caption, files});
    }

    bool rename = true;
    QStringList notAvailable;
    QList<QPair<QString, QStringList>> notWritten;
    QStringList asked;
    QList<int> handled;
    std::function<int(int, TAlbumResult &, TSplitStorageList &)> handler;
    QList<SelectCall> selects;
    int chosenId = -1;
    QString chosenGuid;
};

// A library, the module over it and what the module reaches.
struct PassRig {
    // Builds a new module over the same library for each call. The flags useHeadless and
    // defaultWriter are read here, so they must be set before the call; changing them later does
    // not reach a module already built. The previous module is destroyed by the assignment, so a
    // reference returned earlier must not be used after another call.
    TAlbumDetailUpdateDataModule &module(int splitMode)
    {
        TAlbumDetailServices services;
        services.Host = dbtest::recordingHost(lib.rec);
        services.Ui = useHeadless ? nullptr : &ui;
        services.TagWriter = defaultWriter ? nullptr : &writer;
        // Captured by value, because the function is handed to the module and may be called after
        // this parameter is gone.
        services.AlbumSplitMode = [splitMode] { return splitMode; };
        m_module = std::make_unique<TAlbumDetailUpdateDataModule>(lib.db(), *lib.module, services);
        return *m_module;
    }

    // The order of the members matters: they are destroyed from last to first, so m_module goes
    // before the library, the user interface and the writer whose addresses it was given.
    AlbumLibrary lib;
    FakeUi ui;
    bool useHeadless = false;
    bool defaultWriter = false; // the program's writer, which is not installed
    RecordingWriter writer;
    EventCounter events;
    std::unique_ptr<TAlbumDetailUpdateDataModule> m_module;
};

class AlbumDetailTest : public ::testing::Test, public PassRig {};

// Anchored at both ends: braces around 32 upper-case hex digits in groups of 8-4-4-4-12, 38
// characters in all. A lower-case id, or one without braces, does not match.
const QRegularExpression
    kBracedUpperGuid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

} // namespace

// Every file of an album now carries one other album text.
TEST(AlbumDetailPass, AllFilesRetaggedInEachSplitMode)
{
    // One row of the table: the split mode and the state before the pass, then what must have
    // become of the album and how many rename questions were put. answerRename is given for all
    // rows but matters just where a question is expected.
    struct Case {
        const char *label;
        int mode;
        bool otherAlbumWithFiles; // an album of the new name that has files already
        bool answerRename;
        enum { NewRow, RenamedRow, IntoExisting, Unchanged } outcome;
        int questions;
    };
    // In the third row the answer would be "do not rename", and the album is renamed all the same
    // with no question counted, which shows that the answer was not asked for. The last row has
    // another album of the new name and still expects no change, so mode 2 wins over a possible
    // merge.
    const Case cases[] = {
        {"automatic, no album of that name", 0, false, true, Case::NewRow, 0},
        {"automatic, one album of that name", 0, true, true, Case::IntoExisting, 0},
        {"ask, no other album: renamed without asking", 1, false, false, Case::RenamedRow, 0},
        {"ask, other album, user renames", 1, true, true, Case::RenamedRow, 1},
        {"ask, other album, user adds to it", 1, true, false, Case::IntoExisting, 1},
        {"leave alone", 2, true, true, Case::Unchanged, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        PassRig rig;
        AlbumLibrary &lib = rig.lib;
        RecordingWriter &writer = rig.writer;
        // Both the old and the new name contain apostrophes. A statement that pasted either of
        // them in without escaping would break, and the Errors check after the pass would show it.
        const QString newName = QStringLiteral("Rock 'n' Roll");
        const int x = lib.album(QStringLiteral("O'Brien"), QStringLiteral("A"), QByteArray("cover"));
        const QStringList files = lib.files(x, newName, 3);
        int y = -1;
        // y stays -1 where no other album is made. The IntoExisting branch alone reads it, and
        // both rows with that outcome create the album.
        if (c.otherAlbumWithFiles) {
            y = lib.album(newName);
            lib.file(y, newName);
        }
        FakeUi &ui = rig.ui;
        ui.rename = c.answerRename;
        rig.module(c.mode).UpdateAlbumDetails(files);

        EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join('\n').toStdString();
        EXPECT_EQ(ui.asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(ui.asked.first(), QStringLiteral("O'Brien -> Rock 'n' Roll"));
        }
        switch (c.outcome) {
        case Case::NewRow: {
            const int moved = lib.albumOf(files[0]);
            EXPECT_NE(moved, x);
            EXPECT_EQ(lib.albumName(moved), newName);
            const QString guid = lib.albumGuid(moved);
            EXPECT_TRUE(kBracedUpperGuid.match(guid).hasMatch()) << guid.toStdString();
            // ASSERT leaves the whole test function on failure, so calls[0] is not read from an
            // empty list. The remaining rows of the table are then not run either.
            ASSERT_EQ(writer.calls.size(), 1);
            EXPECT_EQ(writer.calls[0].kind, ITagUpdateManager::AlbumId);
            EXPECT_EQ(writer.calls[0].value.toString(), guid);
            EXPECT_FALSE(writer.calls[0].refreshRows);
            EXPECT_EQ(writer.calls[0].files, files);
            EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {moved}).toInt(), 3);
            break;
        }
        case Case::RenamedRow:
            // The row itself is kept, so its id and its cover survive the rename. No tags need
            // writing, because the files already carry the new name; it is the row that follows
            // them.
            EXPECT_EQ(lib.albumOf(files[0]), x);
            EXPECT_EQ(lib.albumName(x), newName);
            EXPECT_EQ(lib.scalar("SELECT Picture FROM tblPictures WHERE Pic_ID = ?", {x}).toByteArray(),
                      "cover");
            EXPECT_TRUE(writer.calls.isEmpty());
            break;
        case Case::IntoExisting:
            for (const QString &f : files)
                EXPECT_EQ(lib.albumOf(f), y);
            ASSERT_EQ(writer.calls.size(), 1);
            EXPECT_EQ(writer.calls[0].kind, ITagUpdateManager::AlbumId);
            EXPECT_EQ(writer.calls[0].value.toString(), lib.albumGuid(y));
            EXPECT_EQ(writer.calls[0].files.size(), 4); // every file of the destination
            // Three files moved in and one was there before: 3 + 1 = 4, the same number as the
            // files handed to the writer.
            EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {y}).toInt(), 4);
            break;
        case Case::Unchanged:
            EXPECT_EQ(lib.albumOf(files[0]), x);
            EXPECT_EQ(lib.albumName(x), QStringLiteral("O'Brien"));
            EXPECT_TRUE(writer.calls.isEmpty());
            // Recounted all the same.
            EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {x}).toInt(), 3);
            // The sum over the three files, 60 for each on average. Mode 2 leaves names and files
            // where they are but must still bring the totals up to date.
            EXPECT_EQ(lib.scalar("SELECT TotalLength FROM tblPictures WHERE Pic_ID = ?", {x}).toInt(), 180);
            break;
        }
    }
}

TEST_F(AlbumDetailTest, TheEmptiedRowGoesWithTheNextPass)
{
    const int x = lib.album("X");
    const QStringList files = lib.files(x, "Y", 2);
    // The same module runs both passes. The first moves the files to a new album Y and leaves X
    // without files; the second gets the same files, finds them in agreement with Y, and removes
    // the empty row X. Each pass posts one event, with the module as its sender.
    TAlbumDetailUpdateDataModule &m = module(0);
    m.UpdateAlbumDetails(files);
    EXPECT_EQ(lib.albumsNamed("X"), 1); // kept until the next clean-up
    EXPECT_EQ(events.count(ZvEvent::AlbumDetailsRecomputed), 1);
    m.UpdateAlbumDetails(files);
    EXPECT_EQ(lib.albumsNamed("X"), 0);
    EXPECT_EQ(lib.albumsNamed("Y"), 1);
    EXPECT_EQ(events.count(ZvEvent::AlbumDetailsRecomputed), 2);
    EXPECT_EQ(events.senders.last(), &m);
}

TEST_F(AlbumDetailTest, FilesOutsideTheLibraryChangeNothingAndPostNothing)
{
    const int x = lib.album("X");
    lib.files(x, "Y", 2);
    // Neither path belongs to a file added to the library. X is a real candidate, since its files
    // say Y and mode 0 would move them, so its unchanged name shows that the pass works from the
    // files it is given and does not search for others.
    module(0).UpdateAlbumDetails({lib.home.file("music/elsewhere.mp3"), lib.home.file("other/f0001.mp3")});
    EXPECT_EQ(lib.albumName(x), "X");
    EXPECT_EQ(lib.albumsNamed("Y"), 0);
    EXPECT_TRUE(writer.calls.isEmpty());
    EXPECT_EQ(events.count(ZvEvent::AlbumDetailsRecomputed), 0);
    EXPECT_EQ(m_module->FileIdList().Count(), 0);
}

TEST_F(AlbumDetailTest, AnAlbumInAgreementIsOnlyRecounted)
{
    const int x = lib.album("Same");
    const QStringList files = lib.files(x, "Same", 3);
    module(0).UpdateAlbumDetails(files);
    EXPECT_EQ(lib.albumName(x), "Same");
    EXPECT_TRUE(writer.calls.isEmpty());
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {x}).toInt(), 3);
    EXPECT_EQ(events.count(ZvEvent::AlbumDetailsRecomputed), 1);
    // Repeats of a file keep their rows in the id list; the album is listed once.
    module(0).UpdateAlbumDetails(files + files);
    // Three files given twice make six entries, while the album they share appears a single time.
    EXPECT_EQ(m_module->FileIdList().Count(), 6);
    EXPECT_EQ(m_module->AlbumIdList().values(), QList<qint32>{x});
}

TEST_F(AlbumDetailTest, OnlyACaseChangeKeepsTheRowAndRewritesItsNameIntoTheTags)
{
    // Album names compare without regard to case, so the album of the "new" name
    // is the album itself: its files are written with the row's name and re-read.
    const int x = lib.album("abc");
    const QStringList files = lib.files(x, "ABC", 2);
    module(0).UpdateAlbumDetails(files);
    EXPECT_EQ(lib.albumOf(files[0]), x);
    ASSERT_EQ(writer.calls.size(), 1);
    // The kind is Album and not AlbumId: the name is the value and the album's id travels as the
    // extra text. The row's spelling "abc" wins over the files' "ABC", and refreshRows is true,
    // unlike in the moves to another album.
    EXPECT_EQ(writer.calls[0].kind, ITagUpdateManager::Album);
    EXPECT_EQ(writer.calls[0].value.toString(), "abc");
    EXPECT_EQ(writer.calls[0].extraText, lib.albumGuid(x));
    EXPECT_TRUE(writer.calls[0].refreshRows);
}

TEST_F(AlbumDetailTest, SeveralAlbumsOfTheNameAskTheChooser)
{
    const int x = lib.album("X");
    const QStringList files = lib.files(x, "Y", 2);
    // Two albums named Y, each with a file, make the destination ambiguous, so even the automatic
    // mode has to ask. With one such album it would move the files without a question.
    const int y1 = lib.album("Y");
    lib.file(y1, "Y");
    const int y2 = lib.album("Y");
    lib.file(y2, "Y");

    // Cancelled (also the quiet default): nothing moves.
    module(0).UpdateAlbumDetails(files);
    ASSERT_EQ(ui.selects.size(), 1);
    EXPECT_EQ(ui.selects[0].filter, "Y");
    EXPECT_TRUE(ui.selects[0].noCancel);
    EXPECT_EQ(ui.selects[0].mode, 0);
    // The marked album is the one the files come from, not one of the two candidates.
    EXPECT_EQ(ui.selects[0].marked, QList<qint32>{x});
    EXPECT_EQ(lib.albumOf(files[0]), x);
    EXPECT_TRUE(writer.calls.isEmpty());

    // The files are still in X after the cancelled pass, so the same list can be used again. This
    // time y2 is chosen, and it ends with its own file and the two moved ones, 3 in all.
    ui.chosenId = y2;
    ui.chosenGuid = lib.albumGuid(y2);
    module(0).UpdateAlbumDetails(files);
    EXPECT_EQ(lib.albumOf(files[0]), y2);
    EXPECT_EQ(lib.albumOf(files[1]), y2);
    ASSERT_EQ(writer.calls.size(), 1);
    EXPECT_EQ(writer.calls[0].value.toString(), ui.chosenGuid);
    EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {y2}).toInt(), 3);

    // With no user interface there is nobody to choose between the two Y albums, so the file stays
    // in Z. The flag takes effect with the module built below.
    useHeadless = true;
    const int z = lib.album("Z");
    const QStringList more = lib.files(z, "Y", 1);
    module(0).UpdateAlbumDetails(more);
    EXPECT_EQ(lib.albumOf(more[0]), z);
}

TEST(AlbumDetailPass, TheHandlerListsNewAndExistingAlbums)
{
    for (bool yHasFiles : {false, true}) {
        SCOPED_TRACE(yHasFiles ? "an album Y has files" : "no album Y");
        PassRig rig;
        AlbumLibrary &lib = rig.lib;
        const int x = lib.album("X");
        // Two files agree with X and two say Y. Such a mixed album goes to the album handler in
        // mode 1; had all four said Y, it would have been a matter of renaming the album.
        QStringList files = lib.files(x, "X", 2);
        files += lib.files(x, "Y", 2);
        int y = -1;
        if (yHasFiles) {
            y = lib.album("Y", "B");
            lib.file(y, "Y");
        }
        TAlbumSplitData seen;
        // The split data is loaded while the pass is waiting for the answer, so it shows what a
        // dialog would list at that moment. seen is captured by reference to outlast the call, and
        // the 0 returned means that nothing is to be carried out.
        rig.ui.handler = [&](int pictureId, TAlbumResult &, TSplitStorageList &) {
            seen.Load(lib.db(), *lib.module, pictureId);
            return 0;
        };
        rig.module(1).UpdateAlbumDetails(files);
        EXPECT_EQ(rig.ui.handled, QList<int>{x});
        ASSERT_EQ(seen.Rows.size(), 1);
        EXPECT_EQ(seen.Rows[0].Album, "Y");
        if (yHasFiles) {
            EXPECT_EQ(seen.Rows[0].Action, TSplitStorageItem::ExistingAlbum);
            // Destination is not compared with the album id directly: CandidateId turns it into
            // one. For a new album it is -1, as there is no candidate to point to.
            EXPECT_EQ(seen.CandidateId(seen.Rows[0].Destination), y);
        } else {
            EXPECT_EQ(seen.Rows[0].Action, TSplitStorageItem::NewAlbum);
            EXPECT_EQ(seen.Rows[0].Destination, -1);
        }
    }
}

// Album X whose files carry X, New, Z's name in other case and no text: split
// automatically, or through the handler with every row it lists.
TEST(AlbumDetailPass, ASplitAlbumEndsAlikeAutomaticallyAndThroughTheHandler)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "automatic" : "handler");
        PassRig rig;
        AlbumLibrary &lib = rig.lib;
        const int x = lib.album("X");
        const QStringList stay = lib.files(x, "X", 2);
        const QStringList toNew = lib.files(x, "New", 2);
        const QStringList untitled = lib.files(x, "", 1);
        const int z = lib.album("Z");
        lib.file(z, "Z");
        // Lower-case "z" has to find the album "Z", as album names compare without regard to case;
        // otherwise a second album would be created.
        const QStringList toZ = lib.files(x, "z", 1);
        // Stands for a user who accepts all the rows: the list is loaded as the dialog would load
        // it, turned into split items unchanged, and confirmed with 1.
        rig.ui.handler = [&](int pictureId, TAlbumResult &, TSplitStorageList &list) {
            TAlbumSplitData data;
            data.Load(lib.db(), *lib.module, pictureId);
            data.AppendSplitItems(data.Rows, list);
            return 1;
        };
        TAlbumDetailUpdateDataModule &module = rig.module(mode);
        module.UpdateAlbumDetails(stay + toNew + untitled + toZ);

        EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join('\n').toStdString();
        // The mode doubles as the expected count: 0 calls of the handler in mode 0 and 1 call in
        // mode 1. A further mode in the loop would need its own number.
        EXPECT_EQ(rig.ui.handled.size(), mode);
        // Three rows through the handler: New, the untitled files and Z. The files that still say
        // X are in no row, because they stay.
        EXPECT_EQ(module.SplitList().size(), mode == 1 ? 3 : 0);
        EXPECT_EQ(lib.albumOf(stay[0]), x);
        const int created = lib.albumOf(toNew[0]);
        EXPECT_EQ(lib.albumName(created), "New");
        EXPECT_EQ(lib.albumOf(toNew[1]), created);
        EXPECT_EQ(lib.albumName(lib.albumOf(untitled[0])), TManagementDataModule::UntitledAlbum);
        EXPECT_EQ(lib.albumOf(toZ[0]), z);
        // Album ids are written for the new and the existing album, none for untitled files.
        QStringList values;
        for (const WriterCall &call : rig.writer.calls) {
            EXPECT_EQ(call.kind, ITagUpdateManager::AlbumId);
            values << call.value.toString();
        }
        // Both lists are sorted, so the test does not depend on which album is written first.
        values.sort();
        QStringList expected{lib.albumGuid(created), lib.albumGuid(z)};
        expected.sort();
        EXPECT_EQ(values, expected);
        // All three end with two files. X had 2 + 2 + 1 + 1 = 6 and gave away two to New, one
        // untitled and one to Z, which leaves 2; New received 2; Z had 1 and received 1.
        for (const int album : {x, created, z})
            EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {album}).toInt(), 2);
    }
}

TEST_F(AlbumDetailTest, TheHandlersRenameGivesEveryFileTheChosenName)
{
    const int x = lib.album("X", "A", "pic");
    QStringList files = lib.files(x, "X", 2);
    files += lib.files(x, "Greatest 'Hits'", 1);
    // The choice is given in result and the split list stays empty: Kind says that the whole album
    // is renamed rather than divided.
    ui.handler = [&](int pictureId, TAlbumResult &result, TSplitStorageList &) {
        result.Kind = TAlbumResult::Rename;
        result.Album = "Greatest 'Hits'";
        result.PictureId = pictureId;
        return 1;
    };
    module(1).UpdateAlbumDetails(files);
    EXPECT_EQ(lib.albumName(x), "Greatest 'Hits'");
    // One distinct text over the album's rows means that the two files that said X were changed as
    // well, not just the album row.
    EXPECT_EQ(lib.column("SELECT DISTINCT album FROM tblDetail WHERE PictureID = ?", {x}),
              QStringList{"Greatest 'Hits'"});
    ASSERT_EQ(writer.calls.size(), 1);
    EXPECT_EQ(writer.calls[0].kind, ITagUpdateManager::Album);
    EXPECT_EQ(writer.calls[0].value.toString(), "Greatest 'Hits'");
    EXPECT_EQ(writer.calls[0].extraText, lib.albumGuid(x));
    EXPECT_FALSE(writer.calls[0].refreshRows);
    // The third file said "Greatest 'Hits'" already and is written all the same, so that it gets
    // the album's id with the name.
    EXPECT_EQ(writer.calls[0].files.size(), 3);
}

TEST_F(AlbumDetailTest, ARowForAnExistingAlbumWithoutDestinationMovesNothing)
{
    const int x = lib.album("X");
    QStringList files = lib.files(x, "X", 1);
    files += lib.files(x, "Y", 1);
    ui.handler = [](int pictureId, TAlbumResult &, TSplitStorageList &list) {
        // The handler confirms with 1 but names no destination for an existing album. The row must
        // be passed over quietly: no error box, no file moved and no tags written.
        list.append({-1, pictureId, "Y", TSplitStorageItem::ExistingAlbum});
        return 1;
    };
    module(1).UpdateAlbumDetails(files);
    EXPECT_TRUE(lib.rec.Errors.isEmpty()) << lib.rec.Errors.join('\n').toStdString();
    EXPECT_EQ(lib.albumOf(files[1]), x);
    EXPECT_TRUE(writer.calls.isEmpty());
}

TEST_F(AlbumDetailTest, WithoutAUserOnlyTheFilesWithoutAlbumTextAreDividedOff)
{
    useHeadless = true;
    const int x = lib.album("X");
    const QStringList stay = lib.files(x, "X", 1);
    const QStringList other = lib.files(x, "Other", 1);
    const QStringList bare = lib.files(x, "", 2);
    module(1).UpdateAlbumDetails(stay + other + bare);
    EXPECT_EQ(lib.albumOf(other[0]), x);
    // The file that says Other stays in X because nobody is there to decide on it. The files
    // without album text need no decision, so both go to one untitled album, and no album id is
    // written for them.
    const int untitled = lib.albumOf(bare[0]);
    EXPECT_NE(untitled, x);
    EXPECT_EQ(lib.albumName(untitled), TManagementDataModule::UntitledAlbum);
    EXPECT_EQ(lib.albumOf(bare[1]), untitled);
    EXPECT_TRUE(writer.calls.isEmpty());
    // The quiet answer to the rename question is rename.
    const int r = lib.album("R");
    // S has a file of its own, so the rename question arises. Renaming keeps the row r and gives
    // it the name S; its file is not moved into s.
    const int s = lib.album("S");
    lib.file(s, "S");
    const QStringList renamed = lib.files(r, "S", 1);
    module(1).UpdateAlbumDetails(renamed);
    EXPECT_EQ(lib.albumName(r), "S");
}

TEST_F(AlbumDetailTest, ManyAlbumsGoThroughInSlices)
{
    QStringList files;
    // One transaction around the set-up, since SQLite otherwise commits each statement by itself,
    // which is slow for 1100 albums with a file each. It is committed before the pass starts.
    lib.db().BeginTrans();
    for (int i = 0; i < 1100; ++i)
        files << lib.file(lib.album(QStringLiteral("Old %1").arg(i)), QStringLiteral("New %1").arg(i));
    lib.db().CommitTrans();
    // In mode 1 no other album has any of the new names, so each row is renamed where it is. The
    // two counts below must both be 1100: fewer would mean that albums were lost between two
    // slices.
    module(1).UpdateAlbumDetails(files);
    EXPECT_TRUE(lib.rec.Errors.isEmpty());
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblPictures WHERE Album LIKE 'New %'").toInt(), 1100);
    EXPECT_EQ(lib.scalar("SELECT count(*) FROM tblPictures WHERE NumFiles = 1").toInt(), 1100);
}

TEST_F(AlbumDetailTest, TheCallersTransactionIsCommittedByThePass)
{
    const int x = lib.album("X");
    const QStringList files = lib.files(x, "Y", 1);
    ASSERT_TRUE(lib.db().BeginTrans());
    module(0).UpdateAlbumDetails(files);
    EXPECT_FALSE(lib.db().InTransaction());
    // Read by way of the database file and not through lib.db(), as a connection also sees its own
    // rows before they are committed.
    dbtest::Peek peek(lib.db().FileName());
    ASSERT_TRUE(peek.ok());
    EXPECT_EQ(peek.scalar("SELECT count(*) FROM tblPictures WHERE Album = 'Y'").toInt(), 1);
}

TEST_F(AlbumDetailTest, AFailingStatementEndsThePassWithABox)
{
    const int x = lib.album("X");
    const QStringList files = lib.files(x, "Y", 1);
    // Takes away a column the pass needs, so one of its statements fails while the library stays
    // open. The pass must catch that, show one box that ends with the name of the exception class,
    // and post no event.
    ASSERT_TRUE(lib.db().Exec("ALTER TABLE tblDetail RENAME COLUMN filename TO name"));
    module(0).UpdateAlbumDetails(files);
    ASSERT_EQ(lib.rec.Errors.size(), 1);
    EXPECT_TRUE(lib.rec.Errors[0].startsWith("Exception: ")) << lib.rec.Errors[0].toStdString();
    EXPECT_TRUE(lib.rec.Errors[0].endsWith(" EDatabaseError")) << lib.rec.Errors[0].toStdString();
    EXPECT_EQ(events.count(ZvEvent::AlbumDetailsRecomputed), 0);
}

// ---------------------------------------------------------------- tags that are not written

namespace {

// Every file row and album row as text: what must not change.
QStringList libraryRows(AlbumLibrary &lib)
{
    // Files first, then albums, each ordered by id, so two snapshots can be compared directly; an
    // added or removed row shows as well as a changed one. The counts and lengths are left out, so
    // a mere recount does not count as a change.
    return lib.column("SELECT id || ':' || PictureID || ':' || album FROM tblDetail ORDER BY id") +
           lib.column("SELECT Pic_ID || ':' || album FROM tblPictures ORDER BY Pic_ID");
}

// The album handler's answer: rename the album to that name.
std::function<int(int, TAlbumResult &, TSplitStorageList &)> renameTo(const QString &album)
{
    // The name is captured by value, because the returned function is called long after the
    // argument may have gone.
    return [album](int pictureId, TAlbumResult &result, TSplitStorageList &) {
        result.Kind = TAlbumResult::Rename;
        result.Album = album;
        result.PictureId = pictureId;
        return 1;
    };
}

} // namespace

// The program's own writer is not there yet: a step that would write tags changes
// nothing and says so once, before anything changed.
TEST(AlbumDetailPass, WithoutATagWriterNothingChangesAndTheStepSaysSo)
{
    // setUp is a function and not a list of files, because each case runs twice, with and without
    // a user interface, and each run fills a library of its own.
    struct Case {
        const char *label;
        int mode;
        std::function<QStringList(AlbumLibrary &)> setUp;
        const char *caption;
    };
    const Case cases[] = {
        {"into a new album", 0,
         [](AlbumLibrary &lib) {
             const int x = lib.album("X");
             // Two albums need the same step here, and still the message is expected once for the
             // pass and not once for each album.
             const int w = lib.album("W");
             QStringList files = lib.files(x, "Y", 3);
             return files + lib.files(w, "V", 2);
         },
         "Move files to a new album"},
        {"into the album of that name", 0,
         [](AlbumLibrary &lib) { return lib.files(lib.album("abc"), "ABC", 2); }, "Move files to an album"},
        {"divided through the handler", 1,
         [](AlbumLibrary &lib) {
             const int x = lib.album("X");
             QStringList files = lib.files(x, "X", 2);
             return files + lib.files(x, "Y", 1);
         },
         "Divide album"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool headless : {false, true}) {
            PassRig rig;
            // Both flags have to be set before module() is called, which reads them when it builds
            // the services.
            rig.defaultWriter = true;
            rig.useHeadless = headless;
            const QStringList files = c.setUp(rig.lib);
            const QStringList before = libraryRows(rig.lib);
            // This answer would rename the album if it were asked for. With a user interface the
            // test checks that it was not: the step is refused before the handler is shown.
            rig.ui.handler = renameTo("Z");
            rig.module(c.mode).UpdateAlbumDetails(files);
            EXPECT_EQ(libraryRows(rig.lib), before);
            const QString text = QString::fromLatin1(c.caption) + ": not available yet.";
            // Without a user interface the whole sentence goes to the host's information box; with
            // one, the caption alone is passed on and the wording is left to the interface.
            if (headless) {
                EXPECT_EQ(rig.lib.rec.Information, QStringList{text});
            } else {
                EXPECT_EQ(rig.ui.notAvailable, QStringList{QString::fromLatin1(c.caption)});
                EXPECT_TRUE(rig.ui.handled.isEmpty()) << "no question for a step that cannot be done";
            }
            EXPECT_TRUE(rig.lib.rec.Errors.isEmpty()) << rig.lib.rec.Errors.join('\n').toStdString();
            // The next pass may say it again.
            rig.m_module->UpdateAlbumDetails(files);
            EXPECT_EQ(headless ? rig.lib.rec.Information.size() : rig.ui.notAvailable.size(), 2);
        }
    }
}

// A file whose tags could not be written keeps its row; the others go on, and the
// user learns exactly which files stayed.
TEST(AlbumDetailPass, FilesWhoseTagsFailKeepTheirRowsAndAreNamed)
{
    {
        SCOPED_TRACE("moved into a new album");
        PassRig rig;
        AlbumLibrary &lib = rig.lib;
        const int x = lib.album("X");
        const QStringList files = lib.files(x, "Y", 3);
        // The failing file is the middle one, so the test also shows that the pass goes on to the
        // file after it.
        rig.writer.failing = {files[1]};
        rig.module(0).UpdateAlbumDetails(files);
        const int moved = lib.albumOf(files[0]);
        EXPECT_NE(moved, x);
        EXPECT_EQ(lib.albumOf(files[2]), moved);
        EXPECT_EQ(lib.albumOf(files[1]), x);
        EXPECT_EQ(lib.scalar("SELECT NumFiles FROM tblPictures WHERE Pic_ID = ?", {moved}).toInt(), 2);
        ASSERT_EQ(rig.ui.notWritten.size(), 1);
        EXPECT_EQ(rig.ui.notWritten[0].first, QStringLiteral("Move files to a new album"));
        EXPECT_EQ(rig.ui.notWritten[0].second, QStringList{files[1]});
    }
    {
        SCOPED_TRACE("renamed through the handler");
        PassRig rig;
        AlbumLibrary &lib = rig.lib;
        const int x = lib.album("X");
        QStringList files = lib.files(x, "X", 2);
        files += lib.files(x, "Y", 1);
        rig.ui.handler = renameTo("Z");
        rig.writer.failing = {files[0]};
        rig.module(1).UpdateAlbumDetails(files);
        // In order of id: the first file failed and keeps X, the second went from X to Z and the
        // third from Y to Z. The album row takes the new name even though one file stayed behind.
        EXPECT_EQ(lib.column("SELECT album FROM tblDetail WHERE PictureID = ? ORDER BY id", {x}),
                  (QStringList{"X", "Z", "Z"}));
        EXPECT_EQ(lib.albumName(x), "Z");
        ASSERT_EQ(rig.ui.notWritten.size(), 1);
        EXPECT_EQ(rig.ui.notWritten[0].first, QStringLiteral("Rename album"));
        EXPECT_EQ(rig.ui.notWritten[0].second, QStringList{files[0]});
    }
    {
        SCOPED_TRACE("no file written: the row keeps its name");
        PassRig rig;
        AlbumLibrary &lib = rig.lib;
        rig.useHeadless = true;
        const int x = lib.album("X");
        const QStringList files = lib.files(x, "Y", 2);
        // All files fail, so none may move, although the row for the new album was already made.
        // Without a user interface the report comes as an error box.
        rig.writer.failing = files;
        rig.module(0).UpdateAlbumDetails(files);
        // The new album row stays empty until the next pass clears it away.
        EXPECT_EQ(lib.albumOf(files[0]), x);
        EXPECT_EQ(lib.albumOf(files[1]), x);
        ASSERT_EQ(lib.rec.Errors.size(), 1);
        EXPECT_TRUE(lib.rec.Errors[0].startsWith("Move files to a new album: "))
            << lib.rec.Errors[0].toStdString();
        // An empty line divides the message from the paths, which follow one to a line in the
        // order they were given, with a carriage return as the line break.
        EXPECT_TRUE(lib.rec.Errors[0].endsWith("\r\r" + files.join('\r')));
    }
}
