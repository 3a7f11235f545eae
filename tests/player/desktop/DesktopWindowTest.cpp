#include "DesktopTestSupport.h"

#include "controls/EllipsLabel.h"
#include "controls/SxTrayIcon.h"
#include "platform/LoggerUnit.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

using desktoptest::DesktopForm;

// Adds the helpers for drops, filler entries and playback to the desktop fixture. They are static
// because they work only on what they are given.
class DesktopWindowTest : public desktoptest::DesktopTest {
protected:
    // Drops the names on the window as a file manager would: the drop goes where the
    // drag was taken.
    static bool drop(QWidget &window, const QStringList &names)
    {
        // The events keep only a pointer to the mime data, so it has to outlive both the enter and
        // the drop.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(name);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // QApplication hands an enter event only to widgets that accept drops. With acceptDrops
        // off the event stays unaccepted, and the helper reports a refusal without sending a drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
    // Fills the list with entries whose files don't exist, at indices 0 to count - 1, so that a
    // test can tell appended entries from those already there by index.
    static void addEntries(TPlaylistItem *playlist, int count)
    {
        for (int i = 0; i < count; ++i)
            playlist->AddEntry(QStringLiteral("/nowhere/%1.mp3").arg(i), QString(),
                               QStringLiteral("T%1").arg(i), QString(), QString(), QString(), QString(),
                               QString(), quint8(0), 0, quint32(60), quint32(128), QString(), quint32(0));
    }
    // Playback may begin some time after the call that asked for it, so this waits up to 20
    // seconds and returns false when the time runs out.
    static bool playing(TOrsenDataModule *module)
    {
        return trackcontrol::processUntil([module] { return module->IsPlaying(); }, 20000);
    }
};

// --- tray, minimise and restore ------------------------------------------------------

TEST_F(DesktopWindowTest, MinimisingIntoTheTrayHidesTheWindowAndKeepsTheManager)
{
    DesktopForm form;
    TOrsenSettings &settings = form.DataModule()->Settings();
    settings.PlaylistManager = true;
    form.show();
    desktoptest::StandInManager *manager = form.Manager();
    ASSERT_NE(manager, nullptr);
    manager->show();

    form.actMinimize->trigger();
    // Lets the event loop run once, since the window may finish going into the tray through posted
    // events.
    QTest::qWait(1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.TrayIcon->Active());
    EXPECT_TRUE(settings.Minimized);
    // The manager is a top-level window although the main window owns it, so hiding the owner
    // doesn't hide it.
    EXPECT_TRUE(manager->isVisible());

    // Restoring with the manager switched off takes the manager away.
    form.ModuleActions().Action(TOrsenAction::PlaylistManager)->setChecked(false);
    form.actRestore->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
    EXPECT_FALSE(form.TrayIcon->Active());
    EXPECT_FALSE(settings.Minimized);
    EXPECT_FALSE(manager->isVisible());
}

TEST_F(DesktopWindowTest, RestoringWithTheManagerOnShowsIt)
{
    DesktopForm form;
    form.show();
    form.Manager()->hide();
    form.ModuleActions().Action(TOrsenAction::PlaylistManager)->setChecked(true);
    // Emits the button's signal directly, so this test covers the connection from the button,
    // while the test above covers the menu action.
    form.MinimizeDIBButton->clicked();
    QTest::qWait(1);
    ASSERT_TRUE(form.TrayIcon->Active());
    // The tray's double click restores.
    form.TrayIcon->SystemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.TrayIcon->Active());
    EXPECT_TRUE(form.Manager()->isVisible());
}

TEST_F(DesktopWindowTest, WithoutATrayTheWindowMinimisesAsUsual)
{
    DesktopForm form;
    form.TrayAvailable = false;
    form.show();
    form.actMinimize->trigger();
    QTest::qWait(1);
    // Hidden without a tray to come back from, the window would be lost.
    EXPECT_TRUE(form.isMinimized());
    // Qt counts a minimised window as visible. This line therefore tells minimising from hiding,
    // which isMinimized alone would not.
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.TrayIcon->Active());
    // The setting stands for sitting in the tray, not for being minimised. Were it set here, the
    // next start would go into the tray, as the following test shows.
    EXPECT_FALSE(form.DataModule()->Settings().Minimized);
}

