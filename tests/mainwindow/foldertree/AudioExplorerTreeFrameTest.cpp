/*
 * Runs the folder tree frame against folders on disk and checks the explorer list, the actions,
 * the recorded events and messages, and the disk afterwards. A test lays out its folders first,
 * then initializes the frame, which clears what start-up recorded, and then acts through clicks,
 * keys, actions or direct calls. Questions are answered by callbacks queued before the command
 * runs, since the command blocks until its dialog closes. Changes made through FileOps reach the
 * frame by way of ChangeForwarder, and followed() waits until they are worked off. Services, tool
 * makers and URL handlers are global and refer to locals of a test, so they are reset before the
 * test ends.
 */
#include "FolderTreeMenu.h"
#include "FolderTreeTestSupport.h"

#include "mainwindow/PlaylistFakes.h"

#include "foundation/helpers/PopupMenuCatcher.h"
#include "foundation/helpers/UrlCatcher.h"

#include "database/gui/GeneralDataModule.h"
#include "foundation/core/FileChangeQueue.h"
#include "foundation/core/FileOps.h"
#include "foundation/core/RegZelvar.h"
#include "mainwindow/gui/ActionDataModule.h"
#include "mainwindow/gui/ToolFactory.h"

#include <QDesktopServices>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QMenu>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <stdexcept>

using namespace foldertreetest;

namespace {

// A general data module whose progress window fails when asked for its range.
class FailingProgress : public TGeneralDataModule {
public:
    // Shown and Closed are counted apart, so a test can tell that a window opened for a scan was
    // closed again even though the scan threw in between.
    void ShowProgress(int, bool) override { ++Shown; }
    void SetProgressRange(int, int, const QString &) override { throw std::runtime_error("disk on fire"); }
    void CloseProgress() override { ++Closed; }
    int Shown = 0;
    int Closed = 0;
};

// Records the calls made to it in a list owned by the test. The code under test receives the
// wizard as a unique_ptr and may destroy it before the test looks, so the record has to live
// outside. The list must outlive every wizard made with it.
class FakeCDWriteWizard : public ICDWriteWizard {
public:
    explicit FakeCDWriteWizard(QStringList &calls, bool hasFiles) : m_calls(calls), m_hasFiles(hasFiles) {}
    int Execute() override
    {
        m_calls << "Execute";
        return 1;
    }
    void SetWorkMode(int mode) override { m_calls << QStringLiteral("SetWorkMode(%1)").arg(mode); }
    void AddSourcePath(const QString &) override {}
    // The return value is the one given at construction, whatever the folder holds; the test
    // thereby picks the branch with or without audio files without laying out a disc's content.
    bool AddAudioFilesOfFolder(const QString &folder) override
    {
        m_calls << QStringLiteral("AddAudioFilesOfFolder(%1)").arg(folder);
        return m_hasFiles;
    }
    void GotoPage(int page) override { m_calls << QStringLiteral("GotoPage(%1)").arg(page); }

private:
    QStringList &m_calls;
    bool m_hasFiles;
};

// The explorer view's part: the program's changes to files handed to its tree.
class ChangeForwarder : public IEventListener {
public:
    explicit ChangeForwarder(TAudioExplorerTreeFrame *frame) : m_frame(frame)
    {
        // Registered for the object's whole life and taken out again in the destructor by name, so
        // only one forwarder may listen under this name at a time.
        EventManager().AddListener(this);
    }
    ~ChangeForwarder() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("TreeFrameTestForwarder"); }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        // Both conditions count: the event number says what happened, and the cast makes sure that
        // the sender really carries a list of changes before it is read.
        if (auto *changes = qobject_cast<TFileChangesEventObject *>(sender);
            changes && event == ZvEvent::FilesChangedByProgram) {
            // Counted before the frame is called. The count says that a batch was handed over, not
            // that the frame has applied it; PendingFileChanges tells that.
            ++Batches;
            m_frame->FollowFileChanges(changes->Changes);
        }
    }
    int Batches = 0;

private:
    // Not owned. The frame must still exist as long as this listener is registered.
    TAudioExplorerTreeFrame *m_frame;
};

