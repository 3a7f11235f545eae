// The window's life: what it makes and hands out, its first activation, its
// place on the screen, the tray captions, the events it turns into commands and
// the close sequence.
#include "MainFormTestSupport.h"

#include "mainwindow/gui/MainFormDataModules.h"

#include "controls/SxTrayIcon.h"
#include "database/gui/DatabaseGuiContext.h"
#include "platform/FolderChangeWatcher.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

namespace mainformtest {
namespace {

// The window registers itself and its modules in several global lookups, so the test reads them
// back twice: filled after create(), then empty once the window is destroyed.
TEST_F(MainFormTest, ConstructionMakesTheModulesAndHandsThemOutUntilTheEnd)
{
    // The recorder has to exist before create(), because the playlist event counted below is
    // broadcast while the window is being made.
    viewtest::EventRecorder events;
    TZelvarMainForm &window = create();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelvar 2 v1.7.7"));
    EXPECT_EQ(window.StatusPanels[0]->text(), QStringLiteral("Zelvar 2 v1.7.7"));
    // The cast turns the window's address into that of its IMainForm base, which need not be the
    // same number, so the comparison is between pointers of one type.
    EXPECT_EQ(MainFormInterface(), static_cast<IMainForm *>(&window));
    ASSERT_NE(window.GetMainDataModule(), nullptr);
    EXPECT_EQ(ZvGlobal()->GetMainDataModule(), window.GetMainDataModule());
    EXPECT_EQ(DatabaseGuiContext().Main, window.GetMainDataModule());
    EXPECT_NE(DatabaseGuiContext().Standard, nullptr);
    EXPECT_NE(ZvGlobal()->GetManagementDataModule(), nullptr);
    EXPECT_NE(ZvGlobal()->GetAlbumDetailDataModule(), nullptr);
    EXPECT_EQ(ActionDataModule(), window.Commands());
    EXPECT_TRUE(PlaylistObject.Calls.contains(QStringLiteral("RegisterClient")));
    // No player: the views fill their playlist menus from the playlist object.
    EXPECT_EQ(events.Count(ZvEvent::PlaylistsChangedObject), 1);
    EXPECT_EQ(events.Count(ZvEvent::PlaylistsChangedPlayer), 0);
    // The constructor shows no view.
    EXPECT_EQ(window.GetViewKind(), 0);
    EXPECT_EQ(window.GetActiveContainer(), nullptr);

    // Destroying the window must clear the globals it filled. A pointer left behind in one of them
    // would refer to a deleted object.
    Window.reset();
    EXPECT_EQ(MainFormInterface(), nullptr);
    EXPECT_EQ(DatabaseGuiContext().Main, nullptr);
    EXPECT_EQ(ZvGlobal()->GetStandardDataModule(), nullptr);
    EXPECT_EQ(ZvGlobal()->GetManagementDataModule(), nullptr);
    EXPECT_EQ(ViewManager().FindView(QStringLiteral("AFE")), nullptr);
}

// A standard database the program cannot work with ends the start while the window is
// made when the user does not have it kept aside: the question names the file and SQLite's
// reason, nothing of the window is stored or left registered, not one setting is written,
// and the user's file stays as it was.
TEST_F(MainFormTest, AStandardDatabaseThatCannotBeOpenedStopsTheStartBeforeTheWindowStands)
{
    const QString standard = TStartupManager::StandardDatabasePath();
    // Seventeen characters repeated 300 times give 5100 bytes of plain text. They do not start
    // with SQLite's file header, so SQLite answers "file is not a database", the reason looked for
    // in the question below.
    const QByteArray damaged = QByteArray("no database here ").repeated(300);
    ASSERT_TRUE(zvtest::writeAll(standard, damaged));
    settings().SetShowFolders(false);
    settings().SetShowSummary(false);
    settings().SetLastView(2);
    settings().SetWindowOptions(QStringLiteral("0|11|12|800|600"));
    // The snapshot of the settings file is taken after the four settings above are stored, so a
    // later difference can come only from the attempted start.
    const QString hive = KeyStore::hiveFile(RegistryHive::CurrentUser);
    const QByteArray settingsBefore = zvtest::readAll(hive);
    // The number of listeners is noted before the attempt. A higher number afterwards would mean
    // that the abandoned window left a subscription behind.
    const int listeners = EventManager().Count();
    QStringList questions;
    MessageService::setChoiceHandler(
        [&questions](TMessageKind, const QString &, const QString &text, const QStringList &, int harmless) {
            // The text is kept for the checks below, and the harmless choice is returned, which
            // here declines to have the file kept aside and so leads to EStartAborted.
            questions << text;
            return harmless;
        });

    EXPECT_THROW(create(), EStartAborted);
    // The handler holds a reference to the local list, so it is taken out before the first ASSERT,
    // which could leave the test early with the handler still installed.
    MessageService::setChoiceHandler({});

    EXPECT_EQ(Window, nullptr);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.last().contains(standard)) << questions.last().toStdString();
    EXPECT_TRUE(questions.last().contains("file is not a database")) << questions.last().toStdString();
    EXPECT_EQ(zvtest::readAll(standard), damaged);
    EXPECT_EQ(zvtest::readAll(hive).toStdString(), settingsBefore.toStdString());
    EXPECT_FALSE(settings().GetShowFolders());
    EXPECT_FALSE(settings().GetShowSummary());
    EXPECT_EQ(settings().GetLastView(), 2);
    EXPECT_EQ(settings().GetWindowOptions(), QStringLiteral("0|11|12|800|600"));
    EXPECT_EQ(EventManager().Count(), listeners);
    // The pointer to a window still being made must be cleared on the way out of the failed
    // construction as well, since no finished window takes its place.
    EXPECT_EQ(ZvGlobal()->MainFormUnderConstruction(), nullptr);
    EXPECT_EQ(ZvGlobal()->GetMainDataModule(), nullptr);
    EXPECT_EQ(ZvGlobal()->GetStandardDataModule(), nullptr);
    EXPECT_EQ(DatabaseGuiContext().Main, nullptr);
    EXPECT_EQ(ViewManager().FindView(QStringLiteral("AFE")), nullptr);
}

TEST_F(MainFormTest, TheFirstActivationOpensTheLastViewWithTheStoredToggles)
{
    settings().SetLastView(1);
    settings().SetShowFolders(true);
    settings().SetShowSummary(false);
    create(true);
    // The view is not expected to be open when create() returns. The first activation opens it, so
    // the test waits for the view kind before it looks at the rest.
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));
    EXPECT_TRUE(Window->actHideShowFolders->isChecked());
    EXPECT_FALSE(Window->actSummaryPanel->isChecked());
    // The filter drops unrelated calls but keeps order and repeats. The equality therefore proves
    // that the view is initialized before its settings are applied, and that both happen once.
    EXPECT_EQ(ExplorerView->Calls.filter(QRegularExpression("InitializeView|ApplySettings")),
              QStringList({"InitializeView", "ApplySettings"}));
    EXPECT_EQ(Window->GetActiveContainer(), ExplorerView->List);
    // Shown again, the window does not start over.
    Window->hide();
    show();
    // Events queued by the second showing are handled here. Without this, a repeated start could
    // still be pending when the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("InitializeView")), 1);
}

