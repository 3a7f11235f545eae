// Copy, move and delete of the selected files, their library rows, the remapping
// of stored locations, the properties and the application links.

#include "FileCommandsSupport.h"

#include "mainwindow/core/AppLinks.h"
#include "mainwindow/gui/FilePropertiesDialog.h"

#include "foundation/core/RegZelvar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

#include <stdexcept>

using namespace commandtest;

namespace {

class FileCommandsTest : public LibraryCommandTest {};

// A trash that refuses the names ending in refused and takes the others (listtest::RemovingTrash).
FileOps::TResults fakeTrash(const QStringList &files, const QString &refused, QStringList &asked)
{
    // Files are noted before any is refused, and repeated calls append, so asked holds everything
    // ever requested.
    asked << files;
    FileOps::TResults results;
    for (const QString &file : files) {
        // The comparison is on the end of the full path, so "b.mp3" would also refuse "ab.mp3". A
        // test that wants nothing refused passes an ending none of its files has.
        if (!file.endsWith(refused)) {
            results << listtest::RemovingTrash({file});
            continue;
        }
        FileOps::TItemResult r;
        r.Source = file;
        r.Error = QStringLiteral("it could not be moved to the trash");
        results << r;
    }
    return results;
}

} // namespace

// Of three selected files the trash refuses b. Rows a and c must go from database and list, while
// b stays in both and is named in the single message.
TEST_F(FileCommandsTest, DeleteRemovesOnlyTheRowsOfFilesReallyTrashed)
{
    Main->ViewKind = 2;
    const qint64 a = addStored(QStringLiteral("a.mp3"));
    const qint64 b = addStored(QStringLiteral("b.mp3"));
    const qint64 c = addStored(QStringLiteral("c.mp3"));
    QStringList asked;
    // The lambda holds asked by reference, so asked has to live as long as commands may call the
    // trash.
    Module->Desktop.Trash = [&asked](const QStringList &files) {
        return fakeTrash(files, QStringLiteral("b.mp3"), asked);
    };

    // No: nothing is trashed, no row goes.
    Answer = false;
    run("actDeleteFiles");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(listed().size(), 3);

    Answer = true;
    run("actDeleteFiles");
    // The count is 3 again because answering No left the selection as it was.
    EXPECT_EQ(Questions.last(), QStringLiteral("Do you want to move the 3 selected files to the trash?"));
    EXPECT_EQ(asked.size(), 3);
    EXPECT_TRUE(location(a).isEmpty());
    EXPECT_EQ(location(b), m_home->path() + QStringLiteral("|b.mp3"));
    EXPECT_TRUE(location(c).isEmpty());
    EXPECT_EQ(listed(), QStringList{path(QStringLiteral("b.mp3"))});
    // Fatal, because front() on an empty container is undefined.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages.front().Text.contains(path(QStringLiteral("b.mp3"))))
        << Messages.front().Text.toStdString();
    // A partly refused delete must still end the loading state and release the player.
    EXPECT_FALSE(m_list->IsLoading());
    EXPECT_FALSE(playerBusy());
}

// These rows have no library rows behind them, so only disk and list are compared. Answer is not
// set, so the test relies on the fixture's starting answer being yes.
TEST_F(FileCommandsTest, DeleteInTheExplorerRemovesTheTrashedRowsOnly)
{
    addFile(QStringLiteral("a.mp3"));
    addFile(QStringLiteral("b.mp3"));
    QStringList asked;
    Module->Desktop.Trash = [&asked](const QStringList &files) {
        return fakeTrash(files, QStringLiteral("a.mp3"), asked);
    };
    run("actDeleteFiles");
    EXPECT_EQ(listed(), QStringList{path(QStringLiteral("a.mp3"))});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.mp3"))));
    // The fake trash really removes the files it accepts, so the disk shows the same split as the
    // list.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.mp3"))));
}