// Adds to the shared fixture what these tests repeat: starting the frame, focusing a folder,
// dragging files, waiting for file changes and reading rows. The helpers with ASSERT macros return
// void because those macros leave the function with a plain return; a failure there ends the
// helper, not the test that called it.
class TreeFrameTest : public FolderTreeTest {
protected:
    void initialize()
    {
        // Folders and settings the frame should find at its start have to be in place before this
        // call. The records are cleared afterwards, so a later count of 1 means one event caused
        // by the test itself and none from start-up.
        frame->Initialize(&main);
        events.Clear();
        main.Calls.clear();
    }
    // Takes the folder without a trailing slash, since the frame reports its current folder with
    // one: "…/Album" goes in and "…/Album/" is expected back.
    void focus(const QString &folder)
    {
        ASSERT_TRUE(frame->BrowseTo(folder)) << folder.toStdString();
        EXPECT_EQ(frame->CurrentFolder(), folder + "/");
    }
    // Sends a drag of the files onto the folder's node, as the explorer list
    // starts it, with the modifiers held; the drop when drop is set.
    bool dragOnto(const QString &folder, const QStringList &files, Qt::KeyboardModifiers modifiers, bool drop)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        // The drag carries nothing but file URLs. Whether it counts as the program's own drag is
        // decided by the fixture's DragSource, which a test sets beforehand.
        data.setUrls(urls);
        const QModelIndex target = node(folder);
        // An item scrolled out of view has a rectangle outside the viewport, and the events would
        // miss it; so the tree scrolls first and the position is computed afterwards.
        tree()->scrollTo(target);
        const QPoint at = tree()->visualRect(target).center();
        QWidget *viewport = tree()->viewport();
        // Enter, move and drop go out in the order Qt itself uses. They go to the viewport,
        // because an item view receives its drag events there and its positions are viewport
        // coordinates.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &move);
        // Without a drop the answer is whether the move was accepted, that is, whether the cursor
        // would show that files can land here. Nothing on disk is touched on this path.
        if (!drop)
            return move.isAccepted();
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted();
    }
    // Until the tree took the program's changes made since the last call.
    void followed(ChangeForwarder &forwarder)
    {
        // The count is taken on entry, so the batch must arrive during this call. If events are
        // processed between the file operation and this call, the batch is already counted in here
        // and the wait runs into its three seconds.
        const int before = forwarder.Batches;
        ASSERT_TRUE(QTest::qWaitFor([&] { return forwarder.Batches > before; }, 3000));
        // The second wait is needed because the frame may hold back changes it was handed. Only
        // with none pending do the tree and the list show the new state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->PendingFileChanges() == 0; }, 3000));
    }
    void chooseOnRightClick(const QString &folder, const QString &submenu, const QString &entry,
                            const std::function<void()> &answer = {})
    {
        // The qualified name calls the shared helper for any tree; this method merely fills in the
        // frame's tree and the node. An empty submenu name means an entry at the top level of the
        // menu.
        foldertreetest::ChooseOnRightClick(tree(), node(folder), submenu, entry, answer);
    }
    QString titleOf(const QString &fileName) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->ItemData(model()->index(r, 0))->FileName == fileName)
                return model()->ItemData(model()->index(r, 0))->Title;
        // A text that no test expects as a title, so a missing row can be told from a row whose
        // title is empty.
        return QStringLiteral("<no row>");
    }
    void selectRows(const QStringList &fileNames)
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (fileNames.contains(model()->ItemData(model()->index(r, 0))->FileName))
                m_tree->selectionModel()->select(model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

// A folder chosen in the tree is scanned under the progress window, which takes
// the keyboard while it is up. When it closes the window has the keyboard again,
// with the tree's focus: else F5 and every other key of the window went nowhere
// until the user clicked into the window once more.
TEST_F(TreeFrameTest, AfterAScanTheWindowAndTheTreeHaveTheKeyboardAgain)
{
    song("Album/a.mp3", "A");
    song("Single/b.mp3", "B");
    TGeneralDataModule general(m_view.get());
    TMainWindowServices services;
    // The module is handed out by pointer from the stack of this test, so the services must let go
    // of it before the test returns; the last line of the test does that.
    services.GeneralDataModule = [&general] { return &general; };
    ZvGlobal()->SetMainWindowServices(services);
    initialize();
    m_view->show();
    QApplication::setActiveWindow(m_view.get());
    // Focus and activation checks mean nothing until the window system has made the window active,
    // so the test stops here if that does not happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    // Two folders in a row, because the second click can only work as the first did if the first
    // scan gave the keyboard back completely.
    for (const char *folder : {"Album", "Single"}) {
        SCOPED_TRACE(folder);
        tree()->setFocus();
        const QModelIndex target = node(music(QLatin1String(folder)));
        tree()->scrollTo(target);
        // A real click rather than a call to BrowseTo, so that focus moves the way it does for a
        // user.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(target).center());
        QApplication::processEvents();
        ASSERT_EQ(frame->LoadedFolder(), music(QLatin1String(folder)) + "/");
        // The progress window must be gone, not just hidden behind the main window; otherwise the
        // two checks that follow could hold by accident.
        EXPECT_EQ(general.ProgressForm(), nullptr);
        EXPECT_EQ(QApplication::activeWindow(), m_view.get());
        EXPECT_EQ(QApplication::focusWidget(), tree());
    }
    // The lambda in the services refers to the local module, so it is dropped before that module
    // is destroyed.
    ZvGlobal()->SetMainWindowServices(TMainWindowServices());
}

// Walks one folder through its states: first focus, focus again, refresh, and then a node without
// a folder. The events are cleared between the steps, so a count of 1 belongs to a single step.
TEST_F(TreeFrameTest, FocusingAFolderListsItsFilesOnceAndRefreshReloads)
{
    song("Album/a.mp3", "A");
    song("Album/b.mp3", "B");
    zvtest::writeAll(music("Album/notes.txt"), "x");
    initialize();

    focus(music("Album"));
    // The folder holds three files, but notes.txt is no audio file: two rows are listed and the
    // status text says "2 files".
    EXPECT_EQ(listed(), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(frame->LoadedFolder(), music("Album/"));
    EXPECT_EQ(events.Count(ZvEvent::StatusText), 1);
    EXPECT_EQ(events.Count(ZvEvent::ExplorerFolderFocused), 1);
    EXPECT_EQ(events.Texts.first(), "2 files");
    EXPECT_FALSE(container()->IsLoading());
    // The scan's status text comes and goes.
    EXPECT_EQ(statusTexts(1), (QStringList{"Scanning folder...", ""}));
    for (QAction *action : {frame->actRenameFolder, frame->actDeleteFolder, frame->actCreateSinglePlaylist,
                            frame->actCreateRecursePlaylist})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    // Browsing to the folder already listed must cause no event whatever, which shows that it was
    // not scanned a second time.
    events.Clear();
    focus(music("Album"));
    EXPECT_TRUE(events.Events.empty());

    // The new file is written directly to disk, so nobody tells the frame about it; only the
    // refresh can bring its row.
    song("Album/c.mp3", "C");
    frame->actRefresh->trigger();
    EXPECT_EQ(listed(), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(events.Count(ZvEvent::ExplorerFolderFocused), 1);
    EXPECT_EQ(frame->CurrentFolder(), music("Album/"));

    events.Clear();
    // Computer is a node without a path. The list is emptied and both folder names become empty,
    // yet one focus event is still sent so that others learn of the change.
    tree()->setCurrentIndex(frame->Model->ComputerIndex());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(frame->LoadedFolder().isEmpty());
    EXPECT_TRUE(frame->CurrentFolder().isEmpty());
    EXPECT_EQ(frame->FocusedCaption(), "Computer");
    EXPECT_EQ(events.Count(ZvEvent::ExplorerFolderFocused), 1);
    for (QAction *action : {frame->actRenameFolder, frame->actDeleteFolder, frame->actCreateSinglePlaylist,
                            frame->actCreateRecursePlaylist})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

// The node highlighted in the tree and the folder listed are two separate things. This test holds
// them apart in the two situations where the highlight moves and the list must not follow.
TEST_F(TreeFrameTest, NothingLoadsWhileTheWindowIsBusyOrAfterARightClick)
{
    song("One/a.mp3", "A");
    song("Two/b.mp3", "B");
    initialize();
    focus(music("One"));

    // While the main window is busy the tree may change its current node, but no scan starts:
    // LoadedFolder stays on One although Two is now current.
    main.Busy = true;
    tree()->setCurrentIndex(node(music("Two")));
    EXPECT_EQ(frame->LoadedFolder(), music("One/"));
    main.Busy = false;

    // A right click focuses the node for rename and delete; the list stays.
    tree()->setCurrentIndex(node(music("One")));
    // One was made current again just before, so the highlight on Two that is checked below can
    // only come from this right click.
    const QPoint at = tree()->visualRect(node(music("Two"))).center();
    QTest::mouseClick(tree()->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // The popup would catch the input that follows, so it is closed here without choosing a
    // command.
    frame->TreeViewPopupMenu->hide();
    EXPECT_EQ(tree()->currentIndex(), node(music("Two")));
    EXPECT_EQ(frame->LoadedFolder(), music("One/"));
    // CurrentFolder follows the list, not the highlight: the current index is Two while this still
    // names One.
    EXPECT_EQ(frame->CurrentFolder(), music("One/"));
    EXPECT_EQ(listed(), QStringList{"a.mp3"});
}

// The list shows one folder while the user right-clicks another: every command of
// the menu acts on the folder right-clicked, and what asks for a target names it.
// The list stays on its folder (New Folder goes to the folder it made, Recurse Folder
// lists what it scanned).
TEST_F(TreeFrameTest, EveryCommandOfTheMenuActsOnTheFolderRightClicked)
{
    QStringList burned;
    // The maker lambda refers to the local list of calls, which is why the factory is reset at the
    // end. The wizard reports that files were found, so the burn command asks nothing and shows no
    // message.
    ToolFactory().CDWriteWizard.Set(
        [&burned](QWidget *) { return std::make_unique<FakeCDWriteWizard>(burned, true); });
    playlistfake::Store store;
    playlistfake::FakePlaylistObject object(store);
    main.PlaylistObject = &object;
    initialize();
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    const QString listedFolder = music("Misc X");
    const QString clicked = music("Album 01");
    const QString target = music("Band Two");

    // One command of the menu: where it stands, how its question is answered, what must be true
    // afterwards. An empty Answer is for commands whose dialog needs no reply from here; yes-or-no
    // questions are recorded in Questions instead.
    struct Case {
        const char *Submenu;
        const char *Entry;
        std::function<void()> Answer;
        std::function<void()> Check;
        // Where the list is afterwards.
        QString Listed;
    };
    QString words;
    QString offered;
    UrlCatcher opened;
    // The lambdas hold references to the locals above, so these must be declared before the table
    // and live as long as it does. Checks look at both folders: the one clicked has changed and
    // the one listed has not.
    const Case cases[] = {
        {"Folders", "Copy Folder...", [&] { answerFolder(target, &words); },
         [&] {
             EXPECT_TRUE(QFileInfo::exists(target + "/Album 01/c.mp3"));
             EXPECT_TRUE(QFileInfo::exists(clicked + "/c.mp3"));
             // Had the command taken the listed folder instead of the clicked one, Misc X would
             // now stand in the target.
             EXPECT_FALSE(QFileInfo::exists(target + "/Misc X"));
             EXPECT_TRUE(words.contains("Album 01")) << "the question names no source: " << words.toStdString();
         },
         listedFolder + "/"},
        {"Folders", "Move Folder...", [&] { answerFolder(target, &words); },
         [&] {
             EXPECT_TRUE(QFileInfo::exists(target + "/Album 01/c.mp3"));
             EXPECT_FALSE(QFileInfo::exists(clicked));
             EXPECT_TRUE(QFileInfo::exists(listedFolder + "/Album A/a.mp3"));
             EXPECT_FALSE(QFileInfo::exists(target + "/Misc X"));
             EXPECT_TRUE(words.contains("Album 01")) << "the question names no source: " << words.toStdString();
         },
         listedFolder + "/"},
        {"Folders", "Delete Folder", {},
         [&] {
             // value(0) yields an empty text if no question was asked, so the check fails with a
             // message where first() on an empty list would be invalid.
             EXPECT_TRUE(Questions.value(0).contains(clicked)) << Questions.join('|').toStdString();
             EXPECT_FALSE(QFileInfo::exists(clicked));
             EXPECT_TRUE(QFileInfo::exists(listedFolder + "/Album A/a.mp3"));
         },
         listedFolder + "/"},
        {"Folders", "Rename Folder",
         [&] {
             // The dialog blocks the command in an event loop of its own. The timer is queued
             // beforehand and fires inside that loop, when the dialog is the active modal widget.
             QTimer::singleShot(0, [&offered] {
                 auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
                 ASSERT_NE(input, nullptr) << "no input question";
                 // The name offered is read before it is overwritten; it shows which folder the
                 // dialog was opened for.
                 offered = input->textValue();
                 input->setTextValue("Album 1");
                 input->accept();
             });
         },
         [&] {
             EXPECT_EQ(offered, "Album 01");
             EXPECT_TRUE(QFileInfo::exists(music("Album 1/c.mp3")));
             EXPECT_TRUE(QFileInfo::exists(listedFolder + "/Album A/a.mp3"));
         },
         listedFolder + "/"},
        {"Folders", "New Folder...", [] { answerInput("Live"); },
         [&] {
             EXPECT_TRUE(QFileInfo(clicked + "/Live").isDir());
             EXPECT_FALSE(QFileInfo::exists(listedFolder + "/Live"));
         },
         clicked + "/Live/"},
        {"Folders", "Burn Contents Of This Folder...", {},
         [&] { EXPECT_TRUE(burned.contains("AddAudioFilesOfFolder(" + clicked + "/)")) << burned.join(';').toStdString(); },
         listedFolder + "/"},
        {"Playlists", "Add Selected Folder To A New Playlist..", {},
         [&] {
             // The size is asserted before front() is used, since front() on an empty container is
             // undefined. A failure leaves only this lambda, and the loop goes on with the next
             // case.
             ASSERT_EQ(store.Playlists.size(), 1u);
             EXPECT_EQ(store.Playlists.front().Name, "Album 01");
         },
         listedFolder + "/"},
        {"", "Explore Folder", {},
         [&] { EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(clicked + "/")}); }, listedFolder + "/"},
        {"", "Recurse Folder", {}, [&] { EXPECT_EQ(listed(), QStringList{"c.mp3"}); }, clicked + "/"},
    };
    // Qt now passes every file URL to the catcher instead of starting a program, so Explore Folder
    // can be checked by the URL alone.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Entry);
        // Misc X with two albums is listed; Album 01 and Band Two stand beside it.
        QDir(music()).removeRecursively();
        // Copy, move, rename and delete leave the disk changed, so the folders are removed and
        // laid out anew for each case. The order of the table therefore does not matter.
        song("Misc X/Album A/a.mp3", "A");
        song("Misc X/Album B/b.mp3", "B");
        song("Album 01/c.mp3", "C");
        QDir().mkpath(target);
        // The folders were replaced without the frame being told, so it must read them again
        // before a node can be focused.
        frame->ReadFoldersAgain();
        focus(listedFolder);
        // Cleared after focusing and before the command, so that what is found in the records
        // afterwards comes from this command.
        Questions.clear();
        burned.clear();
        store.Playlists.clear();
        words.clear();
        opened.urls.clear();

        chooseOnRightClick(clicked, QLatin1String(c.Submenu), QLatin1String(c.Entry), c.Answer);
        c.Check();
        EXPECT_EQ(frame->LoadedFolder(), c.Listed);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        // Emptied so that a message from one failing case is not blamed on the next.
        Messages.clear();
    }
    // The handler is registered globally and the catcher is a local, so it must be unset before
    // the test returns; the same holds for the maker given to the factory.
    QDesktopServices::unsetUrlHandler("file");
    ToolFactory().Reset();
}

// A folder right-clicked stays highlighted while the list shows another: a left click on it
// lists it, whether its menu was closed with Esc or one of its commands ran.
TEST_F(TreeFrameTest, ALeftClickListsTheFolderARightClickHighlighted)
{
    UrlCatcher opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    // Opens the menu by a right click and ends it without a command. The popup is checked first,
    // because a key sent to a null widget would bring the test down.
    const auto closeWithEscape = [this] {
        const QModelIndex clicked = node(music("Album 01"));
        tree()->scrollTo(clicked);
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, Qt::NoModifier, tree()->visualRect(clicked).center());
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no menu came up";
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_FALSE(menu->isVisible());
    };
    const auto runACommand = [this] { chooseOnRightClick(music("Album 01"), "", "Explore Folder"); };
    const std::pair<const char *, std::function<void()>> ways[] = {{"Esc", closeWithEscape},
                                                                    {"a command", runACommand}};
    song("Misc X/Sub A/a.mp3", "A");
    song("Album 01/c.mp3", "C");
    initialize();
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    // Both ways of ending the menu run through the same steps. Each pass first lists Sub A again,
    // since the previous one ended with Album 01 listed.
    for (const auto &[way, menuEnds] : ways) {
        SCOPED_TRACE(way);
        focus(music("Misc X/Sub A"));
        ASSERT_EQ(listed(), QStringList{"a.mp3"});
        menuEnds();
        const QModelIndex clicked = node(music("Album 01"));
        // The starting point the test is about: the highlight is on Album 01 and the list on Sub
        // A. If these did not hold, the click below would prove nothing.
        ASSERT_EQ(tree()->currentIndex(), clicked) << "highlighted";
        ASSERT_EQ(frame->LoadedFolder(), music("Misc X/Sub A/"));

        // The node is already the current one, so this click changes no current index and no
        // currentChanged signal follows. The load has to come from the click itself.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualRect(clicked).center());
        EXPECT_EQ(frame->LoadedFolder(), music("Album 01/"));
        EXPECT_EQ(frame->CurrentFolder(), music("Album 01/"));
        EXPECT_EQ(listed(), QStringList{"c.mp3"});
    }
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A folder command that finds nothing to work with says so: the playlist commands on a
// folder without audio files (of its own, or below it either), Explore Folder where no
// program shows folders.
TEST_F(TreeFrameTest, AFolderCommandThatFindsNothingToDoSaysWhy)
{
    playlistfake::Store store;
    playlistfake::FakePlaylistObject object(store);
    main.PlaylistObject = &object;
    song("Misc X/Sub A/a.mp3", "A");
    QDir().mkpath(music("Empty Folder/Inner"));
    initialize();
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    // The last case needs a platform where opening a folder fails. Where it succeeds the test
    // stops here, as no message would be due.
    ASSERT_FALSE(QDesktopServices::openUrl(QUrl::fromLocalFile(music("Misc X/"))))
        << "this platform shows folders";
    // Misc X has audio only in Sub A, so the plain playlist command finds none "of its own". The
    // recursive command needs a folder that is empty all the way down, hence Empty Folder with
    // only Inner in it.
    const struct {
        const char *Folder;
        const char *Submenu;
        const char *Entry;
        QString Said;
    } cases[] = {
        {"Misc X", "Playlists", "Add Selected Folder To A New Playlist..",
         "The folder " + music("Misc X") + " holds no audio files of its own."},
        {"Empty Folder", "Playlists", "Add Selected Folder Recursively To A New Playlist...",
         "The folder " + music("Empty Folder") + " and its subfolders hold no audio files."},
        {"Misc X", "", "Explore Folder",
         "The folder " + music("Misc X") + " could not be shown: no program to show folders was found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Entry);
        Messages.clear();
        chooseOnRightClick(music(c.Folder), c.Submenu, c.Entry);
        // Compared as a whole list: exactly one message, with the folder named without its
        // trailing slash.
        EXPECT_EQ(Messages, QStringList{c.Said});
        EXPECT_TRUE(store.Playlists.empty());
    }
}

// The folder the last move went to is gone: Move Folder... opens its browser at what is left
// of that place, and OK stays off while no folder is chosen.
TEST_F(TreeFrameTest, TheMoveBrowserOpensAtAFolderThatIsStillThere)
{
    song("Album 01/c.mp3", "C");
    QDir().mkpath(music("Kept"));
    // Only Kept exists. From Kept/Gone/Deeper the browser has to go up two levels, past Deeper and
    // Gone, to find a folder it can show.
    ZvGlobal()->Settings().SetLastMovePath(music("Kept/Gone/Deeper/"));
    initialize();
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    QString shown;
    // Both flags start with the opposite of what is expected, so they fail the test if the lambda
    // that reads them never runs.
    bool okWithFolder = false;
    bool okWithout = true;
    bool asked = false;
    // The outer lambda only queues the inner one; the inner one runs once the browser is up and
    // can be found as the active modal widget.
    chooseOnRightClick(music("Album 01"), "Folders", "Move Folder...", [&] {
        QTimer::singleShot(0, [&] {
            auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
            ASSERT_NE(browser, nullptr) << "no folder question";
            asked = true;
            shown = browser->SelectedPath();
            okWithFolder = browser->OKButton->isEnabled();
            // An invalid index takes the choice away, which a user can hardly do by hand; OK must
            // go off at once, as it would otherwise confirm a move to nowhere.
            browser->Tree->setCurrentIndex(QModelIndex());
            okWithout = browser->OKButton->isEnabled();
            // Cancelled on purpose: the check at the end that the song is still in its place shows
            // that a cancelled question moves nothing.
            browser->reject();
        });
    });
    ASSERT_TRUE(asked);
    EXPECT_EQ(shown, music("Kept"));
    EXPECT_TRUE(okWithFolder);
    EXPECT_FALSE(okWithout);
    EXPECT_TRUE(QFileInfo::exists(music("Album 01/c.mp3")));
}

// A right click tells which folder its commands take: their hints name it.
TEST_F(TreeFrameTest, TheHintsOfTheFolderCommandsNameTheFolderRightClicked)
{
    song("Misc X/a.mp3", "A");
    song("Album 01/c.mp3", "C");
    initialize();
    m_view->show();
    focus(music("Misc X"));
    const QModelIndex clicked = node(music("Album 01"));
    tree()->scrollTo(clicked);
    QTest::mouseClick(tree()->viewport(), Qt::RightButton, Qt::NoModifier, tree()->visualRect(clicked).center());
    // The hints are read after the menu has closed, so the clicked folder's name must stay in them
    // and not only last as long as the popup.
    frame->TreeViewPopupMenu->hide();
    for (QAction *action : {frame->actCopyFolder, frame->actMoveFolder, frame->actDeleteFolder,
                            frame->actRenameFolder, frame->actExplore, frame->actRecurse})
        EXPECT_TRUE(action->toolTip().contains("Album 01"))
            << action->objectName().toStdString() << ": " << action->toolTip().toStdString();
}

// An exception in the middle of a scan must leave no trace of a scan in progress: the progress
// window closed, the loading mark off, the status text empty, and the frame ready for the next
// folder.
TEST_F(TreeFrameTest, AFailedScanShowsWhyAndClearsEveryMark)
{
    song("Album/a.mp3", "A");
    song("Other/b.mp3", "B");
    // Throws when the scan sets its range, which comes after the window is shown. That is the
    // point where an unfinished scan has the most to undo.
    FailingProgress failing;
    TMainWindowServices services;
    services.GeneralDataModule = [&failing] { return &failing; };
    ZvGlobal()->SetMainWindowServices(services);
    initialize();
    Messages.clear();

    // Browsing itself succeeds although the scan fails: the node is focused and CurrentFolder
    // names Album, while LoadedFolder stays empty because nothing was listed.
    focus(music("Album"));
    EXPECT_EQ(Messages, QStringList{"disk on fire"});
    // As many closed as shown, whatever that number is; a window left open would keep hold of the
    // keyboard.
    EXPECT_EQ(failing.Shown, failing.Closed);
    EXPECT_FALSE(container()->IsLoading());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(frame->LoadedFolder().isEmpty());
    EXPECT_EQ(statusTexts(1).value(statusTexts(1).size() - 1), "");
    // The focus event is sent even for the failed folder, and only once, so listeners still learn
    // where the tree stands.
    EXPECT_EQ(events.Count(ZvEvent::ExplorerFolderFocused), 1);

    // The tree still listens.
    ZvGlobal()->SetMainWindowServices({});
    // With the failing module taken away a normal scan must work, which it could not if the frame
    // still believed itself to be loading.
    focus(music("Other"));
    EXPECT_EQ(listed(), QStringList{"b.mp3"});
}

TEST_F(TreeFrameTest, RecurseScanListsTheWholeTree)
{
    song("Album/a.mp3", "A");
    song("Album/CD2/b.mp3", "B");
    initialize();
    frame->actRecurse->trigger(); // the desktop is focused and holds nothing
    focus(music("Album"));
    EXPECT_EQ(listed(), QStringList{"a.mp3"});
    // Focusing Album has already recorded calls, so both records are emptied; the header text
    // found below then belongs to the recursive scan.
    main.Calls.clear();
    explorer.Calls.clear();
    frame->actRecurse->trigger();
    // b.mp3 lies one level down in CD2 and was not in the plain listing; after the recursive scan
    // both levels stand in one list.
    EXPECT_EQ(listed(), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_TRUE(explorer.Calls.contains("UpdateHeaderText(true)"));
    // The scan marks the window as running a recursive scan and as busy; both marks must be gone
    // when it ends, or later folders would not load.
    EXPECT_FALSE(main.RecursiveScanRunning);
    EXPECT_FALSE(ZvGlobal()->IsBusy());

    // The toggle only passes the setting on to the main window; it does not scan by itself here.
    frame->actToggleRecurseScan->trigger();
    EXPECT_TRUE(main.Calls.contains("SetRecurseSubDirs(true)")) << main.Calls.join(';').toStdString();
}

TEST_F(TreeFrameTest, InitializeBrowsesToTheLastPathOrTheDesktop)
{
    song("Album/a.mp3", "A");
    ZvGlobal()->Settings().SetMP3ELastPath(music("Album/"));
    // Called directly and not through the fixture's initialize(), which would clear the very
    // events counted below.
    frame->Initialize(&main);
    EXPECT_EQ(frame->CurrentFolder(), music("Album/"));
    EXPECT_EQ(listed(), QStringList{"a.mp3"});
    EXPECT_EQ(events.Count(ZvEvent::PopupMenuBuilt), 2);
}

TEST_F(TreeFrameTest, InitializeWithTheDesktopsCaptionSelectsTheFirstNode)
{
    // The stored value is the caption of a node and not a path, so it has to be recognised by
    // name. The node's folder is then the Desktop folder within the test home.
    ZvGlobal()->Settings().SetMP3ELastPath("Desktop");
    frame->Initialize(&main);
    EXPECT_EQ(tree()->currentIndex(), frame->Model->DesktopIndex());
    EXPECT_EQ(frame->CurrentFolder(), m_home->file("Desktop/"));
}

// Goes through three answers to the same question: a name with an illegal character, the unchanged
// name, and a name already taken.
TEST_F(TreeFrameTest, RenamingAFolderReplacesIllegalCharactersAndNeverATarget)
{
    song("a/one.mp3", "One");
    song("taken/two.mp3", "Two");
    initialize();
    focus(music("a"));

    // The answer is queued before the action is triggered, because trigger() returns only after
    // the dialog has closed. The question mark is replaced by an underscore, so "a?b" becomes a_b.
    answerInput("a?b");
    frame->actRenameFolder->trigger();
    EXPECT_FALSE(QFileInfo::exists(music("a")));
    EXPECT_TRUE(QFileInfo::exists(music("a_b/one.mp3")));
    EXPECT_EQ(frame->CurrentFolder(), music("a_b/"));
    EXPECT_EQ(frame->LoadedFolder(), music("a_b/"));
    EXPECT_TRUE(Messages.isEmpty());

    // Offering the same name back is no rename: no event is sent, and the folder is not scanned
    // again.
    events.Clear();
    answerInput("a_b");
    frame->actRenameFolder->trigger();
    EXPECT_TRUE(events.Events.empty());

    // The target exists, so the rename is refused with one message naming the source. Neither
    // folder may be merged or replaced: one.mp3 and two.mp3 both stay where they were.
    answerInput("taken");
    frame->actRenameFolder->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(music("a_b"))) << Messages.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(music("a_b/one.mp3")));
    EXPECT_TRUE(QFileInfo::exists(music("taken/two.mp3")));
    EXPECT_FALSE(QFileInfo::exists(music("taken/one.mp3")));
}

// F2's Rename Folder box is wide enough for its title beside a title bar's icon and
// buttons (a short name), and shows the whole name it offers (a long one), within the
// screen.
TEST_F(TreeFrameTest, TheRenameBoxHoldsItsTitleAndTheWholeName)
{
    const QStringList names = {"A1", "Album 01 - A Rather Long Name Of An Album (Deluxe Edition)"};
    for (const QString &name : names)
        song(name + "/a.mp3", "A");
    initialize();
    m_view->setGeometry(10, 10, 760, 540);
    m_view->show();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        focus(music(name));
        // Not empty at the start, so the test fails if F2 opens no box. An empty text later means
        // there is room enough; otherwise it holds both widths for the failure message.
        QString titleRoom = "not asked";
        QString nameRoom;
        QRect place;
        QTimer::singleShot(0, [&] {
            auto *input = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(input, nullptr) << "no input question";
            QFont bold = input->font();
            bold.setBold(true);
            // The window's icon and three buttons, with their spacing, stand beside the title.
            const int title = QFontMetrics(bold).horizontalAdvance(input->windowTitle()) + 120;
            // With a title 90 pixels wide the box needs 210, that is 90 and the allowance of 120;
            // at 200 the text would read "200 px for 210".
            titleRoom =
                input->width() >= title ? QString() : QStringLiteral("%1 px for %2").arg(input->width()).arg(title);
            const auto *edit = input->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), name);
            // The line edit draws margins around its text, so a few pixels more than the bare
            // width of the name are asked for.
            const int text = edit->fontMetrics().horizontalAdvance(name) + 8;
            nameRoom =
                edit->width() >= text ? QString() : QStringLiteral("%1 px for %2").arg(edit->width()).arg(text);
            // The frame geometry takes in the title bar and borders, so the whole window is
            // compared with the free area of the screen, not just its content.
            place = input->frameGeometry();
            input->reject();
        });
        // The key has to arrive at the tree, and the dialog of the pass before may have moved the
        // focus.
        tree()->setFocus();
        QTest::keyClick(tree(), Qt::Key_F2);
        EXPECT_TRUE(titleRoom.isEmpty()) << "the title: " << titleRoom.toStdString();
        EXPECT_TRUE(nameRoom.isEmpty()) << "the name: " << nameRoom.toStdString();
        EXPECT_TRUE(tree()->screen()->availableGeometry().contains(place)) << place.width() << " px wide";
        EXPECT_TRUE(QFileInfo::exists(music(name + "/a.mp3")));
    }
}

