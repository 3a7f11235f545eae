// The window's own commands: the view switch by its keys, the side bar, the
// tool buttons' defaults, the applications menu, the folder it follows and
// browsing the library by one value.
#include "MainFormTestSupport.h"

#include "mainwindow/gui/ToolFactory.h"

#include "foundation/helpers/UrlCatcher.h"
#include "platform/FolderChangeWatcher.h"
#include "support/Mnemonics.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace mainformtest {
namespace {

// Tests that send keys call open() first, since shortcuts need an active window. Tests that only
// call the window's methods or trigger its actions make do with create().
class MainFormCommandsTest : public MainFormTest {
protected:
    // Shown, active and past the first activation, with no view yet.
    void open()
    {
        // Written before create(), because the window opens the stored view when it starts; 0
        // leaves it without one.
        settings().SetLastView(0);
        settings().SetShowFolders(false);
        create(true);
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        // The condition never holds, so the wait runs to its limit and gives work queued by the
        // activation time to finish.
        waitFor([] { return false; }, 50);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Window.get(), Qt::Key(key), modifiers);
        // Runs what the key's command has posted, so that the expectations after press() see its
        // results.
        QCoreApplication::processEvents();
    }
};

TEST_F(MainFormCommandsTest, F6AndF7SwitchTheMainView)
{
    open();
    viewtest::EventRecorder events;
    TActionDataModule *commands = Window->Commands();
    // Disabled by hand first, so that finding them enabled after F6 shows that the switch did it.
    commands->actDTEWizard->setEnabled(false);
    commands->actCopyFiles->setEnabled(false);

    press(Qt::Key_F6);
    EXPECT_EQ(Window->GetViewKind(), 1);
    EXPECT_TRUE(commands->actDTEWizard->isEnabled());
    EXPECT_TRUE(commands->actCopyFiles->isEnabled());
    EXPECT_FALSE(Window->actHideShowDBEAlbumSummary->isVisible());
    EXPECT_TRUE(Window->actCreateMP3ExplorerView->isChecked());
    EXPECT_EQ(events.Count(ZvEvent::MainViewSwitched), 1);
    // Each slot of the View menu carries the command it stands for as a QObject pointer in its
    // data. The explorer fills slots 0 and 1, which is why 2 and 3 are hidden.
    EXPECT_EQ(Window->miView[0]->data().value<QObject *>(), ExplorerView->Command("actFolderView"));
    EXPECT_EQ(Window->miView[1]->data().value<QObject *>(), ExplorerView->Command("actQuickTagEditor"));
    EXPECT_FALSE(Window->miView[2]->isVisible());
    EXPECT_FALSE(Window->miView[3]->isVisible());

    // Disabled again so that a switch to the database view that touched the explorer's commands
    // would show.
    commands->actDTEWizard->setEnabled(false);
    press(Qt::Key_F7);
    EXPECT_EQ(Window->GetViewKind(), 2);
    EXPECT_FALSE(commands->actDTEWizard->isEnabled()) << "the database view leaves the explorer's commands";
    EXPECT_TRUE(Window->actCreateDBExplorerView->isChecked());
    EXPECT_FALSE(Window->actCreateMP3ExplorerView->isChecked());
    // The recorder is not cleared between the keys, so this is the total: one switch for F6 and
    // one for F7.
    EXPECT_EQ(events.Count(ZvEvent::MainViewSwitched), 2);
    // The order is that of the slots: index 0 is the album view, index 3 the quick tag editor.
    const char *subViews[] = {"actAlbumView", "actNewCustomView", "actSearchView", "actQuickTagEditor"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Window->miView[i]->isVisible()) << i;
        EXPECT_EQ(Window->miView[i]->data().value<QObject *>(), DatabaseView->Command(subViews[i])) << i;
        EXPECT_EQ(Window->miView[i]->text(), QLatin1String(subViews[i])) << i;
    }
    // The album summary is offered only beside the album view.
    EXPECT_TRUE(Window->actHideShowDBEAlbumSummary->isVisible());
    EXPECT_FALSE(Window->actHideShowDBEAlbumSummary->isEnabled());

    // The spy sits on the view's command while the menu slot is triggered, so a count of 1 proves
    // that the slot passes the click on.
    QSignalSpy customView(DatabaseView->Command("actNewCustomView"), &QAction::triggered);
    Window->miView[1]->trigger();
    EXPECT_EQ(customView.count(), 1);
    // Changed after the slot was bound, so a state copied once at the switch would fail here.
    DatabaseView->Command("actSearchView")->setEnabled(false);
    EXPECT_FALSE(Window->miView[2]->isEnabled()) << "a slot follows its command";
}