TEST_F(FileCommandsTest, MoveGivesEachRowItsRealFolderAndName)
{
    Main->ViewKind = 2;
    QTemporaryDir destination;
    // The destination already has a b.mp3, so the moved one must become "b (2).mp3", and the
    // library row has to store that final name rather than the one it had.
    ASSERT_TRUE(zvtest::writeAll(destination.filePath(QStringLiteral("b.mp3")), QByteArray("other")));
    const qint64 a = addStored(QStringLiteral("a.mp3"));
    const qint64 b = addStored(QStringLiteral("b.mp3"));
    // Not selected, so its row, file and list entry must stay untouched.
    const qint64 kept = addStored(QStringLiteral("c.mp3"), true, false);

    // Queued before run, which does not return until the browser has been answered.
    chooseFolder(destination.path());
    run("actMoveFiles");

    EXPECT_EQ(location(a), destination.path() + QStringLiteral("|a.mp3"));
    EXPECT_EQ(location(b), destination.path() + QStringLiteral("|b (2).mp3"));
    EXPECT_EQ(location(kept), m_home->path() + QStringLiteral("|c.mp3"));
    EXPECT_TRUE(QFile::exists(destination.filePath(QStringLiteral("b (2).mp3"))));
    // In this view moved files keep their list rows and positions and show their new paths.
    EXPECT_EQ(listed(), (QStringList{destination.filePath(QStringLiteral("a.mp3")),
                                     destination.filePath(QStringLiteral("b (2).mp3")),
                                     path(QStringLiteral("c.mp3"))}));
    // Two files moved, yet the container is refreshed once for the whole command.
    EXPECT_EQ(Main->Count(QStringLiteral("RefreshContainer(1)")), 1);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FileCommandsTest, MoveInTheExplorerDropsTheMovedRowsAndCancelMovesNothing)
{
    QTemporaryDir destination;
    addFile(QStringLiteral("a.mp3"));
    // Not selected, so it remains the one row left after the real move.
    addFile(QStringLiteral("b.mp3"), ZvAudioType::MPEG, true, false);

    // The browser cancelled: nothing moves.
    QTimer::singleShot(0, [] {
        auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
        ASSERT_NE(browser, nullptr);
        QTest::mouseClick(browser->CancelButton, Qt::LeftButton);
    });
    run("actMoveFiles");
    EXPECT_EQ(listed().size(), 2);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.mp3"))));

    // Nothing is selected again here: a.mp3 must still be selected after the cancelled run for
    // this one to move it.
    chooseFolder(destination.path());
    run("actMoveFiles");
    EXPECT_EQ(listed(), QStringList{path(QStringLiteral("b.mp3"))});
    EXPECT_TRUE(QFile::exists(destination.filePath(QStringLiteral("a.mp3"))));
}

TEST_F(FileCommandsTest, CopyFilesFromTheMenuRenamesAClashAndLeavesTheList)
{
    QTemporaryDir destination;
    ASSERT_TRUE(zvtest::writeAll(destination.filePath(QStringLiteral("name.mp3")), QByteArray("old")));
    addFile(QStringLiteral("name.mp3"));
    addFile(QStringLiteral("other.mp3"));
    // Taken before the command, to prove that copying changes neither the rows nor their order.
    const QStringList before = listed();

    QMenu edit(QStringLiteral("Edit"));
    // The menu shares the command's own QAction, so triggering the menu entry takes the same path
    // as the command.
    edit.addAction(action("actCopyFiles"));
    chooseFolder(destination.path());
    // trigger() returns only when the command is done; the queued choice is served inside the
    // browser's modal loop.
    edit.actions().first()->trigger();

    EXPECT_TRUE(QFile::exists(destination.filePath(QStringLiteral("name (2).mp3"))));
    EXPECT_TRUE(QFile::exists(destination.filePath(QStringLiteral("other.mp3"))));
    // The file already at the destination keeps its content; the clash is solved by renaming the
    // incoming copy.
    EXPECT_EQ(zvtest::readAll(destination.filePath(QStringLiteral("name.mp3"))), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("name.mp3"))));
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(Messages.empty());
}

// ---- stored locations