TEST_F(TreeFrameTest, APlaylistFromAFolderTakesAFreeNameAndGroupsTheFilesByKind)
{
    playlistfake::Store store;
    // The second name differs in case on purpose. For the folder Best the free name must be
    // Best(2), which is only reached if best(1) counts as taken.
    for (const char *name : {"Best", "best(1)"}) {
        store.Playlists.emplace_back();
        store.Playlists.back().Name = name;
    }
    playlistfake::FakePlaylistObject object(store);
    main.PlaylistObject = &object;
    // The names come from the fake main window, not from the store, and the two are not linked;
    // whatever is added to one must be added to the other by hand.
    main.PlaylistNames = {"Best", "best(1)"};
    explorertest::put(music(), "Best/a.ogg", explorertest::oggFile("Ogg"));
    song("Best/b.mp3", "B");
    song("Best/c.mp3", "C");
    song("Best/Deeper/d.mp3", "D");
    QDir().mkpath(music("Empty"));
    initialize();

    // False means this folder alone, so d.mp3 in Deeper stays out of the playlist.
    frame->CreatePlaylistFromFolder(music("Best/"), false);
    const playlistfake::Playlist *made = store.Find("Best(2)");
    ASSERT_NE(made, nullptr);
    QStringList files;
    for (const TPlaylistEntryValues &entry : made->Entries)
        files << QFileInfo(entry.FileName).fileName();
    // By name alone a.ogg would come first. Files of one kind stay together instead, and within
    // the kind they are sorted by name.
    EXPECT_EQ(files, (QStringList{"b.mp3", "c.mp3", "a.ogg"}));
    EXPECT_EQ(made->Entries.front().Title, "B");

    // No playlist of a folder without audio files; the command says why.
    frame->CreatePlaylistFromFolder(music("Empty/"), true);
    // The two from the start and Best(2); the empty folder added none.
    EXPECT_EQ(store.Playlists.size(), 3u);
    EXPECT_EQ(Messages, QStringList{"The folder " + music("Empty") + " and its subfolders hold no audio files."});
    Messages.clear();

    // Recursively, through the action on the focused folder.
    main.PlaylistNames << "Best(2)";
    focus(music("Best"));
    frame->actCreateRecursePlaylist->trigger();
    const playlistfake::Playlist *deep = store.Find("Best(3)");
    ASSERT_NE(deep, nullptr);
    // All four audio files this time: a.ogg, b.mp3, c.mp3 and d.mp3 from the subfolder.
    EXPECT_EQ(deep->Entries.size(), 4u);
}

