#pragma once

// The main window under test: a fresh home with the installed defaults, the
// English texts and the databases made from their templates; stand-in views
// that note what the window asks of them (with a list each), a stand-in player
// behind a stand-in link, the shared stand-in playlist object, and the messages
// the window shows.

#include "mainwindow/PlaylistFakes.h"
#include "mainwindow/gui/ListTestSupport.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/MainFormFactories.h"
#include "mainwindow/gui/MainViewBaseFrame.h"
#include "mainwindow/gui/PlaylistObjectBus.h"
#include "mainwindow/gui/QuickFilterFrame.h"
#include "mainwindow/gui/SummaryFrame.h"
#include "mainwindow/gui/ViewInterfaces.h"
#include "mainwindow/gui/ViewManager.h"
#include "mainwindow/gui/ZelvarMainForm.h"

#include "database/core/SqlCondition.h"
#include "database/core/SqlStatement.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace mainformtest {

// Runs the event loop until the condition holds or the time is up. The condition is asked many
// times, so it must have no side effects. It is asked before the first wait, so one that already
// holds costs no time.
inline bool waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Asked once more, so a condition that came true in the last round still counts after the
    // deadline.
    return done();
}

// The object name is what Command() finds the action by; the owner deletes it.
inline QAction *newAction(QObject *owner, const QString &name)
{
    auto *action = new QAction(name, owner);
    action->setObjectName(name);
    return action;
}

// What both stand-in views share: a list on a tree in the view, the named
// commands the window looks for, and the view's registration as the window's
// views do it.
class FakeViewBase : public TMainViewBaseFrame, public IFileNavigator {
public:
    // The menu and its submenu are built before the view is registered, because the registration
    // passes the menu on. The widgets are children of the view or its toolbar and go with it.
    FakeViewBase(QWidget *owner, QWidget *toolbarHost, const QString &viewName, const QString &columnsFile,
                 const QStringList &actionNames)
        : TMainViewBaseFrame(owner, nullptr, nullptr, toolbarHost), m_viewName(viewName)
    {
        setObjectName(viewName + QStringLiteral("FakeView"));
        Tree = new QTreeView(this);
        SetClientWidget(Tree);
        List = new listtest::TTestContainer(this, Tree, columnsFile, false, true, false);
        for (const QString &name : actionNames)
            newAction(this, name);
        // Created under the toolbar, not under the view itself, which is why Button() searches
        // there.
        for (const char *name : {"TagEditorsToolButton", "RemoveTagsToolButton", "DatabaseToolButton"}) {
            auto *button = new QToolButton(FrameToolBar);
            button->setObjectName(QLatin1String(name));
            FrameToolBar->addWidget(button);
        }
        // The File menu with its "External Applications" item, which the window refills.
        FileEmbedMenu = new QMenu(this);
        FileEmbedMenu->setObjectName(viewName + QStringLiteral("FileEmbedMenu"));
        Applications = new QMenu(QStringLiteral("External Applications"), this);
        // The two views name this submenu differently, so the name is chosen by the view's own:
        // "AFE" gives miApplications, any other name gives miApplicationsDBE.
        Applications->setObjectName(viewName == QLatin1String("AFE") ? QStringLiteral("miApplications")
                                                                     : QStringLiteral("miApplicationsDBE"));
        Applications->menuAction()->setData(9999);
        FileEmbedMenu->addMenu(Applications);
        ViewManager().RegisterView(this, viewName, false, FileEmbedMenu);
    }
    ~FakeViewBase() override
    {
        // Another view may have been registered under the same name since. The entry is removed
        // only if it still points to this view, so a late destructor does not take a newer view
        // out.
        if (TView *view = ViewManager().FindView(m_viewName); view && view->Control == this)
            ViewManager().UnregisterView(m_viewName);
    }

    // Calls that a test may want to see are noted as text, in the order in which they come; the
    // others do nothing.
    void InitializeView() override { Calls << QStringLiteral("InitializeView"); }
    void PrepareClose() override { Calls << QStringLiteral("PrepareClose"); }
    void ApplySettings() override { Calls << QStringLiteral("ApplySettings"); }

    QString SelectPreviousFile() override { return QString(); }
    QString SelectNextFile() override { return QString(); }
    QString SelectCurrentFile() override { return QString(); }
    qint32 GetCurrentSongLength() override { return 0; }