class FakeRemapTool : public FakeTool<IRemapPathTool> {
public:
    FakeRemapTool(ToolScript &script, ToolRecord &record, QString path)
        : FakeTool(script, record), m_path(std::move(path))
    {
    }
    // Logged as text, so a call with mode 0 appears as "SetMode(0)" in the record.
    void SetMode(quint8 mode) override { note(QStringLiteral("SetMode(%1)").arg(mode)); }
    // The answer is fixed at construction, whatever mode was set.
    QString NewPath() const override { return m_path; }

private:
    QString m_path;
};

TEST_F(FileCommandsTest, RemapPathStoresTheTypedFolderAndTellsTheViews)
{
    Main->ViewKind = 2;
    const qint64 a = addStored(QStringLiteral("a.mp3"), false);
    const qint64 b = addStored(QStringLiteral("b.mp3"), false, false);
    // The quotes would break an SQL statement built by joining strings, and the final slash shows
    // a difference: the stored path loses it, while the event text keeps it.
    const QString folder = QStringLiteral("/music/it's 'here'/");
    // The factory builds a new tool for each run, so the second run below gets its own.
    ToolFactory().RemapPath.Set(
        [this, folder](QWidget *) { return std::make_unique<FakeRemapTool>(Script, Record, folder); });
    EventRecorder events;

    run("actRemapPath");
    // The mode has to be set before the dialog is executed.
    EXPECT_EQ(Record.Calls, (QStringList{QStringLiteral("SetMode(0)"), QStringLiteral("Execute")}));
    EXPECT_EQ(location(a), QStringLiteral("/music/it's 'here'|a.mp3"));
    // b is not selected, so its stored folder stays.
    EXPECT_EQ(location(b), m_home->path() + QStringLiteral("|b.mp3"));
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::RemapPath});
    EXPECT_EQ(events.Texts, QStringList{folder});

    // Cancel: no row, no event.
    Script.Result = QDialog::Rejected;
    run("actRemapPath");
    // Still the one event from the first run; Events is not cleared in between.
    EXPECT_EQ(events.Events.size(), 1);
}

// A listener that fails while the views are told: the command ends with the error
// shown, and the program is not left busy.
TEST_F(FileCommandsTest, RemapPathThatThrowsLeavesTheProgramNotBusy)
{
    Main->ViewKind = 2;
    addStored(QStringLiteral("a.mp3"));
    ToolFactory().RemapPath.Set([this](QWidget *) {
        return std::make_unique<FakeRemapTool>(Script, Record, QStringLiteral("/music/new"));
    });
    class Failing : public IEventListener {
    public:
        Failing() { EventManager().AddListener(this); }
        // Unregistering here keeps the throwing listener from being called in later tests.
        ~Failing() override { EventManager().RemoveListener(GetListenerName()); }
        QString GetListenerName() const override { return QStringLiteral("failing remap listener"); }
        void HandleEvent(quint8 event, QObject *) override
        {
            if (event == ZvEvent::RemapPath) {
                // Stored before the throw, which ends the function.
                BusyWhileTold = ZvGlobal()->IsBusy();
                throw std::runtime_error("listener failed");
            }
        }
        bool BusyWhileTold = false;
    } failing;

    run("actRemapPath");
    // Shows that the busy state was really on during the broadcast; without this, the next check
    // would also pass if the command never set it.
    EXPECT_TRUE(failing.BusyWhileTold);
    EXPECT_FALSE(playerBusy());
    ASSERT_EQ(Messages.size(), 1u);
    // The text of the exception reaches the user unchanged, in one message.
    EXPECT_EQ(Messages.front().Text, QStringLiteral("listener failed"));
}