// One drag after another over the same folders: hovering, a move, a copy with a name clash, and a
// foreign drag. Later steps build on the files the earlier ones left.
TEST_F(TreeFrameTest, DroppedRowsMoveOntoAFolderAndLeaveTheList)
{
    song("Album/a.mp3", "A");
    song("Album/b.mp3", "B");
    song("Album/c.mp3", "C");
    QDir().mkpath(music("Other"));
    // The same name as a file in Album but with other content, so the copy below meets a clash and
    // the content tells whether it was overwritten.
    zvtest::writeAll(music("Other/b.mp3"), "older");
    initialize();
    focus(music("Album"));
    // Makes the drags look as if they started in the explorer list; the frame takes only these.
    DragSource = m_tree;

    // Over the list's own folder nothing can land; over another one panel 2 says so.
    EXPECT_FALSE(dragOnto(music("Album"), {music("Album/a.mp3")}, Qt::NoModifier, false));
    EXPECT_TRUE(dragOnto(music("Other"), {music("Album/a.mp3")}, Qt::ControlModifier, false));
    EXPECT_EQ(statusTexts(2).last(), "Copy to Other from " + music("Album/"));

    // Without a modifier the drop moves the files: a.mp3 and c.mp3 leave both the disk folder and
    // the list, and b.mp3 remains.
    ASSERT_TRUE(dragOnto(music("Other"), {music("Album/a.mp3"), music("Album/c.mp3")}, Qt::NoModifier, true));
    EXPECT_EQ(statusTexts(2).last(), "");
    EXPECT_EQ(listed(), QStringList{"b.mp3"});
    EXPECT_FALSE(QFileInfo::exists(music("Album/a.mp3")));
    EXPECT_TRUE(QFileInfo::exists(music("Other/a.mp3")));
    EXPECT_TRUE(QFileInfo::exists(music("Other/c.mp3")));

    // With Ctrl the files are copied and their rows stay; a taken name is refused
    // and told, the other file is copied all the same.
    song("Album/d.mp3", "D");
    // d.mp3 was written behind the frame's back and needs a refresh to get its row before it can
    // be dragged.
    frame->actRefresh->trigger();
    ASSERT_TRUE(
        dragOnto(music("Other"), {music("Album/b.mp3"), music("Album/d.mp3")}, Qt::ControlModifier, true));
    EXPECT_EQ(listed(), (QStringList{"b.mp3", "d.mp3"}));
    EXPECT_EQ(zvtest::readAll(music("Other/b.mp3")), "older");
    EXPECT_TRUE(QFileInfo::exists(music("Other/d.mp3")));
    EXPECT_TRUE(QFileInfo::exists(music("Album/d.mp3")));
    // One message, about the refused file only. The drop as a whole still counts as accepted,
    // because the clash of one file does not stop the others.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(music("Album/b.mp3")));
    EXPECT_FALSE(Messages.first().contains(music("Album/d.mp3")));

    // Other programs' drags are not taken.
    DragSource = nullptr;
    // Even with the drop sent, the event must stay unaccepted and the file in place.
    EXPECT_FALSE(dragOnto(music("Other"), {music("Album/b.mp3")}, Qt::NoModifier, true));
    EXPECT_TRUE(QFileInfo::exists(music("Album/b.mp3")));
}

