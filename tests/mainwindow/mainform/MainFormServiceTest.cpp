// What the rest of the program asks of the window through IMainForm, the
// playlist object's client side and the object on the session bus.
#include "MainFormTestSupport.h"

#include "mainwindow/gui/ToolCancel.h"

#include "database/gui/DatabaseGuiContext.h"
#include "platform/LoggerUnit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QTemporaryDir>

namespace mainformtest {
namespace {

// The entry id expected when the current row is among the files that were not handed to the
// player.
const QString kNoEntry = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

class MainFormServiceTest : public MainFormTest {
protected:
    // The explorer shown with its list: rows a to e, those named missing absent.
    TCLVContainer &explorerList(const QStringList &missing = {})
    {
        // The view's action is triggered before the rows are added, so the explorer's list is
        // already the active one when a test starts.
        create();
        Window->actCreateMP3ExplorerView->trigger();
        for (const char *name : {"a", "b", "c", "d", "e"})
            addRow(ExplorerView->List, QLatin1String(name), !missing.contains(QLatin1String(name)));
        return *ExplorerView->List;
    }
    void makeCurrent(int row)
    {
        // NoUpdate moves the current row and leaves the selection alone, so a test can have a
        // current row with nothing selected.
        ExplorerView->Tree->selectionModel()->setCurrentIndex(ExplorerView->List->Model()->index(row, 0),
                                                            QItemSelectionModel::NoUpdate);
    }
    // The filter matches part of the text, so calls count whatever their arguments are. Clearing
    // Player.Calls starts this count again.
    QStringList adds() const { return Player.Calls.filter(QStringLiteral("AddItemToInternalPlaylist")); }
};

// One walk over a selection. The field calls is how often the callback should run, and message is
// a tag that the test turns into the full text: "65", "66" or "none".
struct WalkCase {
    const char *name;
    std::vector<int> selected;
    bool includeMissing;
    bool accept;
    int calls;
    const char *message; // none when null
    bool result;
};

// A missing file reaches the callback only when includeMissing is set. With rows a, b and c
// selected and b missing, the callback runs twice. If it accepts, the result is true and text 65
// reports the gap; if it refuses both, the result is false and text 66 is shown.
TEST_F(MainFormServiceTest, ForEachSelectedFileCountsTakenAndMissingFiles)
{
    TCLVContainer &list = explorerList({QStringLiteral("b")});
    // Shown when every file was refused and none was missing. The comparison is exact, down to the
    // carriage return.
    const QString noMpeg = QStringLiteral("The selection does not containt any\rMPEG files.");
    const QString someMissing = ZvGlobal()->GetMiscText(65);
    const QString allMissing = ZvGlobal()->GetMiscText(66);
    const WalkCase cases[] = {
        {"one missing, others accepted", {0, 1, 2}, false, true, 2, "65", true},
        {"missing included", {0, 1, 2}, true, true, 3, nullptr, true},
        {"all refused, none missing", {0, 2}, false, false, 2, "none", false},
        {"all refused, one missing", {0, 1, 2}, false, false, 2, "66", false},
    };
    for (const WalkCase &c : cases) {
        QItemSelectionModel *selection = list.GetTree()->selectionModel();
        // The cases share one list and one message log, so both are emptied before each walk.
        selection->clearSelection();
        for (int row : c.selected)
            selection->select(list.Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Messages.clear();
        QStringList seen;
        // The callback's return value says whether the file was taken, and that decides the
        // result. Its second argument plays no part here.
        const bool result = Window->ForEachSelectedFile(c.includeMissing, [&](const QString &file, qint32) {
            seen << QFileInfo(file).fileName();
            return c.accept;
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(seen.size(), c.calls) << c.name;
        const QString expected = !c.message                         ? QString()
                                 : QLatin1String(c.message) == "65" ? someMissing
                                 : QLatin1String(c.message) == "66" ? allMissing
                                                                    : noMpeg;
        // Compares the whole list, so a second message or an unexpected one fails the case too.
        EXPECT_EQ(Messages, expected.isEmpty() ? QStringList() : QStringList({expected})) << c.name;
    }
}

// Rows b and d are missing, so a, c and e are handed over and get entries 1, 2 and 3. The current
// row d has no entry, hence the empty id at the end. On the second run the numbering goes on with
// 4, 5 and 6, so the current row c is entry 5.
TEST_F(MainFormServiceTest, PlayingTheViewHandsTheAvailableFilesToThePlayer)
{
    explorerList({QStringLiteral("b"), QStringLiteral("d")});
    Link->Connected = true;
    makeCurrent(3);
    Window->PlayFromCurrentView(false);

    EXPECT_EQ(adds().size(), 3);
    EXPECT_EQ(adds().first(), QStringLiteral("AddItemToInternalPlaylist(/music/a.mp3)"));
    // Leaves the adds out and keeps the order of the calls around them. The list is rebuilt with
    // updates off, and the entry is played only after the playlist has been set up again.
    const QStringList order = Player.Calls.filter(QRegularExpression("SetActive|Updates|ReInit|SetCurrent"));
    EXPECT_EQ(order, QStringList({"SetActivePlaylistByNameEx(Zelvar 2)", "DisableUpdates", "EnableUpdates",
                                  "ReInitActivePlaylist", "SetCurrentEntryAndPlay(" + kNoEntry + ")"}));
    // The wait goes through the Sleeper hook, so it is noted here and the test does not really
    // pause.
    EXPECT_EQ(Sleeps, QList<int>({1000}));
    // The playlist's picture lies in the pictures folder.
    const QDir pictures(settings().GetPLSPicsPath());
    EXPECT_EQ(pictures.entryList({QStringLiteral("*.bmp")}).size(), 1);

    // Clearing the calls does not reset the player's entry counter.
    Player.Calls.clear();
    makeCurrent(2);
    Window->PlayFromCurrentView(false);
    EXPECT_EQ(Player.Calls.last(), QStringLiteral("SetCurrentEntryAndPlay({entry-5})"));
}

// Play after Pause goes on with the paused track; from any other state it plays the view.
TEST_F(MainFormServiceTest, PlayAfterPauseGoesOnWithThePausedTrack)
{
    explorerList();
    Link->Connected = true;
    makeCurrent(1);
    Player.Mode = QStringLiteral("Paused: ");
    Window->actOrsenPlay->trigger();
    EXPECT_TRUE(adds().isEmpty());
    EXPECT_EQ(Player.Calls.filter(QRegularExpression(QStringLiteral("^(Pause|SetCurrentEntryAndPlay)"))),
              QStringList{QStringLiteral("Pause")});

    // The same action from the stopped state must hand over all five rows and send no Pause.
    Player.Calls.clear();
    Player.Mode = QStringLiteral("Stopped: ");
    Window->actOrsenPlay->trigger();
    EXPECT_EQ(adds().size(), 5);
    EXPECT_FALSE(Player.Calls.contains(QStringLiteral("Pause")));
}

TEST_F(MainFormServiceTest, APlayerErrorStillTurnsTheUpdatesBackOn)
{
    explorerList();
    Link->Connected = true;
    Player.FailAt = 2;
    makeCurrent(0);
    EXPECT_THROW(Window->PlayFromCurrentView(false), EPlayerLinkError);
    EXPECT_EQ(adds().size(), 2);
    EXPECT_EQ(Player.Calls.last(), QStringLiteral("EnableUpdates"));
    EXPECT_TRUE(Sleeps.isEmpty());
}

// In this transfer mode one entry is handed over, so there is no pair of update calls around it.
// The missing mark of row d does not hold it back, unlike in a transfer of the whole view.
TEST_F(MainFormServiceTest, SingleTransferHandsOnlyTheCurrentRowEvenWhenItIsMissing)
{
    settings().SetPLTransferMode(1);
    explorerList({QStringLiteral("d")});
    Link->Connected = true;
    makeCurrent(3);
    Window->PlayFromCurrentView(false);
    EXPECT_EQ(adds(), QStringList({"AddItemToInternalPlaylist(/music/d.mp3)"}));
    EXPECT_EQ(Player.Calls.last(), QStringLiteral("SetCurrentEntryAndPlay({entry-1})"));
    EXPECT_FALSE(Player.Calls.contains(QStringLiteral("DisableUpdates")));
}

// No row is current or selected at the start. The first row becomes both the selection and the
// entry played, which is entry 1 because a is added first.
TEST_F(MainFormServiceTest, PlayingFocusesTheFirstRowWhenNoneIsSelected)
{
    explorerList();
    Link->Connected = true;
    Window->PlayFromCurrentView(true);
    EXPECT_EQ(Player.Calls.last(), QStringLiteral("SetCurrentEntryAndPlay({entry-1})"));
    EXPECT_EQ(ExplorerView->List->GetSelectedCount(), 1);
}

// The check comes before anything is sent: the user gets one message and the player's call list
// stays empty.
TEST_F(MainFormServiceTest, AListWithoutAvailableFilesIsNotPlayed)
{
    explorerList({"a", "b", "c", "d", "e"});
    Link->Connected = true;
    Window->PlayFromCurrentView(true);
    EXPECT_EQ(Messages, QStringList({"The list holds no file that can be played."}));
    EXPECT_TRUE(Player.Calls.isEmpty());
}

// Before a view is chosen the kind is 0, so there is no active list to select from. The explorer
// is kind 1 and the database view kind 2.
TEST_F(MainFormServiceTest, ViewKindDecidesTheActiveListAndTheDatabaseIds)
{
    create();
    EXPECT_EQ(Window->GetViewKind(), 0);
    // The argument is not a view kind: 1 gives the database list, although kind 1 is the explorer.
    EXPECT_EQ(Window->GetContainer(7), ExplorerView->List);
    EXPECT_EQ(Window->GetContainer(1), DatabaseView->List);
    EXPECT_FALSE(Window->EnsureSelection(false, true, true, true));
    // The old entry shows that the list is emptied even when the call returns false.
    QStringList names{QStringLiteral("stale")};
    EXPECT_FALSE(Window->GetSelectedFileNames(names, false, false));
    EXPECT_TRUE(names.isEmpty());

    Window->actCreateMP3ExplorerView->trigger();
    EXPECT_EQ(Window->GetViewKindAsInteger(), 1);
    EXPECT_EQ(Window->GetActiveContainer(), ExplorerView->List);
    EXPECT_EQ(Window->GetSelectedLibraryId(), -1);

    Window->actCreateDBExplorerView->trigger();
    EXPECT_EQ(Window->GetViewKind(), 2);
    EXPECT_EQ(Window->GetActiveContainer(), DatabaseView->List);
    EXPECT_EQ(Window->GetSelectedLibraryId(), 4);
    EXPECT_EQ(Window->GetSelectedVolumeId(), 9);
    EXPECT_EQ(Window->GetDatabaseSubViewKind(), 7);
}

// With one row selected, the requery is followed by a forced reload of the selection and one
// content event. With two rows only the requery is made.
TEST_F(MainFormServiceTest, RefreshingTheDatabaseListRequeriesAndReloadsOneSelectedRow)
{
    create();
    Window->actCreateDBExplorerView->trigger();
    addRow(DatabaseView->List, QStringLiteral("a"));
    addRow(DatabaseView->List, QStringLiteral("b"));
    select(DatabaseView->List, {1});
    viewtest::EventRecorder events;
    // Drops the calls that showing and filling the view has left, so only those of the refresh are
    // compared.
    DatabaseView->Calls.clear();
    Window->RefreshContainer(DatabaseView->List);
    EXPECT_EQ(DatabaseView->Calls, QStringList({"RequerySelectedItems", "UpdateSelection(true,true)"}));
    EXPECT_EQ(events.Count(ZvEvent::DatabaseContentChanged), 1);

    select(DatabaseView->List, {0, 1});
    DatabaseView->Calls.clear();
    Window->RefreshActiveView(false);
    EXPECT_EQ(DatabaseView->Calls, QStringList({"RequerySelectedItems"}));
    // The recorder keeps counting from the first part, so 1 means that the second refresh sent no
    // further event.
    EXPECT_EQ(events.Count(ZvEvent::DatabaseContentChanged), 1);
}

// Both views have pending changes from the start, but the question is answered for the shown view,
// so it is false until the explorer comes up. Applying then clears both, including those of the
// hidden database view.
TEST_F(MainFormServiceTest, PendingAlbumUpdatesAreTheShownViewsAndGoFromBoth)
{
    create();
    ExplorerView->AlbumUpdates = true;
    DatabaseView->QuickTagFiles = true;
    EXPECT_FALSE(Window->HasPendingAlbumUpdates());
    Window->actCreateMP3ExplorerView->trigger();
    EXPECT_TRUE(Window->HasPendingAlbumUpdates());
    Window->ApplyPendingAlbumUpdates();
    EXPECT_FALSE(ExplorerView->AlbumUpdates);
    EXPECT_FALSE(DatabaseView->QuickTagFiles);
}

// Kind 0 browses by artist, 1 by genre and 2 by album. Kind 3 reaches no browse call. The view
// comes up by itself, without its action being triggered.
TEST_F(MainFormServiceTest, BrowsingByKindShowsTheDatabaseView)
{
    create();
    Window->BrowseDatabase(0, QStringLiteral("Nina"));
    Window->BrowseDatabase(1, QStringLiteral("Jazz"));
    Window->BrowseDatabase(2, QStringLiteral("Blue"));
    Window->BrowseDatabase(3, QStringLiteral("none"));
    EXPECT_EQ(Window->GetViewKind(), 2);
    EXPECT_EQ(DatabaseView->Calls.filter(QStringLiteral("BrowseBy")),
              QStringList({"BrowseByArtist(Nina)", "BrowseByGenre(Jazz)", "BrowseByAlbum(Blue)"}));
}

// Without a connected player the names come from the playlist object. Once it is connected, the
// player's answer counts even when it is empty, with no return to the object's two names. Either
// way the old contents of the list are replaced.
TEST_F(MainFormServiceTest, PlaylistNamesComeFromThePlayerElseFromTheObject)
{
    Store.Playlists.push_back({QStringLiteral("Road"), 0, {}, {}, {}});
    Store.Playlists.push_back({QStringLiteral("Night"), 0, {}, {}, {}});
    create();
    QStringList names{QStringLiteral("old")};
    Window->GetPlaylistNames(names);
    EXPECT_EQ(names, QStringList({"Road", "Night"}));

    Link->Connected = true;
    Window->GetPlaylistNames(names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(Player.Calls.contains(QStringLiteral("PlaylistCount")));
}

// A tool window that can be stopped.
class StoppableTool : public QWidget, public IToolCancel {
public:
    void CancelTool() override { ++Cancels; }
    int Cancels = 0;
};

TEST_F(MainFormServiceTest, CancelReachesEveryStoppableToolWindow)
{
    create();
    // The tool is neither given to the window nor registered with it: it is simply shown as a
    // window of its own, and the cancel has to find it.
    StoppableTool tool;
    tool.show();
    Window->CancelToolForms();
    EXPECT_EQ(tool.Cancels, 1);
    // The progress window's Cancel goes the same way.
    DatabaseGuiContext().CancelTools();
    EXPECT_EQ(tool.Cancels, 2);
}

TEST_F(MainFormServiceTest, TheFlagsAndTheRecursiveSettingKeepWhatTheyAreGiven)
{
    create();
    Window->SetBusy(true);
    Window->SetRecursiveScanRunning(true);
    Window->DisableShellNotifications();
    EXPECT_TRUE(Window->IsBusy());
    EXPECT_TRUE(Window->IsRecursiveScanRunning());
    EXPECT_FALSE(Window->ShellNotificationsOn());
    Window->EnableShellNotifications();
    EXPECT_TRUE(Window->ShellNotificationsOn());
    Window->SetRecurseSubDirs(true);
    EXPECT_TRUE(settings().GetRecurseSubDirs());
    ExplorerView->Folder = QStringLiteral("/music");
    // The explorer gives its folder without a closing slash, and the window adds one.
    EXPECT_EQ(Window->GetExplorerFolderPath(), QStringLiteral("/music/"));
}

// Calls a member of the published object from a connection of its own, without
// blocking this thread (the object answers from it).
QDBusMessage callPublished(const QString &service, const QString &member, const QVariantList &arguments = {})
{
    // A separate named connection makes the call travel over the bus like one from another
    // program.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("probe"));
    QDBusMessage call = QDBusMessage::createMethodCall(service, QLatin1String(TPlaylistObjectBusAdaptor::kObjectPath),
                                                       QStringLiteral("com.calverin.Orsen.IOrsenPlaylistAutoObject"),
                                                       member);
    call.setArguments(arguments);
    QDBusPendingCall pending = other.asyncCall(call);
    // Waiting here runs the event loop, and that is what lets the object in this thread answer the
    // call.
    waitFor([&] { return pending.isFinished(); }, 5000);
    // Gives the connection name free, so the next call can open a fresh one under it.
    QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    // After a timeout the reply has the type InvalidMessage, so a caller that checks the type
    // fails and does not read an empty answer.
    return pending.reply();
}

TEST_F(MainFormServiceTest, ThePlaylistObjectIsOnTheSessionBus)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    Store.Playlists.push_back({QStringLiteral("Road"), 0, {}, {}, {}});
    create();
    ASSERT_TRUE(Window->PlaylistObjectBus()->IsPublished());
    const QDBusMessage count = callPublished(BusName, QStringLiteral("PlaylistCount"));
    ASSERT_EQ(count.type(), QDBusMessage::ReplyMessage) << count.errorMessage().toStdString();
    EXPECT_EQ(count.arguments().value(0).toInt(), 1);
    PlaylistObject.FailNext = QStringLiteral("PlaylistName");
    const QDBusMessage failed = callPublished(BusName, QStringLiteral("PlaylistName"), {0});
    EXPECT_EQ(failed.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(failed.errorName(), QStringLiteral("com.calverin.Orsen.Error.Failed"));

    // Destroying the window has to release the bus name. TearDown's own reset then finds nothing
    // left to do.
    Window.reset();
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(BusName).value());
}

TEST_F(MainFormServiceTest, ATakenBusNameIsJournalledAndTheStartGoesOn)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("holder"));
    // The name is taken before the window exists, so its own attempt to register it during
    // construction must fail.
    ASSERT_TRUE(other.registerService(BusName));
    QTemporaryDir journalFolder;
    // Started before the window is made, because the lines looked for are written while it is
    // constructed.
    Logger::startJournal(journalFolder.path(), QStringLiteral("mainform"));
    const QString journal = Logger::journal()->fileName();

    create();
    // The journal is closed before its file is read, so that the lines are on disk.
    Logger::stopJournal();
    other.unregisterService(BusName);
    QDBusConnection::disconnectFromBus(QStringLiteral("holder"));

    EXPECT_FALSE(Window->PlaylistObjectBus()->IsPublished());
    EXPECT_NE(Window->GetMainDataModule(), nullptr);
    EXPECT_TRUE(PlaylistObject.Calls.contains(QStringLiteral("RegisterClient")));
    // Journal lines end in CR LF, so they are split at both characters.
    const QStringList lines = QString::fromUtf8(zvtest::readAll(journal)).split(QStringLiteral("\r\n"));
    const QStringList failures = lines.filter(QStringLiteral("The playlist object is not on the session bus"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("[Error  ]"))) << failures.first().toStdString();
    // Two lines with this name are the sign that the constructor ran to its end in spite of the
    // failure.
    EXPECT_TRUE(lines.filter(QStringLiteral("MainFormConstructor")).size() == 2) << "construction completed";
}

} // namespace
} // namespace mainformtest