// Rows that could not be changed are said, and the views are not told of a change.
TEST_F(FileCommandsTest, RemapThatTheLibraryRefusesIsShownAndNotAnnounced)
{
    Main->ViewKind = 2;
    const qint64 a = addStored(QStringLiteral("a.mp3"));
    // The trigger aborts every update of tblDetail with the text "refused". Being temporary, it
    // belongs to this connection and disappears when the connection closes.
    ASSERT_TRUE(Library->DBEConnection().Exec(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tblDetail BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    EventRecorder events;
    for (const char *command : {"actRemapPath", "actRemapFilename"}) {
        SCOPED_TRACE(command);
        // Each pass expects exactly one message, so the one from the previous command must go
        // first.
        Messages.clear();
        const QString target = QStringLiteral("/music/new/a.mp3");
        ToolFactory().RemapPath.Set(
            [this, target](QWidget *) { return std::make_unique<FakeRemapTool>(Script, Record, target); });
        run(command);
        EXPECT_EQ(location(a), m_home->path() + QStringLiteral("|a.mp3"));
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_TRUE(Messages.front().Text.contains(QStringLiteral("could not be stored")))
            << Messages.front().Text.toStdString();
        // The database's own reason has to be part of the message, not just the general statement.
        EXPECT_TRUE(Messages.front().Text.contains(QStringLiteral("refused")))
            << Messages.front().Text.toStdString();
        EXPECT_FALSE(playerBusy());
    }
    // Checked after the loop, so it covers both commands.
    EXPECT_TRUE(events.Events.isEmpty());
}

TEST_F(FileCommandsTest, DeleteAsksAboutOneFileByItsName)
{
    Main->ViewKind = 2;
    addStored(QStringLiteral("only.mp3"));
    // Answering No keeps the file; only the wording of the question is under test. One file is
    // named without its folder, where several are given as a count.
    Answer = false;
    run("actDeleteFiles");
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Do you want to move only.mp3 to the trash?")});
}

TEST_F(FileCommandsTest, RemapFilenameWithoutSelectionChangesNoRowAndStillTells)
{
    Main->ViewKind = 2;
    // Neither present on disk nor selected, so the first run has no row to change.
    const qint64 a = addStored(QStringLiteral("a.mp3"), false, false);
    const QString target = QStringLiteral("/music/new place/it's.mp3");
    ToolFactory().RemapPath.Set(
        [this, target](QWidget *) { return std::make_unique<FakeRemapTool>(Script, Record, target); });
    EventRecorder events;

    run("actRemapFilename");
    EXPECT_EQ(location(a), m_home->path() + QStringLiteral("|a.mp3"));
    // The event goes out even though no row changed, unlike a database refusal, which is not
    // announced.
    EXPECT_EQ(events.Events, QList<int>{ZvEvent::RemapFileName});
    EXPECT_EQ(events.Texts, QStringList{target});

    m_tree->selectAll();
    run("actRemapFilename");
    // With the row selected, the target is split at its last slash: "/music/new place" becomes the
    // path and "it's.mp3" the filename.
    EXPECT_EQ(location(a), QStringLiteral("/music/new place|it's.mp3"));
    EXPECT_EQ(events.Events.size(), 2);
}

// ---- properties and left-over files

TEST_F(FileCommandsTest, PropertiesShowTheFirstSelectedFileAndDisableWithoutSelection)
{
    QStringList shown;
    // Replaces the real window, so the run only notes which file would be shown.
    Module->Desktop.ShowProperties = [&shown](QWidget *, const QString &name) { shown << name; };
    addFile(QStringLiteral("a.mp3"), ZvAudioType::MPEG, true, false);
    // Without a selection the command shows nothing and disables its own action.
    run("actProperties");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(action("actProperties")->isEnabled());

    // Enabled again by hand, because triggering a disabled QAction does nothing.
    action("actProperties")->setEnabled(true);
    m_tree->selectAll();
    run("actProperties");
    EXPECT_EQ(shown, QStringList{path(QStringLiteral("a.mp3"))});

    // The dialog itself is built directly here, as the hook above kept the command from opening
    // it.
    TFilePropertiesDialog dialog(nullptr, path(QStringLiteral("a.mp3")));
    EXPECT_EQ(dialog.NameLabel->text(), QStringLiteral("a.mp3"));
    EXPECT_EQ(dialog.FolderLabel->text(), m_home->path());
    EXPECT_TRUE(dialog.SizeLabel->text().contains(QStringLiteral("5")))
        << dialog.SizeLabel->text().toStdString();
    EXPECT_EQ(dialog.PermissionsLabel->text().size(), 9);
}

TEST_F(FileCommandsTest, DeleteTempTagFilesRemovesOnlyTheTagEditorsLeftovers)
{
    // The folder comes from the global settings, and the final check lists everything in it, so it
    // must hold no other files beforehand.
    const QDir cache(ZvGlobal()->Settings().GetCachePath());
    ASSERT_TRUE(zvtest::writeAll(cache.filePath(QStringLiteral("~1234.ID3")), QByteArray("x")));
    ASSERT_TRUE(zvtest::writeAll(cache.filePath(QStringLiteral("~5678.ID3v2")), QByteArray("x")));
    // Has the extension but no leading tilde, so it must survive; both parts of the name count.
    ASSERT_TRUE(zvtest::writeAll(cache.filePath(QStringLiteral("keep.ID3")), QByteArray("x")));
    Module->DeleteTempTagFiles();
    EXPECT_EQ(cache.entryList(QDir::Files), QStringList{QStringLiteral("keep.ID3")});
    // Shell notifications must be on once the clean-up has finished.
    EXPECT_TRUE(Main->ShellNotifications);
}

// ---- application links

struct Launch {
    QString Program;
    QStringList Arguments;
    // Lets a whole launch, program and arguments in order, be compared in one expectation.
    bool operator==(const Launch &o) const { return Program == o.Program && Arguments == o.Arguments; }
};

class AppLinkTest : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        // Records each launch instead of starting anything. Starts is read at call time, so a test
        // can change it after SetUp.
        Module->Desktop.StartProgram = [this](const QString &program, const QStringList &arguments) {
            Launches.push_back({program, arguments});
            return Starts;
        };
    }
    void click(const QString &hint)
    {
        // The link travels in the status tip as "program|parameters". The action lives on the
        // stack, so it is gone once AppLinkClick returns.
        QAction item;
        item.setStatusTip(hint);
        Module->AppLinkClick(&item);
    }
    std::vector<Launch> Launches;
    bool Starts = true;
};