TEST_F(MainFormCommandsTest, CtrlHOpensAClosedSideBarWideAndKeepsAnOpenOnesWidth)
{
    open();
    press(Qt::Key_F6);
    EXPECT_FALSE(Window->actHideShowFolders->isChecked());
    // One view starts closed and the other at 200, so a single key press covers both cases: 0
    // becomes kSideBarOpenWidth, 200 stays 200.
    ExplorerView->SetSideBarWidth(0);
    DatabaseView->SetSideBarWidth(200);
    viewtest::EventRecorder events;

    press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(Window->actHideShowFolders->isChecked());
    EXPECT_EQ(ExplorerView->SideBarWidth(), TZelvarMainForm::kSideBarOpenWidth);
    EXPECT_EQ(DatabaseView->SideBarWidth(), 200);
    // One event for the toggle, not one for each view.
    EXPECT_EQ(events.Count(ZvEvent::SidebarShownAgain), 1);

    press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(Window->actHideShowFolders->isChecked());
    // Closing sets both views to 0, the hidden database view included, and its 200 is gone as
    // well.
    EXPECT_EQ(ExplorerView->SideBarWidth(), 0);
    EXPECT_EQ(DatabaseView->SideBarWidth(), 0);
    for (const char *name : {"actFolderView", "actQuickTagEditor"})
        EXPECT_FALSE(ExplorerView->Command(name)->isEnabled()) << name;
    for (const char *name : {"actAlbumView", "actNewCustomView", "actSearchView", "actQuickTagEditor"})
        EXPECT_FALSE(DatabaseView->Command(name)->isEnabled()) << name;
}

TEST_F(MainFormCommandsTest, TheSummaryAndFilterTogglesActOnTheShownView)
{
    open();
    press(Qt::Key_F7);
    // trigger() flips a checkable action before its handlers run. Starting from checked, the first
    // trigger ends unchecked and gives height 0; the second ends checked and gives kSummaryHeight.
    Window->actSummaryPanel->setChecked(true);
    Window->actSummaryPanel->trigger();
    EXPECT_EQ(DatabaseView->SummaryFrame->maximumHeight(), 0);
    Window->actSummaryPanel->trigger();
    EXPECT_EQ(DatabaseView->SummaryFrame->maximumHeight(), TZelvarMainForm::kSummaryHeight);

    // Drops the calls made while the view was opened, since the comparison below is with the whole
    // list.
    DatabaseView->Calls.clear();
    // An action that was explicitly disabled ignores trigger(), and this one is disabled until an
    // album view is shown.
    Window->actHideShowDBEAlbumSummary->setEnabled(true);
    Window->actHideShowDBEAlbumSummary->setChecked(false);
    Window->actHideShowDBEAlbumSummary->trigger();
    EXPECT_EQ(DatabaseView->Calls, QStringList({"SetAlbumSummaryVisible(true)"}));
}

TEST_F(MainFormCommandsTest, ToolButtonsRunTheCommandsTheSettingsChoose)
{
    // Set before create(), as the buttons take their commands from the settings while the window
    // is built. The explorer and the database view have settings of their own: 1 gives the
    // explorer actCDDBWizard, while the database view keeps its default, actDTEWizard.
    settings().SetMP3ETagEditorsAction(1);
    settings().SetMP3ERemoveTagsAction(9);
    settings().SetDBEDatabaseAction(5);
    create();
    TActionDataModule *commands = Window->Commands();
    EXPECT_EQ(ExplorerView->Button("TagEditorsToolButton")->defaultAction(), commands->actCDDBWizard);
    // The value 9 chooses no command; the button is left without a default action but must still
    // have an icon.
    EXPECT_EQ(ExplorerView->Button("RemoveTagsToolButton")->defaultAction(), nullptr);
    EXPECT_FALSE(ExplorerView->Button("RemoveTagsToolButton")->icon().isNull());
    EXPECT_EQ(ExplorerView->Button("DatabaseToolButton")->defaultAction(), commands->actAddToDBAssistWithFile);
    EXPECT_EQ(DatabaseView->Button("DatabaseToolButton")->defaultAction(), commands->actDBManagement);
    EXPECT_EQ(DatabaseView->Button("TagEditorsToolButton")->defaultAction(), commands->actDTEWizard);

    settings().SetDBETagEditorsAction(3);
    // Writing the setting alone is not what the test relies on: the broadcast makes the open
    // window read its choices again, and 3 then gives actLyrics3TagEditor.
    EventManager().Broadcast(ZvEvent::SettingsChanged);
    EXPECT_EQ(DatabaseView->Button("TagEditorsToolButton")->defaultAction(), commands->actLyrics3TagEditor);
}

