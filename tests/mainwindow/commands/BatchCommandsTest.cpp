// Setting, clearing and exchanging one field of many files, with stand-in batch
// tools, and the library rows and events that follow.

#include "FileCommandsSupport.h"

#include "database/core/ITagUpdateManager.h"
#include "database/gui/GeneralDataModule.h"

#include <stdexcept>

using namespace commandtest;

namespace {

// Notes both ways of changing a field, so an empty Calls means that neither was used. It always
// reports success and touches neither tag nor library, so a changed row must be the work of the
// command itself.
class FakeTagUpdate : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &extraText, int kind,
                     bool) override
    {
        // A rating of 5 with no extra text and kind 5 reads "UpdateFiles(5,,5)".
        Calls << QStringLiteral("UpdateFiles(%1,%2,%3)").arg(value.toString(), extraText).arg(kind);
        Files << files;
        return true;
    }
    bool ClearField(const QStringList &files, int kind) override
    {
        Calls << QStringLiteral("ClearField(%1)").arg(kind);
        Files << files;
        return true;
    }
    QStringList Calls;
    QStringList Files;
};

// A writer that leaves the refused files unwritten and, when it can tell, says which.
class RefusingTags : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &files, const QVariant &, const QString &, int, bool) override
    {
        return batch(files);
    }
    bool ClearField(const QStringList &files, int) override { return batch(files); }
    // Full paths. Set before the command runs; a file not listed here counts as written.
    QStringList Refused;
    // Grows over successive calls, whereas m_failed describes the latest call alone.
    QStringList Written;

protected:
    // Sorts the files into written and failed. Both lists are plain members, so the conditional
    // picks one of them by reference and the file is appended to it. True when none was refused.
    bool batch(const QStringList &files)
    {
        m_failed.clear();
        for (const QString &file : files)
            (Refused.contains(file) ? m_failed : Written) << file;
        return m_failed.isEmpty();
    }
    QStringList m_failed;
};

// Adds the override that names the failures. Its base class refuses the same files but can answer
// just true or false, and the failure test sets the two side by side.
class TellingTags : public RefusingTags {
public:
    bool UpdateFilesListingFailures(const QStringList &files, const QVariant &, const QString &, int, bool,
                                    QStringList &notWritten) override
    {
        // The batch has to run before the list is copied, because it is what fills m_failed.
        const bool written = batch(files);
        notWritten = m_failed;
        return written;
    }
};

// Notes each exchange in a list owned by the test, because the factory makes a new switcher each
// time and the test never holds one.
class FakeSwitcher : public ITagSwitchManager {
public:
    FakeSwitcher(QStringList &done, int failAt) : m_done(done), m_failAt(failAt) {}
    void SwitchFields(const QString &fileName, const QString &a, const QString &b) override
    {
        // failAt is the number of files already done when the error comes. With 7, files 0 to 6
        // are noted and the eighth throws before it is added; -1 equals no size, so nothing fails.
        if (m_done.size() == m_failAt)
            throw std::runtime_error("the tag could not be written");
        m_done << fileName + QLatin1Char(':') + a + QLatin1Char('/') + b;
    }

private:
    QStringList &m_done;
    int m_failAt;
};

class BatchCommandsTest : public LibraryCommandTest {
protected:
    void SetUp() override
    {
        LibraryCommandTest::SetUp();
        ToolFactory().TagUpdate = [this]() -> ITagUpdateManager & { return Tags; };
    }
    // The column name is put into the SQL text because a placeholder can stand for a value but not
    // for a name; the id is bound as usual.
    QVariant column(qint64 id, const char *name)
    {
        return Library->DBEConnection().Scalar(
            QStringLiteral("SELECT %1 FROM tblDetail WHERE id = ?").arg(QLatin1String(name)), {id});
    }
    FakeTagUpdate Tags;
};

} // namespace

TEST_F(BatchCommandsTest, RatingIsLimitedSkipsMusepackAndSetsOnlyRowsOfMissingFiles)
{
    Main->ViewKind = 2;
    const qint64 present = addStored(QStringLiteral("a.mp3"));
    addStored(QStringLiteral("b.mpc"));
    const qint64 missing = addStored(QStringLiteral("c.mp3"), false);
    EventRecorder events;

    // 9 is above the highest rating and is cut to 5 before it reaches the writer.
    Module->SetPendingRating(9);
    run("actRating");
    EXPECT_EQ(Module->PendingRating, 5);
    EXPECT_EQ(Tags.Calls, QStringList{QStringLiteral("UpdateFiles(5,,5)")});
    // The missing c.mp3 is handed over too, which differs from adding files to an album. The
    // Musepack file is left out.
    EXPECT_EQ(Tags.Files, (QStringList{path(QStringLiteral("a.mp3")), path(QStringLiteral("c.mp3"))}));
    // The command itself sets the row of the missing file. It leaves the row of the existing file
    // alone, and since the fake writer does not update the library either, that rating is not 5.
    EXPECT_EQ(column(missing, "rating").toInt(), 5);
    EXPECT_NE(column(present, "rating").toInt(), 5);
    EXPECT_FALSE(events.Events.contains(ZvEvent::FileDetailsChanged));
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshActiveView(true)")), 1);
    // The pending rating is not used up by a run: a second one still finds 5.
    run("actRating");
    EXPECT_EQ(Module->PendingRating, 5);

    Module->PendingReleaseType = 3;
    run("actReleaseType");
    EXPECT_EQ(Tags.Calls.last(), QStringLiteral("UpdateFiles(3,,6)"));
    EXPECT_EQ(column(missing, "releasetype").toInt(), 3);
    // The recorder has been listening since before the ratings, so this single entry also shows
    // that neither rating run raised an event.
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::FileDetailsChanged});
    EXPECT_FALSE(playerBusy());
}