TEST_F(AppLinkTest, PlaceholdersGiveOneArgumentPerFile)
{
    // Spaces and quotes in the names would split or corrupt arguments if the files were pasted
    // into the text before it is cut into arguments.
    const QString names[] = {QStringLiteral("one two.mp3"), QStringLiteral("it's \"quoted\".mp3"),
                             QStringLiteral("three.mp3")};
    for (const QString &name : names)
        addFile(name);
    const QString p0 = path(names[0]), p1 = path(names[1]), p2 = path(names[2]);

    // %wafiles% starts the program once per file: three files give three launches, each with
    // "--enqueue" and one path.
    click(QStringLiteral("/usr/bin/player|--enqueue %wafiles%"));
    // Fatal, because the lines below index into Launches.
    ASSERT_EQ(Launches.size(), 3u);
    EXPECT_EQ(Launches[0], (Launch{QStringLiteral("/usr/bin/player"), {QStringLiteral("--enqueue"), p0}}));
    EXPECT_EQ(Launches[1].Arguments, (QStringList{QStringLiteral("--enqueue"), p1}));
    EXPECT_EQ(Launches[2].Arguments, (QStringList{QStringLiteral("--enqueue"), p2}));

    Launches.clear();
    // %files% starts it once with all files. The quoted placeholder still becomes three separate
    // arguments, which makes five with -a and -b.
    click(QStringLiteral("/usr/bin/player|-a \"%files%\" -b"));
    ASSERT_EQ(Launches.size(), 1u);
    EXPECT_EQ(Launches[0].Arguments, (QStringList{QStringLiteral("-a"), p0, p1, p2, QStringLiteral("-b")}));

    // Any case for the name and folder, exact case for the file lists.
    Launches.clear();
    click(QStringLiteral("/usr/bin/tool|%FileName% %DIRECTORY%/x %Files%"));
    ASSERT_EQ(Launches.size(), 1u);
    // The name and folder come from the first file only. %DIRECTORY%/x shows that text joined to a
    // placeholder stays in the same argument, and %Files% is passed on literally.
    EXPECT_EQ(Launches[0].Arguments,
              (QStringList{names[0], m_home->path() + QStringLiteral("/x"), QStringLiteral("%Files%")}));
}