TEST_F(MainFormCommandsTest, TheApplicationsItemOfTheFileMenuListsTheLinks)
{
    open();
    press(Qt::Key_F6);
    QMenu *merged = nullptr;
    // The item is recognised by its data and not by its text; toInt() gives 0 for items without
    // data, so they are passed over.
    for (QAction *item : Window->FileEmbedItem->actions())
        if (item->menu() && item->data().toInt() == 9999)
            merged = item->menu();
    ASSERT_NE(merged, nullptr);
    // No link exists yet, and an empty applications menu is disabled rather than hidden.
    EXPECT_FALSE(merged->menuAction()->isEnabled());

    QAction *link = Window->Commands()->AppsToolbarPopupMenu->addAction(QStringLiteral("Wave Editor"));
    // The spy watches the link itself, so the count holds whether the merged menu shows that same
    // action or another one that triggers it.
    QSignalSpy launched(link, &QAction::triggered);
    Window->RebuildApplicationsMenu();
    ASSERT_EQ(merged->actions().size(), 1);
    EXPECT_EQ(merged->actions().first()->text(), QStringLiteral("Wave Editor"));
    EXPECT_TRUE(merged->menuAction()->isEnabled());
    merged->actions().first()->trigger();
    EXPECT_EQ(launched.count(), 1);
}