TEST_F(MainFormTest, TheDatabaseViewAsLastViewSkipsItsFirstRefresh)
{
    settings().SetLastView(2);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 2; }));
    const QStringList calls = DatabaseView->Calls.filter(QRegularExpression("SetSkip|ApplySettings"));
    // The skip flag must be on while the settings are applied and off again afterwards. Left on,
    // it would swallow a later refresh that is wanted.
    EXPECT_EQ(calls, QStringList({"SetSkipNextRefresh(true)", "ApplySettings", "SetSkipNextRefresh(false)"}));
    // The explorer view is initialized on the first activation even when the database view is the
    // one being opened.
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("InitializeView")), 1);
}

// A welcome page that notes it was shown and closes at once.
class TestWelcomePage : public QDialog {
public:
    explicit TestWelcomePage(QWidget *owner, int &shown) : QDialog(owner)
    {
        // The count rises on construction, so it tells how many pages the factory has made. The
        // reference is not used after that.
        ++shown;
        // The accept is queued because the dialog is not open yet in its constructor. It runs once
        // events are handled, so a modal page closes without a user.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

TEST_F(MainFormTest, WithoutAWelcomePageItsCommandIsOffAndTheFirstRunFlagWaits)
{
    settings().SetShowStartPage(true);
    settings().SetLastView(0);
    create(true);
    // The condition can never hold, so this is a plain wait of up to 100 ms that gives the first
    // activation time to do its work before the checks.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(Window->actShowStartPage->isEnabled());
    // The flag must survive a start that could show no page, otherwise the welcome would be lost
    // for a later start that can.
    EXPECT_TRUE(settings().GetShowStartPage());
    EXPECT_EQ(Window->GetViewKind(), 0);
}

TEST_F(MainFormTest, TheWelcomePageComesOnceOnTheFirstRun)
{
    int shown = 0;
    // The factory is set before create(), since the window enables the start page command when
    // there is one. The preceding test shows the command disabled without it.
    MainFormFactories().WelcomePage = [&shown](QWidget *owner) {
        return std::make_unique<TestWelcomePage>(owner, shown);
    };
    settings().SetShowStartPage(true);
    settings().SetLastView(0);
    create(true);
    ASSERT_TRUE(waitFor([&] { return shown == 1; }));
    EXPECT_TRUE(Window->actShowStartPage->isEnabled());
    // Showing the page clears the stored flag. This is what keeps the second window below from
    // making another page, as the factory is still in place.
    EXPECT_FALSE(settings().GetShowStartPage());
    EXPECT_EQ(Window->GetViewKind(), 0);

    Window.reset();
    create(true);
    waitFor([] { return false; }, 100);
    EXPECT_EQ(shown, 1);
}

TEST_F(MainFormTest, WindowOptionsPlaceTheWindow)
{
    create(true);
    TZelvarMainForm &window = *Window;
    // The text reads state, left, top, width and height. State 2 stands for maximized, and the
    // cases below use 0 for a normal window.
    window.ApplyWindowPlacement(QStringLiteral("2|10|10|500|400"));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.WindowPlacementText().startsWith(QStringLiteral("2|")));

    struct Case {
        const char *options;
        // The position counts from the window's frame and the size leaves the frame out, matching
        // the pos() and size() compared below.
        QRect bounds;
    };
    // The test's screen is 800 x 800: every place below fits it with the window's frame.
    const Case cases[] = {{"0|-8|-8|796|600", QRect(0, 0, 796, 600)},
                          {"0|2|30|5000|700", QRect(2, 30, 790, 700)},
                          {"no bars at all", QRect(0, 0, 790, 590)}};
    for (const Case &c : cases) {
        window.ApplyWindowPlacement(QLatin1String(c.options));
        // The new size may arrive with a delay. Sizes differ from one case to the next, so the old
        // size cannot end the wait early, and a timeout shows up in the comparison below.
        waitFor([&] { return window.geometry().size() == c.bounds.size(); }, 500);
        EXPECT_FALSE(window.isMaximized()) << c.options;
        EXPECT_EQ(QRect(window.pos(), window.size()), c.bounds) << c.options;
    }
    // The last case was text that cannot be read, which gave 790 x 590 at the corner. Writing the
    // placement out yields those numbers in the same five-part form.
    EXPECT_EQ(window.WindowPlacementText(), QStringLiteral("0|0|0|790|590"));
}

TEST_F(MainFormTest, TheTrayItemSaysWhatItWillDo)
{
    create(true);
    EXPECT_EQ(Window->miTrayMinimizeRestore->text(), QStringLiteral("&Minimize"));
    Window->showMinimized();
    // Minimizing sends the window to the tray. The caption and the tip name the next action, so
    // both change once this state is reached.
    ASSERT_TRUE(waitFor([&] { return Window->IsMinimizedToTray(); }));
    EXPECT_EQ(Window->miTrayMinimizeRestore->text(), QStringLiteral("&Restore"));
    EXPECT_EQ(Window->SxTrayIcon->Tip(), QStringLiteral("Zelvar 2 (Double click to restore)"));
    Window->actTrayDblClickHandler->trigger();
    ASSERT_TRUE(waitFor([&] { return !Window->IsMinimizedToTray(); }));
    EXPECT_EQ(Window->miTrayMinimizeRestore->text(), QStringLiteral("&Minimize"));
    EXPECT_EQ(Window->SxTrayIcon->Tip(), QStringLiteral("Zelvar 2 (Double click to minimize)"));
}

TEST_F(MainFormTest, ADoubleClickOnTheTrayIconRestoresTheWindow)
{
    create(true);
    Window->showMinimized();
    ASSERT_TRUE(waitFor([&] { return Window->IsMinimizedToTray(); }));
    // Qt's own signal is emitted in place of a real click, so the test covers the connection from
    // the icon to the restore, which triggering the action directly would bypass.
    emit Window->SxTrayIcon->SystemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    ASSERT_TRUE(waitFor([&] { return !Window->IsMinimizedToTray(); }));
    // Leaving the tray state is not enough: the window itself must no longer be minimized either.
    EXPECT_FALSE(Window->isMinimized());
    EXPECT_EQ(Window->SxTrayIcon->Tip(), QStringLiteral("Zelvar 2 (Double click to minimize)"));
}

TEST_F(MainFormTest, StatusPanelOneTellsTheActivity)
{
    create();
    const char *texts[] = {"",
                           "Scanning...",
                           "Updating...",
                           "Caching...",
                           "Reading Database...",
                           "Rating files...",
                           "Deleting tags...",
                           "Updating Database...",
                           "Reindexing..."};
    // The kind is the index into the texts, so 5 gives "Rating files..." and 0 empties the panel.
    for (int kind = 0; kind < 9; ++kind) {
        Window->ShowActivityStatus(kind);
        EXPECT_EQ(Window->StatusPanels[1]->text(), QLatin1String(texts[kind])) << kind;
    }
    // Kind 9 is past the last text and leaves the panel alone. It still shows the text of kind 8,
    // the last one set by the loop.
    Window->ShowActivityStatus(9);
    EXPECT_EQ(Window->StatusPanels[1]->text(), QStringLiteral("Reindexing..."));
    Window->SetStatusText(QStringLiteral("ready"), 2);
    EXPECT_EQ(Window->StatusPanels[2]->text(), QStringLiteral("ready"));
}

TEST_F(MainFormTest, EventsBecomeTheWindowsCommands)
{
    create(true);
    Window->actCreateMP3ExplorerView->trigger();
    ExplorerView->SetSideBarWidth(250);

    TGeneralEventObject empty;
    // An event object without text means hidden, and the text "Visible" means shown. The checks
    // follow the broadcast without waiting, so the window must react within the call.
    EventManager().Broadcast(ZvEvent::SidebarVisibility, &empty);
    EXPECT_FALSE(Window->actHideShowFolders->isChecked());
    EXPECT_EQ(ExplorerView->SideBarWidth(), 250) << "unchecking collapses nothing";
    TGeneralEventObject visible(QStringLiteral("Visible"));
    EventManager().Broadcast(ZvEvent::SidebarVisibility, &visible);
    EXPECT_TRUE(Window->actHideShowFolders->isChecked());

    TGeneralEventObject header(QStringLiteral("12 files in /music"));
    EventManager().Broadcast(ZvEvent::StatusText, &header);
    EXPECT_EQ(Window->HeaderText(), QStringLiteral("12 files in /music"));
    EXPECT_EQ(Window->HeaderTopLabel->text(), QStringLiteral("12 files in /music"));

    // The database view comes first because the explorer command was triggered at the start. In
    // the other order, the file explorer event could pass without changing anything.
    EventManager().Broadcast(ZvEvent::ShowDatabaseExplorer);
    EXPECT_EQ(Window->GetViewKind(), 2);
    EventManager().Broadcast(ZvEvent::ShowFileExplorer);
    EXPECT_EQ(Window->GetViewKind(), 1);

    // The state is read first, since the event toggles it: the expected result is the opposite of
    // whatever the filter was.
    const bool filter = Window->actHideShowDBEFilter->isChecked();
    EventManager().Broadcast(ZvEvent::ToggleQuickFilter);
    EXPECT_NE(Window->actHideShowDBEFilter->isChecked(), filter);
    EXPECT_EQ(ExplorerView->QuickFilterFrame->isVisible(), !filter);

    EventManager().Broadcast(ZvEvent::PlayerClosed);
    EXPECT_TRUE(PlaylistObject.Calls.contains(QStringLiteral("ReReadPlaylist")));

    // Earlier steps may have recorded ApplySettings already, so the lists are emptied and the
    // counts of 1 belong to this event alone.
    ExplorerView->Calls.clear();
    DatabaseView->Calls.clear();
    EventManager().Broadcast(ZvEvent::SettingsChanged);
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("ApplySettings")), 1);
    EXPECT_EQ(DatabaseView->Count(QStringLiteral("ApplySettings")), 1);
}