    // Gives null when the view was built without that action.
    QAction *Command(const char *name) const { return findChild<QAction *>(QLatin1String(name)); }
    QToolButton *Button(const char *name) const
    {
        return FrameToolBar->findChild<QToolButton *>(QLatin1String(name));
    }
    // Counts entries equal to the whole text, arguments included: "UpdateSelection" does not match
    // "UpdateSelection(true,true)".
    int Count(const QString &call) const { return int(Calls.count(call)); }

    QTreeView *Tree;
    listtest::TTestContainer *List;
    QMenu *FileEmbedMenu;
    QMenu *Applications;
    QStringList Calls;

private:
    QString m_viewName;
};

// The explorer as the window sees it. A test sets Folder and AlbumUpdates directly and reads back
// from Calls what the window did.
class FakeExplorerView : public FakeViewBase, public IAudioExplorer, public IExplorerViewServices {
public:
    FakeExplorerView(QWidget *owner, QWidget *toolbarHost, const QString &columnsFile)
        : FakeViewBase(owner, toolbarHost, QStringLiteral("AFE"), columnsFile,
                       {QStringLiteral("actFolderView"), QStringLiteral("actQuickTagEditor"),
                        QStringLiteral("actRefresh"), QStringLiteral("actBrowseAlbum"),
                        QStringLiteral("actBrowseArtist"), QStringLiteral("actBrowseGenre")})
    {
    }

    QAbstractItemView *GetListView() override { return Tree; }
    void ClearSummary() override {}
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *) override {}
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *) override {}
    bool IsBusy() override { return false; }
    TCLVContainer *GetContainer() override { return List; }
    void UpdateHeaderText(bool) override { Calls << QStringLiteral("UpdateHeaderText"); }
    void DisableMoveActions() override {}
    void ReloadCurrentFolder() override {}

    QString GetCurrentFolder() override { return Folder; }
    bool HasAlbumUpdates() override { return AlbumUpdates; }
    // Clearing the flag makes HasAlbumUpdates() false afterwards, so a test can see that the
    // changes are gone.
    void ApplyAlbumUpdates() override
    {
        AlbumUpdates = false;
        Calls << QStringLiteral("ApplyAlbumUpdates");
    }

    QString Folder;
    bool AlbumUpdates = false;
};

// The database view without a database: queries are noted and not run, and the ids are fixed. A
// test sets QuickTagFiles and SubViewKind directly.
class FakeDatabaseView : public FakeViewBase, public IDatabaseExplorer {
public:
    FakeDatabaseView(QWidget *owner, QWidget *toolbarHost, const QString &columnsFile)
        : FakeViewBase(owner, toolbarHost, QStringLiteral("DBE"), columnsFile,
                       {QStringLiteral("actAlbumView"), QStringLiteral("actNewCustomView"),
                        QStringLiteral("actSearchView"), QStringLiteral("actQuickTagEditor"),
                        QStringLiteral("actRefresh"), QStringLiteral("actBrowseAlbumListView"),
                        QStringLiteral("actBrowseArtistListView"), QStringLiteral("actBrowseGenreListView")})
    {
    }