TEST_F(TreeFrameTest, AFolderIsNeverCopiedOrMovedIntoItself)
{
    song("Album/a.mp3", "A");
    QDir().mkpath(music("Album/Sub"));
    QDir().mkpath(music("Target"));
    initialize();

    // The target lies inside the source, so a copy would run into its own output; the move that
    // follows has the folder itself as its target. Both are refused with a message before anything
    // is written.
    frame->CopyFolder(music("Album/"), music("Album/Sub/"));
    frame->MoveFolder(music("Album"), music("Album/"));
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages.first().contains(music("Album"))) << Messages.first().toStdString();
    EXPECT_EQ(QDir(music("Album/Sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(QFileInfo::exists(music("Album/a.mp3")));

    Messages.clear();
    // The same copy twice, then a move: a taken name is not refused for folders but numbered,
    // giving Album, Album (2) and Album (3) in Target.
    frame->CopyFolder(music("Album/"), music("Target/"));
    frame->CopyFolder(music("Album/"), music("Target/"));
    EXPECT_TRUE(QFileInfo::exists(music("Target/Album/a.mp3")));
    EXPECT_TRUE(QFileInfo::exists(music("Target/Album (2)/a.mp3")));
    frame->MoveFolder(music("Album"), music("Target"));
    EXPECT_TRUE(QFileInfo::exists(music("Target/Album (3)/a.mp3")));
    EXPECT_FALSE(QFileInfo::exists(music("Album")));
    // A source that does not exist is passed over without a message.
    frame->MoveFolder(music("Missing"), music("Target"));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(TreeFrameTest, DeleteAsksThenTrashes)
{
    song("Album/a.mp3", "A");
    song("Keep/b.mp3", "B");
    initialize();
    focus(music("Album"));

    // The fixture answers the question with no, so the folder must stay; the question names it, so
    // that the user knows what is at stake.
    Answer = false;
    frame->actDeleteFolder->trigger();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions.first().contains(music("Album")));
    EXPECT_TRUE(QFileInfo::exists(music("Album/a.mp3")));

    Answer = true;
    // The second time through the key instead of the action, which shows that both lead to the
    // same question.
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(music("Album")));
    // The folder is moved to the trash in the test home with its files, not erased, and so can
    // still be found there.
    EXPECT_TRUE(QFileInfo::exists(m_home->file("data/Trash/files/Album/a.mp3")));
    // The folder shown no longer exists, so the tree falls back to the one above it.
    EXPECT_EQ(frame->CurrentFolder(), music() + "/");
    EXPECT_FALSE(node(music("Album")).isValid());
}

TEST_F(TreeFrameTest, NewFolderRefusesNamesThatAreNoNames)
{
    QDir().mkpath(music("Album"));
    initialize();
    focus(music("Album"));
    // A slash would reach into another folder, and the two dot names stand for the folder itself
    // and its parent. Each is refused with a message of its own, and nothing is created.
    for (const char *bad : {"a/b", ".", ".."}) {
        answerInput(bad);
        frame->actNewFolder->trigger();
    }
    EXPECT_EQ(Messages.size(), 3);
    EXPECT_EQ(QDir(music("Album")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    answerInput("Live");
    frame->actNewFolder->trigger();
    EXPECT_TRUE(QFileInfo(music("Album/Live")).isDir());
    EXPECT_EQ(frame->CurrentFolder(), music("Album/Live/"));
    // Making the folder has moved the focus into Live, so the test goes back first; otherwise a
    // second Live would be made inside the first and no clash would arise.
    focus(music("Album"));
    answerInput("Live");
    frame->actNewFolder->trigger();
    // Three refused names and now the one that already exists.
    EXPECT_EQ(Messages.size(), 4);
}

TEST_F(TreeFrameTest, ExploreOpensTheFolderAndBurnAsksTheWizard)
{
    song("Album/a.mp3", "A");
    initialize();
    focus(music("Album"));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    frame->actExplore->trigger();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(music("Album/"))});

    QStringList calls;
    bool hasFiles = false;
    // Both locals are captured by reference and a new wizard is made for each command, so changing
    // hasFiles later changes what the next wizard reports.
    ToolFactory().CDWriteWizard.Set(
        [&](QWidget *) { return std::make_unique<FakeCDWriteWizard>(calls, hasFiles); });
    frame->actBurnContents->trigger();
    // With no audio files the wizard is only asked; it is neither sent to a page nor executed, and
    // the user gets a message instead.
    EXPECT_EQ(calls, (QStringList{"SetWorkMode(1)", "AddAudioFilesOfFolder(" + music("Album/") + ")"}));
    EXPECT_EQ(Messages, QStringList{"This folder holds no audio files to burn."});
    calls.clear();
    hasFiles = true;
    frame->actBurnContents->trigger();
    // The first two calls are the same as before and are skipped; what matters is that the wizard
    // now goes on to its page and runs.
    EXPECT_EQ(calls.mid(2), (QStringList{"GotoPage(2)", "Execute"}));
    ToolFactory().Reset();
}

TEST_F(TreeFrameTest, HiddenFoldersFollowTheSetting)
{
    QDir().mkpath(music(".hidden/Deep"));
    initialize();
    EXPECT_FALSE(node(music(".hidden")).isValid());
    frame->SetShowHiddenFolders(true);
    focus(music(".hidden"));
    // Hidden again while the folder itself is the current one: its node disappears, so the frame
    // must move to some other folder.
    frame->SetShowHiddenFolders(false);
    EXPECT_FALSE(node(music(".hidden")).isValid());
    EXPECT_NE(frame->CurrentFolder(), music(".hidden/"));
}

TEST_F(TreeFrameTest, TheRootsAndMountPointsCannotBeRenamedDeletedOrMoved)
{
    QTemporaryDir stick;
    ASSERT_TRUE(stick.isValid());
    song("Album/a.mp3", "A");
    // Replaces the system's list of volumes by one temporary folder, so the test does not depend
    // on what is mounted. It is set before the frame starts.
    frame->Model->SetVolumeSource(
        [&] { return std::vector<TFolderTreeModel::TVolume>{{stick.path(), QStringLiteral("Stick")}}; });
    initialize();
    // The children of Computer are fetched only on demand; without this, the indexes of its first
    // two rows would not be valid below.
    frame->Model->fetchMore(frame->Model->ComputerIndex());
    struct Case {
        const char *Name;
        // A plain index, which holds only while the model keeps its rows; nothing in the loop may
        // therefore add or remove nodes.
        QModelIndex Node;
    };
    const Case fixed[] = {
        {"Desktop", frame->Model->DesktopIndex()},
        {"home", node(m_home->path())},
        {"Computer", frame->Model->ComputerIndex()},
        {"/", frame->Model->index(0, 0, frame->Model->ComputerIndex())},
        {"a volume", frame->Model->index(1, 0, frame->Model->ComputerIndex())},
    };
    // The entries of the home folder before any command is tried; the same list afterwards shows
    // that nothing was renamed, moved or deleted.
    const QStringList before = QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const Case &c : fixed) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Node.isValid());
        tree()->setCurrentIndex(c.Node);
        for (QAction *action : {frame->actRenameFolder, frame->actDeleteFolder, frame->actMoveFolder,
                                frame->actCopyFolder})
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        // Delete and F2 ask nothing: any window they opened is closed and noted.
        bool opened = false;
        // Queued ahead of each attempt. Should a dialog open, the timer fires in its event loop,
        // notes it and closes it, so the test fails instead of hanging.
        const auto closeAnyWindow = [&opened] {
            QTimer::singleShot(0, [&opened] {
                if (QWidget *window = QApplication::activeModalWidget()) {
                    opened = true;
                    window->close();
                }
            });
        };
        for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_F2}) {
            closeAnyWindow();
            QTest::keyClick(tree(), key);
            // If no dialog opened, the timer is still waiting. It is run off here, while the flag
            // it refers to exists and before the next attempt queues its own.
            QCoreApplication::processEvents();
        }
        // Triggered anyway (as a menu held open would), the commands still refuse.
        for (QAction *action : {frame->actDeleteFolder, frame->actRenameFolder, frame->actMoveFolder,
                                frame->actCopyFolder}) {
            closeAnyWindow();
            action->trigger();
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(opened);
        EXPECT_TRUE(Questions.isEmpty());
    }
    EXPECT_EQ(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QFileInfo(stick.path()).isDir());

    // An ordinary folder keeps its commands.
    focus(music("Album"));
    for (QAction *action :
         {frame->actRenameFolder, frame->actDeleteFolder, frame->actMoveFolder, frame->actCopyFolder})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
}