TEST_F(DesktopWindowTest, APlayerClosedFromTheTrayStartsThere)
{
    {
        DesktopForm form;
        form.show();
        form.actMinimize->trigger();
        QTest::qWait(1);
        ASSERT_TRUE(form.DataModule()->Settings().Minimized);
    }
    // The first window has to be gone before this one is made, because the setting travels from
    // one to the other through what the first left behind.
    DesktopForm form;
    ASSERT_TRUE(form.DataModule()->Settings().Minimized);
    form.show();
    // show() is called as in a normal start and the window leaves for the tray afterwards, so the
    // end state is awaited and not read at once.
    EXPECT_TRUE(trackcontrol::processUntil([&form] { return form.TrayIcon->Active() && !form.isVisible(); }));
}

// --- now playing -------------------------------------------------------------------

TEST_F(DesktopWindowTest, TheNowPlayingBalloonShowsTheTrayTipForTenSeconds)
{
    DesktopForm form;
    form.DataModule()->Settings().NowPlayingFormat = QStringLiteral("Now: %title%");
    // Applies the new format to the tray texts. Nothing is loaded, so %title% becomes empty and
    // the tip is just "Now: ".
    form.UpdateTrayTexts();
    QSignalSpy shown(form.TrayIcon, &TSxTrayIcon::OnBalloonShow);
    QSignalSpy hidden(form.TrayIcon, &TSxTrayIcon::OnBalloonHide);

    form.DataModule()->Settings().PopupHints = false;
    form.actNowPlaying->trigger();
    // With hints switched off the action must neither show the balloon nor start the timer that
    // would hide it.
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(form.NowPlayingTimer->isActive());

    form.DataModule()->Settings().PopupHints = true;
    form.actNowPlaying->trigger();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(form.TrayIcon->Data().InfoTitle, QStringLiteral("Orsen"));
    EXPECT_EQ(form.TrayIcon->Data().InfoText, QStringLiteral("Now: "));
    EXPECT_EQ(form.TrayIcon->Data().InfoIcon, 1);
    EXPECT_EQ(form.TrayIcon->Tip(), QStringLiteral("Now: "));
    EXPECT_TRUE(form.NowPlayingTimer->isActive());
    EXPECT_EQ(form.NowPlayingTimer->interval(), 10000);

    // Calls the timeout handler itself, which spares the test the ten seconds. The handler must
    // both hide the balloon and stop the timer.
    form.NowPlayingTimerTimer();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(form.NowPlayingTimer->isActive());
}

// --- stay on top ---------------------------------------------------------------------

TEST_F(DesktopWindowTest, StayOnTopTwiceLeavesBothWindowsNormalAndTheDropTarget)
{
    DesktopForm form;
    form.show();
    form.Manager()->show();
    // Remembers the slot shown in normal mode, so the test depends only on the two modes looking
    // different and on the way back restoring the first.
    const int normalSlot = form.WindowModeDIBButton->ShownSlot();

    form.WindowModeDIBButton->clicked();
    EXPECT_TRUE(form.DataModule()->Settings().PlayerOnTop);
    EXPECT_TRUE(form.actStayOnTop->isChecked());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.Manager()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a widget when its window flags change, so the manager stays on screen only if it is
    // shown again after the switch.
    EXPECT_TRUE(form.Manager()->isVisible());
    EXPECT_NE(form.WindowModeDIBButton->ShownSlot(), normalSlot);
    EXPECT_EQ(form.WindowModeDIBButton->toolTip(), text("Orsen", 3));

    form.actStayOnTop->trigger();
    EXPECT_FALSE(form.DataModule()->Settings().PlayerOnTop);
    EXPECT_FALSE(form.actStayOnTop->isChecked());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.Manager()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.WindowModeDIBButton->ShownSlot(), normalSlot);
    EXPECT_EQ(form.WindowModeDIBButton->toolTip(), text("Orsen", 2));
    // Changing the flags twice must not cost the window its role as a drop target; the drop below
    // proves it with a real file.
    EXPECT_TRUE(form.acceptDrops());

    const QString file = mp3(QStringLiteral("top/a.mp3"), "a");
    const int before = form.DataModule()->ActivePlaylist()->EntryCount();
    ASSERT_TRUE(drop(form, {file}));
    EXPECT_EQ(form.DataModule()->ActivePlaylist()->EntryCount(), before + 1);
}