    QAbstractItemView *GetListView() override { return Tree; }
    void ClearSummary() override {}
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *) override {}
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *) override {}
    TCLVContainer *GetContainer() override { return List; }
    int GetSubViewKind() override { return SubViewKind; }
    void ClearSortColumn() override {}
    void RunQuery(const TSqlStatement &, bool, const TSqlCondition &, bool) override
    {
        Calls << QStringLiteral("RunQuery");
    }
    void RunSubtrackQuery(const TSqlStatement &) override {}
    void Refresh() override { Calls << QStringLiteral("Refresh"); }
    void UpdateHeaderText() override { Calls << QStringLiteral("UpdateHeaderText"); }
    void SetSkipNextRefresh(bool skip) override
    {
        Calls << QStringLiteral("SetSkipNextRefresh(%1)").arg(skip ? "true" : "false");
    }
    bool RequeryChangedRecords() override { return false; }
    void ClearResults() override {}
    void EnableDeleteAction(bool) override {}
    void GetSelectionSummary(TSearchSummary &) override {}
    // Keeps the condition itself and adds nothing to Calls, so tests of a standard query have to
    // look in Conditions.
    void RunStandardQuery(const TSqlCondition &condition) override { Conditions << condition; }
    void BrowseByAlbum(const QString &album) override { Calls << QStringLiteral("BrowseByAlbum(%1)").arg(album); }
    void BrowseByArtist(const QString &artist) override
    {
        Calls << QStringLiteral("BrowseByArtist(%1)").arg(artist);
    }
    void BrowseByGenre(const QString &genre) override { Calls << QStringLiteral("BrowseByGenre(%1)").arg(genre); }
    bool HasQuickTagFiles() override { return QuickTagFiles; }
    // Works like ApplyAlbumUpdates of the explorer: the flag falls, so the pending files are
    // reported once only.
    void CommitQuickTagFiles() override
    {
        QuickTagFiles = false;
        Calls << QStringLiteral("CommitQuickTagFiles");
    }
    void RereadSelectedFiles() override { Calls << QStringLiteral("RereadSelectedFiles"); }
    void RequerySelectedItems() override { Calls << QStringLiteral("RequerySelectedItems"); }
    void UpdateSelection(bool broadcast, bool forceReload) override
    {
        // Both arguments go into the text, so a broadcast without a reload reads
        // "UpdateSelection(true,false)".
        Calls << QStringLiteral("UpdateSelection(%1,%2)").arg(broadcast ? "true" : "false",
                                                              forceReload ? "true" : "false");
    }
    // Fixed and different from the volume id and from -1, so a test can tell which answer it got.
    int GetSelectedLibraryId() override { return 4; }
    int GetSelectedVolumeId() override { return 9; }
    void SetAlbumSummaryVisible(bool visible) override
    {
        Calls << QStringLiteral("SetAlbumSummaryVisible(%1)").arg(visible ? "true" : "false");
    }

    QList<TSqlCondition> Conditions;
    int SubViewKind = 7;
    bool QuickTagFiles = false;
};

// The stand-in player hands out numbered entry ids and fails when told to.
class NumberingPlayer : public viewtest::FakeOrsenPlayer3 {
public:
    QString AddItemToInternalPlaylist(const QString &fileName, const QString &artist, const QString &title,
                                      const QString &album, const QString &genre, int length, const QString &year,
                                      const QString &remix, const QString &subtitle, const QString &playlistName,
                                      const QString &internalName, int bitrate, const QString &comment,
                                      const QString &track, int rating) override
    {
        // The base class notes the call first, so an add that fails is still among the recorded
        // calls.
        viewtest::FakeOrsenPlayer3::AddItemToInternalPlaylist(fileName, artist, title, album, genre, length, year,
                                                              remix, subtitle, playlistName, internalName, bitrate,
                                                              comment, track, rating);
        // The count rises before the comparison. With FailAt 2 the first add returns {entry-1} and
        // the second throws.
        if (++Added == FailAt)
            throw EPlayerLinkError(QStringLiteral("the player went away"));
        return QStringLiteral("{entry-%1}").arg(Added);
    }
    // Counts on through the whole test, even when Calls is cleared, so entry ids do not repeat.
    int Added = 0;
    // Added is at least 1 when it is compared, so -1 stands for no failure.
    int FailAt = -1;
};