TEST_F(MainFormTest, ClosingTwiceSavesAndSaysGoodbyeOnce)
{
    // A temporary folder of the program's own, inside its cache folder.
    const QDir temp(QFileInfo(QDir::cleanPath(TRegZelvar::defaultTemporaryPath())).path() +
                    QStringLiteral("/session"));
    // In the path above, cleanPath drops a trailing slash, with which QFileInfo::path() would give
    // the default folder itself instead of its parent.
    ASSERT_TRUE(QDir().mkpath(temp.path()));
    settings().SetTemporaryPath(temp.path() + QLatin1Char('/'));
    for (const char *name : {"~tag1.id3", "~lyrics.txt", ".~hidden", "keep.mp3"})
        ASSERT_TRUE(zvtest::writeAll(temp.filePath(QLatin1String(name)), "x"));
    ASSERT_TRUE(zvtest::writeAll(temp.filePath(QStringLiteral("~hidden")), "x"));
    settings().SetLastView(1);
    create(true);
    ASSERT_TRUE(waitFor([&] { return Window->GetViewKind() == 1; }));
    Window->actHideShowDBEFilter->setChecked(false);
    // This marks album updates as pending, so that the close has something to apply and the count
    // below can tell one run from two.
    ExplorerView->AlbumUpdates = true;

    QCloseEvent first;
    // The event is sent straight to the window, so its close handling has finished when the call
    // returns and the same window can receive a second one.
    QApplication::sendEvent(Window.get(), &first);
    const QString goodbye = QStringLiteral("Thank you for using Zelvar 2.");
    EXPECT_EQ(Messages.count(goodbye), 1);
    EXPECT_TRUE(Window->IsClosed());
    EXPECT_EQ(settings().GetLastView(), 1);
    EXPECT_FALSE(settings().GetFilterView());
    EXPECT_EQ(settings().GetWindowOptions(), Window->WindowPlacementText());
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("ApplyAlbumUpdates")), 1);
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("PrepareClose")), 1);
    EXPECT_TRUE(ZvGlobal()->IsPlayerLinkClosed());
    EXPECT_FALSE(Window->ShellNotificationsOn());
    EXPECT_FALSE(Window->ShellNotifier()->IsWatching());
    // Names that begin with "~" are gone, "~hidden" among them, while ".~hidden" begins with a dot
    // and stays. The Hidden filter is needed for it to be listed.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({".~hidden", "keep.mp3"}));

    // The window would store 1, its view kind, so a 7 that survives the second close proves that
    // nothing was saved again. The pending updates are set anew for the same reason.
    settings().SetLastView(7);
    ExplorerView->AlbumUpdates = true;
    QCloseEvent second;
    QApplication::sendEvent(Window.get(), &second);
    EXPECT_EQ(Messages.count(goodbye), 1);
    EXPECT_EQ(settings().GetLastView(), 7);
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("ApplyAlbumUpdates")), 1);
    EXPECT_EQ(ExplorerView->Count(QStringLiteral("PrepareClose")), 1);
}

TEST_F(MainFormTest, ClosingRemovesNoTildeFilesOutsideTheProgramsCacheFolder)
{
    // An empty or relative value is no folder of its own: the default stands in.
    for (const QString &stored : {QString(), QStringLiteral("  "), QStringLiteral("temp/zv")}) {
        settings().SetTemporaryPath(stored);
        EXPECT_EQ(settings().GetTemporaryPath(), TRegZelvar::defaultTemporaryPath()) << stored.toStdString();
    }
    // A folder of the user's own keeps its "~" files.
    settings().SetTemporaryPath(m_home->path() + QLatin1Char('/'));
    // The name begins with "~" like the files removed in the preceding test, so what protects this
    // one is its folder. The home path is absolute and is therefore not replaced by the default.
    ASSERT_TRUE(zvtest::writeAll(m_home->file(QStringLiteral("~notes.txt")), "mine"));
    create(true);
    QCloseEvent close;
    QApplication::sendEvent(Window.get(), &close);
    EXPECT_TRUE(Window->IsClosed());
    EXPECT_EQ(zvtest::readAll(m_home->file(QStringLiteral("~notes.txt"))), QByteArray("mine"));
}

} // namespace
} // namespace mainformtest