// Narrower than its buttons, the bar's "»" still offers the add-to-database
// button, which the bar would otherwise leave out of its menu and switch off for.
TEST_F(TreeFrameTest, TheToolBarsOverflowButtonOffersTheAddToDatabaseCommands)
{
    TActionDataModule commands(&main);
    initialize();
    auto *add = frame->FolderViewToolBar->findChild<QToolButton *>(QStringLiteral("AddToDBToolButton"));
    ASSERT_NE(add, nullptr);
    // This is the object name Qt gives to the button a tool bar shows when its content does not
    // fit.
    auto *extension =
        frame->FolderViewToolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    m_view->show();
    QWidget *explore = frame->FolderViewToolBar->widgetForAction(frame->actExplore);
    // The width at which buttons drop out depends on style and font, so it is searched for: from
    // 400 down in steps of 4 until the add button is hidden and Explore still shows. The last
    // width tried is 64; the asserts below then tell whether such a width was found.
    for (int width = 400; width > 60 && !(add->isHidden() && !explore->isHidden()); width -= 4) {
        frame->resize(width, 400);
        QApplication::processEvents();
    }
    ASSERT_TRUE(add->isHidden());
    ASSERT_FALSE(explore->isHidden());
    ASSERT_TRUE(extension->isVisible());
    EXPECT_TRUE(extension->isEnabled());
    const QStringList offered = PopupMenuEntriesOfClick(extension);
    const QString folder = commands.actAddDirectoryToDatabase->text();
    const QString recursive = commands.actAddDirectoryRecursivelyToDatabase->text();
    // The button appears under the text of the plain folder command, followed by its two commands,
    // the plain and the recursive one.
    EXPECT_EQ(offered, (QStringList{folder, "> " + folder, "> " + recursive}));
}

