// The command pattern: busy flags, a library left free while a window is open (what
// the window writes is its own), errors journalled and said, and the single instance of
// a command's window.

#include "CommandTestSupport.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "platform/LoggerUnit.h"

#include <QTemporaryDir>

using namespace commandtest;

namespace {

class LauncherTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        m_settings = std::make_unique<dbtest::FakeSettings>(m_home->path());
        m_library =
            std::make_unique<TZelvarDataModule>(*m_settings, QString(), dbtest::recordingHost(m_recorder));
        ASSERT_TRUE(m_library->DBEConnection().IsOpen());
        // Main gets a plain pointer while m_library stays the owner, so TearDown has to clear it
        // before the library goes.
        Main->MainDataModule = m_library.get();
        // What the stand-in writes while it runs: one library row.
        Script.DuringExecute = [this] {
            // Sampled before the insert and kept with "or", so one transaction seen in any run
            // stays noted until a test resets the flag.
            HeldWhileOpen = HeldWhileOpen || m_library->DBEConnection().InTransaction();
            ASSERT_TRUE(m_library->DBEConnection().Exec(
                QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES ('Written by the tool')")));
        };
    }
    void TearDown() override
    {
        Main->MainDataModule = nullptr;
        m_library.reset();
        CommandTest::TearDown();
    }

    int writtenRows()
    {
        return m_library->DBEConnection()
            .Scalar(QStringLiteral(
                "SELECT count(*) FROM tblCollections WHERE DisplayName = 'Written by the tool'"))
            .toInt();
    }

    // The library was held by a transaction while a window ran.
    bool HeldWhileOpen = false;
    dbtest::Recorder m_recorder;
    std::unique_ptr<dbtest::FakeSettings> m_settings;
    std::unique_ptr<TZelvarDataModule> m_library;
};

// Accept, Changed and Throw are fed to Script; Executed and RowsKept are what must come of them.
// RowsKept is 1 even in the throwing cases, because the row was written before the tool failed.
struct LaunchCase {
    int ViewKind;
    bool Accept;
    bool Changed;
    bool Throw;
    bool Executed;
    int RowsKept;
};

} // namespace

TEST_F(LauncherTest, BothBusyFlagsEndOffAndWhatTheWindowWroteStays)
{
    // What a window wrote went into the files as well: its rows stay, in either view.
    const LaunchCase cases[] = {
        // view, feed taken, changed, throws -> executed, rows kept
        {2, true, true, false, true, 1}, {2, true, false, false, true, 1},
        {2, true, true, true, true, 1},  {2, false, true, false, false, 0},
        {1, true, true, false, true, 1}, {1, true, false, false, true, 1},
        {1, true, true, true, true, 1},  {1, false, false, false, false, 0},
    };
    ToolFactory().FileRenameWizard.Set(fake<FakeFileRenameWizard, QWidget *>());
    addFile(QStringLiteral("a.mp3"));
    for (const LaunchCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.ViewKind << " accept " << c.Accept << " changed "
                                        << c.Changed << " throw " << c.Throw);
        // Rows of the case before would be counted again, as no run takes them back.
        ASSERT_TRUE(m_library->DBEConnection().Exec(QStringLiteral("DELETE FROM tblCollections")));
        Record = ToolRecord();
        HeldWhileOpen = false;
        Messages.clear();
        Main->BusyValues.clear();
        Main->Calls.clear();
        Main->ViewKind = quint8(c.ViewKind);
        Script.Accept = [&c](const QString &) { return c.Accept; };
        Script.Changed = c.Changed;
        Script.Throw = c.Throw;
        bool playerBusyWhileRunning = false;
        // The fixture's action is kept aside because the wrapper below calls it. It is put back
        // after the run: the wrapper refers to locals of this pass, and the next pass would
        // otherwise wrap the wrapper.
        const auto write = Script.DuringExecute;
        Script.DuringExecute = [&] {
            // Copied out and compared after the run, so a window that was not executed shows up as
            // false.
            playerBusyWhileRunning = playerBusy();
            EXPECT_TRUE(Main->Busy);
            write();
        };
        run("actFRWizard");
        Script.DuringExecute = write;

        // The window is made and handed the file even when it refuses the feed; a refusal just
        // skips Execute.
        EXPECT_EQ(Record.Created, 1);
        EXPECT_EQ(Record.Count(QStringLiteral("Execute")), c.Executed ? 1 : 0);
        EXPECT_EQ(Record.Files, QStringList{path(QStringLiteral("a.mp3"))});
        EXPECT_EQ(playerBusyWhileRunning, c.Executed);
        // Stops here on an empty list, since front() needs an element. The first value noted must
        // be true, in the refused cases too.
        ASSERT_FALSE(Main->BusyValues.empty());
        EXPECT_TRUE(Main->BusyValues.front());
        EXPECT_FALSE(Main->Busy);
        EXPECT_FALSE(playerBusy());
        EXPECT_EQ(writtenRows(), c.RowsKept);
        EXPECT_FALSE(HeldWhileOpen);
        // A tool that throws gets no refresh although its row stays: view 2 with accept, changed
        // and throw all true keeps 1 row and expects 0 refreshes. The audio explorer is refreshed
        // in view 1 alone.
        const bool refreshed = c.Executed && c.Changed && !c.Throw;
        EXPECT_EQ(Main->Count(QStringLiteral("RefreshActiveView(true)")), refreshed ? 1 : 0);
        EXPECT_EQ(Main->Count(QStringLiteral("RefreshAudioExplorer")), refreshed && c.ViewKind == 1 ? 1 : 0);
        EXPECT_EQ(texts(), c.Throw ? QStringList{QStringLiteral("the tool failed")} : QStringList());
    }
}