TEST_F(DesktopWindowTest, TheHintFollowsTheModeAfterATranslation)
{
    DesktopForm form;
    form.DataModule()->Settings().PlayerOnTop = true;
    // The setting was written directly, without the action, so it is Translate that has to choose
    // between text 3 for on top and text 2 for normal.
    form.Translate();
    EXPECT_EQ(form.WindowModeDIBButton->toolTip(), text("Orsen", 3));
}

// --- dragging ------------------------------------------------------------------------

TEST_F(DesktopWindowTest, TheFaceDragsTheWindowWithTheLeftButton)
{
    DesktopForm form;
    form.show();
    const auto mouse = [](QWidget *target, QEvent::Type type, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        // The event carries both the local and the global position, since a widget may follow a
        // drag by either.
        QMouseEvent event(type, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const auto pressAndMove = [&mouse](QWidget *target) {
        mouse(target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        // A move is caused by no button, so its button is NoButton; the held left button appears
        // only in the buttons argument, which is where a drag has to look for it.
        mouse(target, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        mouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    };
    pressAndMove(form.ArtistLabel);
    pressAndMove(form.DIBImageContainer1);
    pressAndMove(form.APICImage);
    // One window move for each press and move, from two different kinds of label and an image
    // container.
    EXPECT_EQ(form.Moves, 3);
    // Moving without the left button, or after the right one, moves nothing.
    mouse(form.TitleLabel, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    mouse(form.TitleLabel, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    mouse(form.TitleLabel, QEvent::MouseMove, Qt::NoButton, Qt::RightButton);
    mouse(form.TitleLabel, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    // A button is no part of the face, even where its moves reach the container.
    pressAndMove(form.PlayDIBButton);
    EXPECT_EQ(form.Moves, 3);
}

// --- dropped files -------------------------------------------------------------------

TEST_F(DesktopWindowTest, DroppedFolderAndFilesAreAppendedAndTheFirstPlays)
{
    const QString folder = m_world.File(QStringLiteral("drop/album"));
    for (const char *name : {"1.mp3", "2.mp3", "3.mp3"})
        mp3(QStringLiteral("drop/album/") + QLatin1String(name), name);
    const QString one = mp3(QStringLiteral("drop/one.mp3"), "one");
    const QString two = mp3(QStringLiteral("drop/two.MP3"), "two");
    const QString notes = write(QStringLiteral("drop/notes.txt"), "text");

    DesktopForm form;
    form.show();
    TOrsenDataModule *module = form.DataModule();
    TPlaylistItem *active = module->ActivePlaylist();
    ASSERT_NE(active, nullptr);
    // Ten entries stand in the list beforehand, so the dropped files must begin at index 10 and
    // playback must start there, not at index 0.
    addEntries(active, 10);
    desktoptest::StandInManager *manager = form.Manager();

    ASSERT_TRUE(drop(form, {folder, one, notes, two}));
    // 10 entries before, 3 from the folder and 2 single files make 15. The text file is left out,
    // and the upper-case extension of two.MP3 is accepted.
    ASSERT_EQ(active->EntryCount(), 15);
    EXPECT_EQ(active->EntryCollection.GetEntry(13)->Filename, one);
    EXPECT_EQ(active->EntryCollection.GetEntry(14)->Filename, two);
    EXPECT_TRUE(active->EntryCollection.GetEntry(10)->Filename.startsWith(folder + QLatin1Char('/')));
    // Playback starts at the first file added.
    EXPECT_EQ(active->CurrentEntry(), active->EntryCollection.GetEntry(10));
    EXPECT_EQ(module->PlayingFile(), active->EntryCollection.GetEntry(10)->Filename);
    EXPECT_TRUE(playing(module));
    // The whole drop is one update of the list: one begin, one end and one refresh, however many
    // files it brings.
    EXPECT_EQ(manager->Begins, 1);
    EXPECT_EQ(manager->Ends, 1);
    EXPECT_EQ(manager->Refreshes, 1);
}

TEST_F(DesktopWindowTest, DroppingOnlyATextFileAddsAndStartsNothing)
{
    const QString notes = write(QStringLiteral("drop/notes.txt"), "text");
    DesktopForm form;
    TOrsenDataModule *module = form.DataModule();
    const int before = module->ActivePlaylist()->EntryCount();
    // The result of the drop is not checked, because either answer will do as long as nothing is
    // added or started.
    drop(form, {notes});
    EXPECT_EQ(module->ActivePlaylist()->EntryCount(), before);
    EXPECT_TRUE(module->PlayingFile().isEmpty());
    EXPECT_EQ(form.Manager()->Refreshes, 0);
    EXPECT_EQ(form.Manager()->Begins, form.Manager()->Ends);
}

TEST_F(DesktopWindowTest, ADropOnAnEmptyStoreMakesTheDefaultPlaylist)
{
    const QString file = mp3(QStringLiteral("drop/a.mp3"), "a");
    DesktopForm form;
    TOrsenDataModule *module = form.DataModule();
    // Deletes the first playlist until none is left; index 0 is valid as long as the count is
    // above zero. The assertion inside ends the test if a deletion fails, which would otherwise
    // loop for ever.
    while (module->PlaylistCount() > 0)
        ASSERT_TRUE(module->DeletePlaylist(module->PlaylistHandler().PlaylistCollection.GetItem(0)->ID()));
    ASSERT_EQ(module->ActivePlaylist(), nullptr);

    drop(form, {file});
    ASSERT_EQ(module->PlaylistCount(), 1);
    EXPECT_EQ(module->PlaylistNameAt(0), QStringLiteral("Orsen Playlist"));
    ASSERT_NE(module->ActivePlaylist(), nullptr);
    ASSERT_EQ(module->ActivePlaylist()->EntryCount(), 1);
    EXPECT_EQ(module->ActivePlaylist()->EntryCollection.GetEntry(0)->Filename, file);
}

TEST_F(DesktopWindowTest, ALongDroppedNameArrivesWhole)
{
    QString relative = QStringLiteral("drop");
    // Each round adds 39 characters to the 4 of "drop", so the loop stops after 8 rounds at 316.
    // The length comes from many folders, which keeps each single name short enough for a file
    // system.
    while (relative.size() < 300)
        relative += QStringLiteral("/a-rather-long-folder-name-for-the-drop");
    const QString file = mp3(relative + QStringLiteral("/the track.mp3"), "long");
    ASSERT_GT(file.size(), 300);
    DesktopForm form;
    TOrsenDataModule *module = form.DataModule();
    const int before = module->ActivePlaylist()->EntryCount();
    drop(form, {file});
    ASSERT_EQ(module->ActivePlaylist()->EntryCount(), before + 1);
    EXPECT_EQ(module->ActivePlaylist()->EntryCollection.GetEntry(before)->Filename, file);
}

TEST_F(DesktopWindowTest, AClosedWindowTakesNoDrops)
{
    const QString file = mp3(QStringLiteral("drop/a.mp3"), "a");
    DesktopForm form;
    form.show();
    form.close();
    // Closing switches drops off, and that is why the helper below already fails at the enter
    // event.
    EXPECT_FALSE(form.acceptDrops());
    const int before = form.DataModule()->ActivePlaylist()->EntryCount();
    EXPECT_FALSE(drop(form, {file}));
    EXPECT_EQ(form.DataModule()->ActivePlaylist()->EntryCount(), before);
}

// --- hot keys where the desktop has none ------------------------------------------------

TEST_F(DesktopWindowTest, OffscreenThereAreNoHotKeysAndOneJournalLine)
{
    const QString folder = m_world.File(QStringLiteral("journal"));
    // The journal has to be open before the window is made, since the line is written while the
    // window sets up its hot keys.
    TJournal *journal = Logger::startJournal(folder, QStringLiteral("hotkeys"));
    ASSERT_TRUE(journal->isOpen());
    const QString journalFile = journal->fileName();
    {
        DesktopForm form;
        EXPECT_FALSE(form.GlobalHotKeysAvailable());
    }
    // Closes the journal before the file is read, so that everything written to it is on disk.
    Logger::stopJournal();
    const QString written = QString::fromUtf8(zvtest::readAll(journalFile));
    // One line for the desktop as a whole, and no failure line for each single key.
    EXPECT_EQ(written.count(QStringLiteral("Global hot keys are not available on this desktop.")), 1)
        << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("couldn't be assigned")));
}

} // namespace