TEST_F(AppLinkTest, AProgramThatCannotStartIsReported)
{
    addFile(QStringLiteral("a.mp3"));
    addFile(QStringLiteral("b.mp3"));
    Starts = false;
    click(QStringLiteral("/nonexistent/program|%wafiles%"));
    // %wafiles% with two files would mean two launches, but the first failure ends the series, so
    // there is one attempt and one message.
    EXPECT_EQ(Launches.size(), 1u);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("The program /nonexistent/program could not be started.")});

    // The real start: a program that is not there fails.
    Module->Desktop.StartProgram = {};
    Messages.clear();
    click(QStringLiteral("/nonexistent/program|%wafiles%"));
    // Launches no longer grows, since the recording hook is gone; the single message again shows
    // that the second file was not tried.
    EXPECT_EQ(Messages.size(), 1u);
}

class PageRecordingSettingsDialog : public ISettingsDialog {
public:
    // The list is borrowed from the test, so the recorded pages outlast the dialog that the
    // factory hands out.
    explicit PageRecordingSettingsDialog(QList<int> &pages) : m_pages(pages) {}
    int ExecuteAtPage(int page) override
    {
        m_pages << page;
        // Rejected, as if the user had closed the settings without accepting them.
        return QDialog::Rejected;
    }

private:
    QList<int> &m_pages;
};

TEST_F(AppLinkTest, LaunchDefaultAppWithoutLinksOpensTheSettingsAtTheLinksPage)
{
    QList<int> pages;
    ToolFactory().Settings.Set([&pages](QWidget *) { return std::make_unique<PageRecordingSettingsDialog>(pages); });
    addFile(QStringLiteral("a.mp3"));
    run("actLaunchDefaultApp");
    // The command goes straight to page 4, and launches nothing after the rejected dialog.
    EXPECT_EQ(pages, QList<int>{4});
    EXPECT_TRUE(Launches.empty());
}

TEST(AppLinksTest, HintsSplitAtTheFirstBar)
{
    QString program;
    QString parameters;
    // Only the first bar separates: "/bin/x|a|b" gives the program "/bin/x" and the parameters
    // "a|b".
    AppLinks::SplitHint(QStringLiteral("/bin/x|a|b"), program, parameters);
    EXPECT_EQ(program, QStringLiteral("/bin/x"));
    EXPECT_EQ(parameters, QStringLiteral("a|b"));
    // Without a bar the whole hint is the program. parameters still holds "a|b" from the call
    // above, so SplitHint has to clear it.
    AppLinks::SplitHint(QStringLiteral("/bin/y"), program, parameters);
    EXPECT_EQ(program, QStringLiteral("/bin/y"));
    EXPECT_TRUE(parameters.isEmpty());
    // The first of the three parts, "X", does not go into the hint; the other two are joined with
    // a bar.
    EXPECT_EQ(AppLinks::MakeHint({QStringLiteral("X"), QStringLiteral("/bin/x"), QStringLiteral("%files%")}),
              QStringLiteral("/bin/x|%files%"));
    // A name holding a placeholder's text is not replaced again.
    EXPECT_EQ(AppLinks::FirstFileLaunch(QStringLiteral("%filename%:%directory%"),
                                        QStringLiteral("/a/%directory%.mp3")),
              QStringList{QStringLiteral("%directory%.mp3:/a")});
}