TEST_F(BatchCommandsTest, DeleteAlbumOnMissingFilesWritesNothingAndStillTellsTheViews)
{
    Main->ViewKind = 2;
    addStored(QStringLiteral("a.mp3"), false);
    addStored(QStringLiteral("b.mp3"), false);
    EventRecorder events;
    run("actDeleteAlbum");
    // With both files missing there is nothing to write, yet the two album events and the refresh
    // still follow.
    EXPECT_TRUE(Tags.Calls.isEmpty());
    EXPECT_EQ(events.Events, (QList<int>{ZvEvent::AlbumsChanged, ZvEvent::AlbumDetailsRecomputed}));
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshActiveView(true)")), 1);

    // Existing files get the field cleared; nothing selected is told.
    addStored(QStringLiteral("c.mp3"));
    run("actDeleteTitle");
    // Clearing the title is an update with an empty value and kind 10, not a ClearField call,
    // which the fake would have noted. Of the three selected files only the existing one is passed
    // on.
    EXPECT_EQ(Tags.Calls, QStringList{QStringLiteral("UpdateFiles(,,10)")});
    EXPECT_EQ(Tags.Files, QStringList{path(QStringLiteral("c.mp3"))});
    m_tree->clearSelection();
    run("actDeleteComment");
    EXPECT_EQ(texts(), QStringList{QStringLiteral("There are no files in the list.")});
}

TEST_F(BatchCommandsTest, SwitchingPumpsEveryTwentiethFileAndClosesTheWindowAfterAnError)
{
    TGeneralDataModule general;
    QStringList done;
    QList<int> pumpedAfter;
    // Notes how many files were done at each pump, which is how the test later finds out where in
    // the loop the pumps came.
    general.ProcessEvents = [&] { pumpedAfter << int(done.size()); };
    TMainWindowServices services;
    // Refers to the local module above, so the services are emptied again at the end of the test.
    services.GeneralDataModule = [&general] { return &general; };
    ZvGlobal()->SetMainWindowServices(services);
    int failAt = -1;
    // failAt is captured by reference and read when a switcher is made, so changing it below
    // affects the next run without a new factory.
    ToolFactory().TagSwitch.Set([&] { return std::make_unique<FakeSwitcher>(done, failAt); });
    QStringList files;
    for (int i = 0; i < 45; ++i)
        files << QStringLiteral("/music/%1.mp3").arg(i);

    Module->SwitchTagsOfFiles(files, QStringLiteral("Artist"), QStringLiteral("Title"));
    EXPECT_EQ(done.size(), 45);
    EXPECT_EQ(done.first(), QStringLiteral("/music/0.mp3:Artist/Title"));
    // Besides the window's own pumps when it opens: after files 0, 20 and 40.
    EXPECT_EQ(pumpedAfter.mid(pumpedAfter.indexOf(1)), (QList<int>{1, 21, 41}));
    EXPECT_EQ(general.ProgressForm(), nullptr);

    // The list must be emptied, since failAt is compared with its size: starting from 45 it would
    // never be 7.
    done.clear();
    failAt = 7;
    // The error goes on to the caller, but the progress window must be gone by then, as checked
    // below.
    EXPECT_THROW(Module->SwitchTagsOfFiles(files, QStringLiteral("A"), QStringLiteral("B")),
                 std::runtime_error);
    EXPECT_EQ(done.size(), 7);
    EXPECT_EQ(general.ProgressForm(), nullptr);
    ZvGlobal()->SetMainWindowServices({});
}

TEST_F(BatchCommandsTest, FixedSwitchCommandsUseTheirFieldsAndRereadTheDatabaseRows)
{
    Main->ViewKind = 2;
    addStored(QStringLiteral("a.mp3"));
    addStored(QStringLiteral("gone.mp3"), false);
    QStringList done;
    ToolFactory().TagSwitch.Set([&done] { return std::make_unique<FakeSwitcher>(done, -1); });
    run("actSwitchCommentRemix");
    // The missing file is left out and the user is told so; the existing one is switched with the
    // two field names that belong to this command.
    EXPECT_EQ(done, QStringList{path(QStringLiteral("a.mp3")) + QStringLiteral(":Comment/Remix")});
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral(
                  "Some of the selected files could not be found; only the files that exist are used.")});
    EXPECT_EQ(Main->Count(QStringLiteral("RereadSelectedFiles")), 1);
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshContainer(1)")), 1);
}