TEST_F(MainFormCommandsTest, TheShownFolderIsFollowed)
{
    QTemporaryDir dir;
    const QString shown = dir.filePath(QStringLiteral("shown"));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(shown));
    ASSERT_TRUE(QDir().mkpath(other));
    open();
    // The explorer reports its folder with a trailing slash, while the notifier's Folder() is
    // expected without it.
    ExplorerView->Folder = shown + QLatin1Char('/');
    press(Qt::Key_F6);
    ASSERT_EQ(Window->ShellNotifier()->Folder(), shown);
    TCLVContainer *list = ExplorerView->List;
    // Reads the list afresh on each call, in row order, so it can serve as a condition for
    // waitFor().
    auto names = [list] {
        QStringList out;
        for (QModelIndex row = list->GetFirstNode(); row.isValid(); row = list->GetNextSibling(row))
            out << list->GetItemData(row)->FileName;
        return out;
    };

    // The .wma is written before the .mp3, so its change has had at least as long to arrive when
    // the list is checked.
    ASSERT_TRUE(zvtest::writeAll(shown + QStringLiteral("/x.wma"), "wma"));
    ASSERT_TRUE(zvtest::writeAll(shown + QStringLiteral("/x.mp3"), "mp3"));
    ASSERT_TRUE(waitFor([&] { return !names().isEmpty(); }));
    // That a file stays out cannot be waited for, so the test lets several pairing windows pass
    // before it compares the exact list.
    waitFor([] { return false; }, 4 * TFolderChangeWatcher::MovePairingWindow);
    EXPECT_EQ(names(), QStringList({"x.mp3"}));
    EXPECT_GE(ExplorerView->Count(QStringLiteral("UpdateHeaderText")), 1);

    // Both ends of the rename lie in the followed folder, so the list must end with the new name
    // alone, not with both or neither.
    ASSERT_TRUE(QFile::rename(shown + QStringLiteral("/x.mp3"), shown + QStringLiteral("/y.mp3")));
    ASSERT_TRUE(waitFor([&] { return names() == QStringList({"y.mp3"}); }));

    // The target lies outside the followed folder, so the move has to count as a removal.
    ASSERT_TRUE(QFile::rename(shown + QStringLiteral("/y.mp3"), other + QStringLiteral("/y.mp3")));
    ASSERT_TRUE(waitFor([&] { return names().isEmpty(); }));

    Window->DisableShellNotifications();
    ASSERT_TRUE(zvtest::writeAll(shown + QStringLiteral("/z.mp3"), "mp3"));
    // The list was empty before z.mp3 was written, so it must still be empty after the full wait.
    waitFor([] { return false; }, 4 * TFolderChangeWatcher::MovePairingWindow);
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(MainFormCommandsTest, BrowsingByOneValueBindsTheValue)
{
    create();
    struct Case {
        std::function<void()> browse;
        const char *fragment;
        QVariantList values;
        const char *header;
    };
    TZelvarMainForm *w = Window.get();
    // The values must arrive bound and not as part of the SQL text: the quote in O'Brien leaves
    // the fragment unchanged. The header repeats the caller's text, bracketed names included. The
    // year is bound as a number, twice, because its fragment has two markers.
    const Case cases[] = {
        {[w] { w->BrowseArtistInDatabase(QStringLiteral("O'Brien")); }, "tblDetail.artist = ?", {"O'Brien"},
         "Artist: O'Brien"},
        {[w] { w->BrowseArtistInDatabase(QStringLiteral("[Untitled Artist]")); }, "tblDetail.artist = ?", {""},
         "Artist: [Untitled Artist]"},
        {[w] { w->BrowseAlbumInDatabase(QStringLiteral("[Untitled Album]")); }, "tblDetail.album = ?", {""},
         "Album: [Untitled Album]"},
        {[w] { w->BrowseGenreInDatabase(QStringLiteral("[Unnamned Genre]")); }, "tblDetail.genre = ?", {""},
         "Genre: [Unnamned Genre]"},
        {[w] { w->BrowseYearInDatabase(QStringLiteral("1999")); }, "tblDetail.recyear = ? OR tblDetail.relyear = ?",
         {1999, 1999}, "Year: 1999"},
    };
    for (const Case &c : cases) {
        c.browse();
        ASSERT_FALSE(DatabaseView->Conditions.isEmpty()) << c.fragment;
        // takeLast() returns by value, and the const reference keeps that temporary alive to the
        // end of the round. Taking it also empties the list, so the check at the top of the next
        // round proves that the next call added a condition.
        const TSqlCondition &condition = DatabaseView->Conditions.takeLast();
        EXPECT_EQ(condition.Fragment(), QLatin1String(c.fragment));
        EXPECT_EQ(condition.Values(), c.values) << c.header;
        EXPECT_EQ(Window->HeaderText(), QLatin1String(c.header));
        EXPECT_EQ(Window->GetViewKind(), 2);
    }
    EXPECT_TRUE(Messages.isEmpty());

    // Text that is no number must stop before the view is asked: no condition is added and one
    // message appears. The check just above makes sure that this message is the only one.
    Window->BrowseYearInDatabase(QStringLiteral("abc"));
    EXPECT_TRUE(DatabaseView->Conditions.isEmpty()) << "nothing is listed";
    EXPECT_EQ(Messages, QStringList({"'abc' is not a valid integer value"}));
}

TEST_F(MainFormCommandsTest, TheWelcomePagesCommandsOpenTheDatabaseSubViews)
{
    create();
    QSignalSpy album(DatabaseView->Command("actAlbumView"), &QAction::triggered);
    QSignalSpy custom(DatabaseView->Command("actNewCustomView"), &QAction::triggered);
    QSignalSpy search(DatabaseView->Command("actSearchView"), &QAction::triggered);
    for (int kind : {0, 1, 2, 3})
        Window->OpenDatabaseSubView(kind);
    // Four kinds give three triggers in all, so one of the kinds runs none of the three watched
    // commands.
    EXPECT_EQ(album.count() + custom.count() + search.count(), 3);
    EXPECT_EQ(custom.count(), 1);
    EXPECT_EQ(Window->GetViewKind(), 2);

    int asked = 0;
    // Replaces the maker of the wizard with one that counts and returns null, so the test sees the
    // request without a dialog opening.
    ToolFactory().AddToDatabase.Set([&asked](QWidget *, const QStringList &, const QString &) {
        ++asked;
        return std::unique_ptr<IAddToDatabaseWizard>();
    });
    Window->RunAddToDatabaseAssistant();
    // The factory is shared by the whole process and now holds a reference to the local counter,
    // so it is reset before the counter goes out of scope.
    ToolFactory().Reset();
    EXPECT_EQ(asked, 1);
}