// The library refuses to take one moved file's row along: the others follow, the list shows
// every file where it is, and the file whose row stayed is named once, with why.
TEST_F(FileCommandsTest, AMoveWhoseRowTheLibraryRefusesNamesItAndTheOthersFollow)
{
    Main->ViewKind = 2;
    QTemporaryDir destination;
    const qint64 a = addStored(QStringLiteral("a.mp3"));
    const qint64 b = addStored(QStringLiteral("b.mp3"));
    const qint64 c = addStored(QStringLiteral("c.mp3"));
    // Only updates of the row named b.mp3 are aborted, so the rows of a and c can be changed
    // within the same command.
    ASSERT_TRUE(Library->DBEConnection().Exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tblDetail WHEN OLD.filename = 'b.mp3' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    chooseFolder(destination.path());
    run("actMoveFiles");

    EXPECT_EQ(location(a), destination.path() + QStringLiteral("|a.mp3"));
    // The file has moved but its row could not follow, so the database still names the old folder
    // while the list below shows the new one.
    EXPECT_EQ(location(b), m_home->path() + QStringLiteral("|b.mp3"));
    EXPECT_EQ(location(c), destination.path() + QStringLiteral("|c.mp3"));
    EXPECT_EQ(listed(), (QStringList{destination.filePath(QStringLiteral("a.mp3")),
                                     destination.filePath(QStringLiteral("b.mp3")),
                                     destination.filePath(QStringLiteral("c.mp3"))}));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages.front().Kind, TMessageKind::Error);
    // The message ends with a blank line and then "path: reason", using the file's new path. As
    // this is the very end of the text, no other file is listed after it.
    EXPECT_TRUE(Messages.front().Text.endsWith(QStringLiteral("\n\n") + destination.filePath(QStringLiteral("b.mp3")) +
                                               QStringLiteral(": refused")))
        << Messages.front().Text.toStdString();
    EXPECT_FALSE(m_list->IsLoading());
}

TEST_F(FileCommandsTest, FilesMovedOrTrashedInTheExplorerTakeTheirLibraryRowsAlong)
{
    QTemporaryDir destination;
    // Every list row is given this row's id below, so a command that looked up library rows by
    // list id would change or delete the decoy. They have to be found by the file's location
    // instead.
    const qint64 decoy = addStored(QStringLiteral("decoy.mp3"), true, false);
    const qint64 moved = addStored(QStringLiteral("moved.mp3"));
    const qint64 trashed = addStored(QStringLiteral("trashed.mp3"), true, false);
    // The explorer's row ids are row numbers: one of them names the decoy's row.
    for (int r = 0; r < model()->rowCount(); ++r)
        m_list->ItemData(model()->index(r, 0))->Id = qint32(decoy);
    // Set only now, after addStored has filled the list and the ids have been overwritten.
    Main->ViewKind = 1;

    chooseFolder(destination.path());
    run("actMoveFiles");
    // Its list id names the decoy, yet the right row gets the new folder and the decoy keeps its
    // own.
    EXPECT_EQ(location(moved), destination.path() + QStringLiteral("|moved.mp3"));
    EXPECT_EQ(location(decoy), m_home->path() + QStringLiteral("|decoy.mp3"));

    m_tree->clearSelection();
    // The moved file has left the list, so the last row is now trashed.mp3, the file added last.
    const QModelIndex last = model()->index(model()->rowCount() - 1, 0);
    m_tree->selectionModel()->select(last, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList asked;
    // No file here ends in "-", so the fake trash accepts everything.
    Module->Desktop.Trash = [&asked](const QStringList &files) { return fakeTrash(files, QString("-"), asked); };
    Answer = true;
    run("actDeleteFiles");
    EXPECT_EQ(asked, QStringList{path(QStringLiteral("trashed.mp3"))});
    EXPECT_TRUE(location(trashed).isEmpty());
    EXPECT_EQ(location(decoy), m_home->path() + QStringLiteral("|decoy.mp3"));
    // Three rows were stored and one was deleted, which leaves moved and decoy.
    EXPECT_EQ(rowCount(), 2);
    EXPECT_TRUE(Messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
}