TEST_F(BatchCommandsTest, TagKindCommandsHandTheirFlagsToTheDeleteTool)
{
    // Like the switcher, it writes to the test's list because the factory makes the tool anew.
    class FakeDelete : public ITagDeleteManager {
    public:
        explicit FakeDelete(QStringList &calls) : m_calls(calls) {}
        void DeleteTagsOfSelection(TCLVContainer &, int viewKind, bool ogg, bool l3, bool v1,
                                   bool v2) override
        {
            // Each bool prints as 0 or 1, in the order ogg, l3, v1, v2 after the view kind.
            // "1:0010" is view kind 1 with v1 alone.
            m_calls << QStringLiteral("%1:%2%3%4%5").arg(viewKind).arg(ogg).arg(l3).arg(v1).arg(v2);
        }

    private:
        QStringList &m_calls;
    };
    QStringList calls;
    ToolFactory().TagDelete.Set([&calls] { return std::make_unique<FakeDelete>(calls); });
    addFile(QStringLiteral("a.mp3"));
    for (const char *name :
         {"actDeleteID31", "actDeleteID32", "actDeleteL3", "actDeleteOgg", "actDeleteAllTags"})
        run(name);
    // Deleting all tags sets l3, v1 and v2 but leaves the ogg flag at 0.
    EXPECT_EQ(calls, (QStringList{"1:0010", "1:0001", "1:0100", "1:1000", "1:0111"}));
}

TEST_F(BatchCommandsTest, WithoutATagWriterEveryTagCommandSaysSoAndChangesNothing)
{
    ToolFactory().Reset(); // the program's own: no writer installed
    Main->ViewKind = 2;
    addStored(QStringLiteral("a.mp3"));
    const qint64 missing = addStored(QStringLiteral("b.mp3"), false);
    EventRecorder events;
    // The values given here are not 0, so a row changed despite the missing writer would differ
    // from the 0 expected below.
    Module->SetPendingRating(4);
    run("actRating");
    Module->PendingQuality = 2;
    run("actSetQuality");
    run("actDeleteTitle");
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Set Rating: not available yet."),
                                    QStringLiteral("Set Quality: not available yet."),
                                    QStringLiteral("Delete Title: not available yet.")}));
    // The missing file is the one to look at: with a writer installed its row would have been set
    // by the command.
    EXPECT_EQ(column(missing, "rating").toInt(), 0);
    EXPECT_EQ(column(missing, "quality").toInt(), 0);
    EXPECT_TRUE(events.Events.isEmpty());
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshActiveView(true)")), 0);
    EXPECT_FALSE(playerBusy());
}

TEST_F(BatchCommandsTest, AFailedWriteNamesTheFilesNotWrittenAndKeepsTheirRows)
{
    Main->ViewKind = 2;
    addStored(QStringLiteral("a.mp3"));
    addStored(QStringLiteral("b.mp3"));
    const qint64 missing = addStored(QStringLiteral("c.mp3"), false);
    const QString heading =
        QStringLiteral("Set Release Type: the tags of these files could not be written; their library rows were "
                       "left as they were:\n\n");
    struct Case {
        const char *Writer;
        QStringList Named;
    };
    TellingTags telling;
    RefusingTags silent;
    // A writer that can tell names its failures; one that cannot has every
    // existing file named. A missing file is never named: its row takes the value.
    const Case cases[] = {{"telling", {path(QStringLiteral("b.mp3"))}},
                          {"silent", {path(QStringLiteral("a.mp3")), path(QStringLiteral("b.mp3"))}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Writer);
        // The text is wrapped because == on two char pointers compares addresses. The reference
        // still leads to the real object, so the override in TellingTags is the one called.
        RefusingTags &writer = QByteArray(c.Writer) == "telling" ? static_cast<RefusingTags &>(telling) : silent;
        writer.Refused = {path(QStringLiteral("b.mp3"))};
        ToolFactory().TagUpdate = [&writer]() -> ITagUpdateManager & { return writer; };
        Messages.clear();
        Module->PendingReleaseType = 7;
        run("actReleaseType");
        // The whole message is compared. The silent writer did write a.mp3, but it can report no
        // more than that something failed, so both existing files are named.
        EXPECT_EQ(texts(), QStringList{heading + c.Named.join(QLatin1Char('\n'))});
        EXPECT_EQ(column(missing, "releasetype").toInt(), 7);
    }
    // The missing c.mp3 went to this writer as well and was not refused; b.mp3 is absent because
    // it was.
    EXPECT_EQ(telling.Written, (QStringList{path(QStringLiteral("a.mp3")), path(QStringLiteral("c.mp3"))}));
}