TEST_F(MainFormCommandsTest, HelpAndTheWebItemsOpenTheirAddresses)
{
    UrlCatcher catcher;
    // Qt hands addresses of these schemes to the catcher's "open" slot instead of starting a
    // browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    create();
    Window->ShowHelpTopic(QStringLiteral("1020"));
    Window->actHelp->trigger();
    Window->VisitZelvarWebsite1->trigger();
    Window->Support1->trigger();
    // Handlers are registered for the whole process, so they are removed while the catcher still
    // exists and before other tests run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    const QString help = QStringLiteral("https://www.calverin-design.example/zelvar2/help/");
    // The order is that of the calls above. The topic "1020" becomes the fragment "#1020" of the
    // help address; the plain help command adds none.
    EXPECT_EQ(catcher.urls, QList<QUrl>({QUrl(help + QStringLiteral("#1020")), QUrl(help),
                                         QUrl(QStringLiteral("https://www.calverin-design.example/zelvar2")),
                                         QUrl(QStringLiteral("mailto:support@calverin-design.example"))}));
}

TEST_F(MainFormCommandsTest, TheVolumeControlIsTheProgramTheSettingNames)
{
    create();
    // Written after create(), so the command must read the setting when it is triggered.
    settings().WriteStringValue(TRegZelvar::rootKey() + QStringLiteral("\\Preferences"),
                                QStringLiteral("Mixer Program"), QStringLiteral("zv-no-such-mixer --tab 3"));
    Window->actVolume->trigger();
    // The message names the program only: "--tab 3" is split off as arguments.
    EXPECT_EQ(Messages, QStringList({"zv-no-such-mixer could not be started."}));
}

// The Play menu offers the volume control only when its program is there.
TEST_F(MainFormCommandsTest, ThePlayMenuOffersTheVolumeControlOnlyWhenItsProgramIsThere)
{
    create();
    const QString key = TRegZelvar::rootKey() + QStringLiteral("\\Preferences");
    // Only the first word is looked for: "sh" exists on a Unix system, so "sh -c true" shows the
    // item, whatever follows.
    for (const auto &[program, shown] : {std::pair{"zv-no-such-mixer --tab 3", false}, std::pair{"sh -c true", true}}) {
        settings().WriteStringValue(key, QStringLiteral("Mixer Program"), QLatin1String(program));
        // Emitted by hand, so the menu refreshes its items as it would on opening, without a popup
        // on the screen.
        emit Window->PlayEmbedItem->aboutToShow();
        EXPECT_EQ(Window->actVolume->isVisible(), shown) << program;
    }
}

// Every menu of the menu bar opens with Alt and a letter no other menu has; Alt+P
// opens Play.
TEST_F(MainFormCommandsTest, EveryMenuOfTheMenuBarHasALetterOfItsOwn)
{
    open();
    press(Qt::Key_F6);
    QStringList withoutLetter;
    // Matches an ampersand followed by a character that is neither an ampersand nor a space:
    // "&Play" has a letter, "A && B" has none. Hidden menus are skipped.
    for (QAction *menu : Window->menuBar()->actions())
        if (menu->isVisible() && !QRegularExpression(QStringLiteral("&[^&\\s]")).match(menu->text()).hasMatch())
            withoutLetter << menu->text();
    // Comparing with an empty list, rather than asking for isEmpty(), prints the offending menus
    // when it fails.
    EXPECT_EQ(withoutLetter, QStringList());
    EXPECT_EQ(zvtest::MnemonicClashes(Window.get()), QString());

    QTest::keyClick(Window.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(waitFor([this] { return QApplication::activePopupWidget() == Window->PlayEmbedItem; }))
        << "Alt+P opens Play";
    // An open popup would hold the input while the window is torn down. The check covers the case
    // where Alt+P opened nothing, since the expectation above does not end the test.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace
} // namespace mainformtest