TEST_F(LauncherTest, TheCDDBWizardHoldsNothingWhileOpenAndRefreshesOnlyAfterOK)
{
    ToolFactory().CDDBWizard.Set(fake<FakeCDDBWizard, QWidget *, int>());
    Main->ViewKind = 2;
    addFile(QStringLiteral("a.mp3"));
    // Both results write their row, so the refresh is the one thing that tells Cancel from OK.
    for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        ASSERT_TRUE(m_library->DBEConnection().Exec(QStringLiteral("DELETE FROM tblCollections")));
        Record = ToolRecord();
        HeldWhileOpen = false;
        Script.Result = result;
        Main->Calls.clear();
        run("actCDDBWizard");
        // Comparing the whole list also fixes the order: the results are shown before the window
        // is executed.
        EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("ShowResults"), QStringLiteral("Execute")}));
        EXPECT_EQ(writtenRows(), 1);
        EXPECT_FALSE(HeldWhileOpen);
        EXPECT_EQ(Main->Count(QStringLiteral("RefreshActiveView(true)")),
                  result == QDialog::Accepted ? 1 : 0);
        EXPECT_FALSE(Main->Busy);
        EXPECT_FALSE(playerBusy());
    }
}

TEST_F(LauncherTest, ASecondRunWhileTheWindowIsOpenIsKeptOut)
{
    ToolFactory().FileRenameWizard.Set(fake<FakeFileRenameWizard, QWidget *>());
    addFile(QStringLiteral("a.mp3"));
    // Replaces the inserting action with a second run from inside the first. If that run were let
    // in, its own Execute would start another, and so on.
    Script.DuringExecute = [this] { run("actFRWizard"); };
    run("actFRWizard");
    EXPECT_EQ(Record.Created, 1);
    EXPECT_EQ(Record.Count(QStringLiteral("Execute")), 1);
    // Over, it runs again.
    Script.DuringExecute = {};
    run("actFRWizard");
    // Record was not reset, so 2 means one window from the first run and one from this.
    EXPECT_EQ(Record.Created, 2);
}

// A step that fails is journalled and said once: a command that ends without a word
// leaves the user believing it worked.
TEST_F(LauncherTest, AFailedStepIsJournalledAsAnErrorAndSaid)
{
    QTemporaryDir journalDir;
    TJournal *journal = Logger::startJournal(journalDir.path(), QStringLiteral("commands"));
    ASSERT_TRUE(journal && journal->isOpen());
    // The name is taken while the journal is running, because the pointer is not used after
    // stopJournal.
    const QString file = journal->fileName();
    ToolFactory().FileRenameWizard.Set(fake<FakeFileRenameWizard, QWidget *>());
    addFile(QStringLiteral("a.mp3"));
    Script.Throw = true;
    run("actFRWizard");
    Logger::stopJournal();
    const QString text = QString::fromUtf8(zvtest::readAll(file));
    // The two texts are looked for separately, so this does not prove that they stand on the same
    // journal line.
    EXPECT_TRUE(text.contains(QStringLiteral("Error  ")) &&
                text.contains(QStringLiteral("actFRWizard: the tool failed")))
        << text.toStdString();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("the tool failed")});
}

// Uses the base fixture and sets no creator, so the command finds no tool to start.
TEST_F(CommandTest, BackupWithoutItsToolSaysSoAndLeavesNothingBusy)
{
    run("actBackup");
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Backup...: not available yet.")});
    EXPECT_FALSE(playerBusy());
    EXPECT_FALSE(Main->Busy);
}

TEST_F(CommandTest, EveryToolWithoutItsCreatorEndsAsAfterCancel)
{
    addFile(QStringLiteral("a.mp3"));
    // Action name and the caption its message starts with: "actSettings" must say "Settings...:
    // not available yet."
    const std::pair<const char *, const char *> commands[] = {
        {"actDTEWizard", "Tag Editor..."},
        {"actNewSTE", "Subtrack Editor..."},
        {"actFRWizard", "File Rename Wizard..."},
        {"actTagRemoveWizard", "Remove Tags Wizard"},
        {"actMPEGAnalyzer", "MPEG Analyzer..."},
        {"SFVManagerAction", "SFV Checker..."},
        {"actBasicReport", "Report Wizard..."},
        {"actCDDBWizard", "CDDB Wizard..."},
        {"actLyrics3TagEditor", "Lyrics3 v2.0 Tag Editor..."},
        {"actCDBWizard", "CD-Write Wizard..."},
        {"actDBStatistics", "Statistics..."},
        {"actAddAudioCD", "Add Audio CD..."},
        {"actSettings", "Settings..."},
    };
    for (const auto &[name, caption] : commands) {
        Messages.clear();
        run(name);
        EXPECT_EQ(texts(), QStringList{QString::fromUtf8(caption) + QStringLiteral(": not available yet.")})
            << name;
        EXPECT_FALSE(Main->Busy) << name;
        EXPECT_FALSE(playerBusy()) << name;
    }
    // Calls is not cleared in the loop, so this one check covers all thirteen commands.
    EXPECT_TRUE(Main->Calls.filter(QStringLiteral("Refresh")).isEmpty());
}