// At the side bar's width of a first start, a folder nine levels down shows its
// whole name: the tree scrolls sideways to it instead of cutting it to "...".
TEST_F(TreeFrameTest, ADeepFolderShowsItsWholeNameAtTheFirstStartWidth)
{
    const QString deep = music("Collection/Rock/Artists/A/Abba/1976 Arrival/Disc 1/Extras/Bonus Tracks");
    ASSERT_TRUE(QDir().mkpath(deep));
    // The size is set before the frame starts and before the folder is focused, as the scrolling
    // depends on the width there is.
    frame->setGeometry(0, 0, 280, 330);
    initialize();
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    focus(deep);
    // The second folder is three levels higher and starts further left, so the tree must also
    // scroll back and not just to the right.
    for (const QString &folder : {deep, music("Collection/Rock/Artists/A/Abba/1976 Arrival")}) {
        SCOPED_TRACE(folder.toStdString());
        const QModelIndex shown = node(folder);
        tree()->setCurrentIndex(shown);
        QApplication::processEvents();
        const QRect place = tree()->visualRect(shown);
        // Asks the delegate with the same font, style and icon room as the view, so that the
        // wanted width is the one the tree needs to draw the whole name.
        const QStyleOptionViewItem option = [this] {
            QStyleOptionViewItem o;
            o.initFrom(tree());
            // A view without an icon size of its own reports an invalid one; the fallback keeps
            // room for the icon in the sum.
            o.decorationSize = tree()->iconSize().isValid() ? tree()->iconSize() : QSize(16, 16);
            o.features |= QStyleOptionViewItem::HasDecoration;
            return o;
        }();
        const int wanted = tree()->itemDelegate()->sizeHint(option, shown).width();
        // Three ways to lose part of a name: the row is too narrow, its start is scrolled off to
        // the left, or its end runs past the right edge. With a viewport of 260 and 150 wanted,
        // the row may start anywhere from 0 to 110.
        EXPECT_GE(place.width(), wanted) << "the name is cut";
        EXPECT_GE(place.left(), 0);
        EXPECT_LE(place.left() + wanted, tree()->viewport()->width()) << "the name runs off the side";
    }
}