// A bus name no other test process uses.
inline QString uniqueBusName()
{
    // The process id keeps parallel test programs apart and the counter keeps the tests of one
    // program apart. The letter p is needed because a part of a bus name may not begin with a
    // digit.
    static std::atomic<int> counter{0};
    return QStringLiteral("com.calverin.OrsenPlaylistObjectTest.p%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

class MainFormTest : public ::testing::Test {
protected:
    // The order matters: the home comes first, since settings, keys and databases are all created
    // in it, and the global object exists before the player link is given to it. A failed
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        BusName = uniqueBusName();
        // Set before any window exists, so the playlist object is published under this test's name
        // and not under the real one.
        qputenv(TPlaylistObjectBusAdaptor::kServiceNameVariable, BusName.toUtf8());
        // Drops keys remembered from an earlier test, whose home is gone.
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        TZvGlobal *global = TZvGlobal::Create();
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
        ASSERT_TRUE(TStartupManager::RestoreStandardDatabase()) << "build zv_db_templates first";
        auto link = std::make_unique<viewtest::FakePlayerLink>(&Player);
        // The global object takes the link over. Link only borrows it for the test, and is valid
        // no longer than the global object keeps it.
        Link = link.get();
        // Tests start without a player, and those that need one set Connected themselves.
        Link->Connected = false;
        global->SetPlayerLink(std::move(link));
        // Messages are collected and no box opens, as a modal one would stop the test.
        MessageService::setHandler([this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        // Every question is answered no, so a test that needs a yes has to install a handler of
        // its own.
        MessageService::setQuestionHandler([](const QString &, const QString &) { return false; });

        m_columns = m_home->file(QStringLiteral("columns.xml"));
        QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/columns/afetemplate.xml"), m_columns);
        QFile::setPermissions(m_columns, QFile::ReadOwner | QFile::WriteOwner);
        TMainFormFactories &factories = MainFormFactories();
        // The pointer is kept while the window is handed the view. The lambdas capture the
        // fixture, so they must not outlive it.
        factories.Explorer = [this](QWidget *owner, TZelvarDataModule *, TStandardDatabaseDataModule *,
                                    QWidget *host) -> TMainViewBaseFrame * {
            ExplorerView = new FakeExplorerView(owner, host, m_columns);
            return ExplorerView;
        };
        factories.Database = [this](QWidget *owner, TZelvarDataModule *, TStandardDatabaseDataModule *,
                                    QWidget *host) -> TMainViewBaseFrame * {
            DatabaseView = new FakeDatabaseView(owner, host, m_columns);
            return DatabaseView;
        };
        // Gives the address of a member, so the object stays the fixture's and must not be deleted
        // by the window.
        factories.PlaylistObject = [this](QString *) -> IOrsenPlaylistAutoObject * { return &PlaylistObject; };
    }

    void TearDown() override
    {
        // First, because the window's destructor may still use the views' registration, the
        // player, the settings and the translations that are taken down below.
        Window.reset();
        // The installed factories point to this fixture; left in place, the next window would call
        // into a destroyed object.
        MainFormFactories().Reset();
        MessageService::setHandler({});
        MessageService::setQuestionHandler({});
        m_engine.reset();
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
        qunsetenv(TPlaylistObjectBusAdaptor::kServiceNameVariable);
        // Last, so that whatever is written while the other objects close still finds its folder.
        m_home.reset();
    }

    // Valid only between SetUp and TearDown, while the global object exists.
    TRegZelvar &settings() { return ZvGlobal()->Settings(); }

    // The window as the start-up makes it; with show it is shown, active and past
    // its first activation.
    TZelvarMainForm &create(bool show = false)
    {
        Window = std::make_unique<TZelvarMainForm>();
        // Set once the window is made: later waits are noted and return at once, but a wait within
        // the constructor would not be caught.
        Window->Sleeper = [this](int ms) { Sleeps << ms; };
        // The parameter hides the method of the same name, hence the explicit this.
        if (show)
            this->show();
        return *Window;
    }
    void show()
    {
        // Exposure is waited for, and the queued events are then handled, so the work of the first
        // activation is done before the test goes on.
        Window->show();
        QApplication::setActiveWindow(Window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        QCoreApplication::processEvents();
    }

    // A present or missing row of a list.
    static void addRow(TCLVContainer *list, const QString &name, bool exists = true)
    {
        TListItemData row = listtest::row(name);
        // Only the flag says whether the file is there; no file is created on disk.
        row.FileExists = exists;
        list->Model()->AppendRow(row);
    }
    static void select(TCLVContainer *list, std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = list->GetTree()->selectionModel();
        // Replaces the earlier selection. Whole rows are selected, so that each row counts once
        // whatever the number of columns.
        selection->clearSelection();
        for (int row : rows)
            selection->select(list->Model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    std::shared_ptr<TTranslationEngine> m_engine;
    QString m_columns;
    QString BusName;
    NumberingPlayer Player;
    viewtest::FakePlayerLink *Link = nullptr;
    // Declared before PlaylistObject, which is built on it and must be destroyed before it.
    playlistfake::Store Store;
    playlistfake::FakePlaylistObject PlaylistObject{Store};
    // Filled by the factory when the window is made, and not to be used after Window.reset(). It
    // stays null when a test installs another factory.
    FakeExplorerView *ExplorerView = nullptr;
    FakeDatabaseView *DatabaseView = nullptr;
    std::unique_ptr<TZelvarMainForm> Window;
    // The texts of the messages in the order shown; kind and title are not kept.
    QStringList Messages;
    QList<int> Sleeps;
};

} // namespace mainformtest