// Another view renamed the folder the tree shows: the tree and the list take the
// new name without the folder being scanned again.
TEST_F(TreeFrameTest, TheFolderShownFollowsARenameMadeElsewhere)
{
    song("Album/a.mp3", "A");
    song("Album/b.mp3", "B");
    initialize();
    focus(music("Album"));
    ChangeForwarder forwarder(frame);
    main.Calls.clear();
    explorer.Calls.clear();
    events.Clear();

    // The rename is made past the frame, the way another view would do it; the frame learns of it
    // only through the forwarder.
    ASSERT_TRUE(FileOps::Rename(music("Album"), "Best Of").Succeeded());
    followed(forwarder);
    EXPECT_EQ(frame->CurrentFolder(), music("Best Of/"));
    EXPECT_EQ(frame->LoadedFolder(), music("Best Of/"));
    EXPECT_EQ(frame->Model->CaptionOf(tree()->currentIndex()), "Best Of");
    EXPECT_FALSE(node(music("Album")).isValid());
    EXPECT_EQ(listed(), (QStringList{"a.mp3", "b.mp3"}));
    // Rows keep the path of their file, so each one has to be rewritten; a row left on Album/
    // would point to a file that is gone.
    for (int r = 0; r < model()->rowCount(); ++r)
        EXPECT_EQ(model()->ItemData(model()->index(r, 0))->Path, music("Best Of/"));
    // A scan writes "Scanning folder..." into panel 1. The records were cleared before the rename,
    // so an empty list here proves that none ran.
    EXPECT_TRUE(statusTexts(1).isEmpty()) << "scanned again: " << statusTexts(1).join(';').toStdString();
    EXPECT_TRUE(explorer.Calls.contains("UpdateHeaderText(false)"));
    EXPECT_EQ(events.Count(ZvEvent::ExplorerFolderFocused), 1);

    // A folder above it moves: the same.
    QDir().mkpath(m_home->file("Archive"));
    // Now the parent Music itself moves. The shown path changes in the middle while its last part
    // stays, so comparing with the shown folder alone would not be enough.
    ASSERT_TRUE(FileOps::Move({music()}, m_home->file("Archive")).value(0).Succeeded());
    followed(forwarder);
    EXPECT_EQ(frame->CurrentFolder(), m_home->file("Archive/Music/Best Of/"));
    EXPECT_EQ(model()->ItemData(model()->index(0, 0))->Path, m_home->file("Archive/Music/Best Of/"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(TreeFrameTest, FilesMovedIntoOrOutOfTheFolderShownComeAndGo)
{
    song("Album/a.mp3", "A");
    song("Other/c.mp3", "C");
    zvtest::writeAll(music("Other/notes.txt"), QByteArray(1000, 'x'));
    initialize();
    focus(music("Album"));
    ChangeForwarder forwarder(frame);

    // Move gives one result per source; value(1) is that of notes.txt, whose move must have
    // succeeded for its missing row to mean anything.
    ASSERT_TRUE(
        FileOps::Move({music("Other/c.mp3"), music("Other/notes.txt")}, music("Album")).value(1).Succeeded());
    followed(forwarder);
    EXPECT_EQ(listed(), (QStringList{"a.mp3", "c.mp3"})) << "an audio file comes, a text file does not";
    // The title comes from the file's tags, so the new row was read like a scanned one and not
    // just added by name.
    EXPECT_EQ(titleOf("c.mp3"), "C");

    // Two changes before a single wait: c.mp3 becomes d.mp3 in its row, and a.mp3 leaves the list.
    ASSERT_TRUE(FileOps::Rename(music("Album/c.mp3"), "d.mp3").Succeeded());
    ASSERT_TRUE(FileOps::Move({music("Album/a.mp3")}, music("Other")).value(0).Succeeded());
    followed(forwarder);
    EXPECT_EQ(listed(), QStringList{"d.mp3"});
    // The renamed row keeps its title under the new file name.
    EXPECT_EQ(titleOf("d.mp3"), "C");

    ASSERT_TRUE(FileOps::Trash({music("Album/d.mp3")}).value(0).Succeeded());
    followed(forwarder);
    EXPECT_TRUE(listed().isEmpty());
    // An emptied folder is still a folder: the tree stays on it and only the list is empty.
    EXPECT_EQ(frame->CurrentFolder(), music("Album/"));
}

TEST_F(TreeFrameTest, AFolderShownThatWasTrashedGivesWayToItsParent)
{
    song("Album/CD1/a.mp3", "A");
    song("top.mp3", "Top");
    initialize();
    focus(music("Album/CD1"));
    ChangeForwarder forwarder(frame);

    // Not the shown folder but the one above it is trashed, so CD1 goes along with it. The nearest
    // folder still there is Music, and its own files are listed.
    ASSERT_TRUE(FileOps::Trash({music("Album")}).value(0).Succeeded());
    followed(forwarder);
    EXPECT_EQ(frame->CurrentFolder(), music() + "/");
    EXPECT_EQ(listed(), QStringList{"top.mp3"});
    EXPECT_FALSE(node(music("Album")).isValid());
}

TEST_F(TreeFrameTest, ARowShowsTheTagsWrittenIntoItsFile)
{
    song("Album/a.mp3", "Old title");
    song("Album/b.mp3", "B");
    initialize();
    focus(music("Album"));
    ChangeForwarder forwarder(frame);
    ASSERT_EQ(titleOf("a.mp3"), "Old title");

    // Writing the bytes tells nobody. TellWritten then reports the file as changed, and that
    // report makes the frame read the tags of this one row again.
    ASSERT_TRUE(zvtest::writeAll(music("Album/a.mp3"), explorertest::mp3File("New title")));
    FileOps::TellWritten(music("Album/a.mp3"));
    followed(forwarder);
    EXPECT_EQ(titleOf("a.mp3"), "New title");
    EXPECT_EQ(titleOf("b.mp3"), "B");
}

// While a command keeps the window busy the tree waits, then follows.
TEST_F(TreeFrameTest, ChangesWaitWhileTheWindowIsBusy)
{
    song("Album/a.mp3", "A");
    initialize();
    focus(music("Album"));
    ChangeForwarder forwarder(frame);

    main.Busy = true;
    ASSERT_TRUE(FileOps::Rename(music("Album/a.mp3"), "b.mp3").Succeeded());
    // The batch is delivered even while the window is busy; what waits is the frame, not the
    // sender.
    ASSERT_TRUE(QTest::qWaitFor([&] { return forwarder.Batches == 1; }, 3000));
    // Four times the retry interval, so the frame has had several chances to apply the change and
    // has held it back each time.
    QTest::qWait(4 * TFileChangeQueue::kHoldRetryMilliseconds);
    EXPECT_EQ(listed(), QStringList{"a.mp3"});
    EXPECT_EQ(frame->PendingFileChanges(), 1);
    main.Busy = false;
    // Nothing but the busy mark changes here. The frame must try again by itself and work off the
    // change it kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->PendingFileChanges() == 0; }, 3000));
    EXPECT_EQ(listed(), QStringList{"b.mp3"});
}
