// The command list itself: the actions, their texts and keys, and the commands
// without a handler yet.

#include "CommandTestSupport.h"

#include "controls/ImageList.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/gui/FormTranslation.h"
#include "mainwindow/gui/ActionImages.h"

#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>

using namespace commandtest;

namespace {

// One row of the expected list. An empty Shortcut means the action has no key, and an empty
// Caption or Category is expected to be empty as well, not ignored.
struct ExpectedAction {
    const char *Name;
    const char *Category;
    const char *Caption;
    const char *Shortcut;
};

// The list in its order, as the English language file leaves it.
const ExpectedAction kExpected[] = {
    {"actAddToDBAssist", "Wizards", "Add To Database...", ""},
    {"actAddToDBAssistWithFile", "Wizards", "Add To Database...", ""},
    {"actBasicReport", "Tools", "Report Wizard...", ""},
    {"actAutoFitColumns", "Columns", "Auto-Fit", ""},
    {"actAddDirectoryToDatabase", "DBE Tools", "Add Selected Folder to Database...", ""},
    {"actAddDirectoryRecursivelyToDatabase", "DBE Tools", "Add Selected Folder Recursively to Database...",
     ""},
    {"actCDDBWizard", "Wizards", "CDDB Wizard...", "Ctrl+Shift+W"},
    {"actDBStatistics", "DBE Tools", "Statistics...", ""},
    {"actDTEWizard", "Wizards", "Tag Editor...", "Ctrl+E"},
    {"actExtractAttachedPictures", "Files", "Extract Attached Pictures", ""},
    {"actAddToDefaultPlaylist", "Playlist", "Add To Default Playlist", ""},
    {"actAddToNewPlaylist", "Playlist", "Add To New Playlist...", ""},
    {"actFRWizard", "Wizards", "File Rename Wizard...", "Ctrl+Shift+R"},
    {"actMPEGAnalyzer", "Tools", "MPEG Analyzer...", ""},
    {"actLyrics3TagEditor", "Tools", "Lyrics3 v2.0 Tag Editor...", "Ctrl+Shift+L"},
    {"actCDBWizard", "Wizards", "CD-Write Wizard...", ""},
    {"actBackup", "Tools", "Backup...", ""},
    {"actNewSTE", "Wizards", "Subtrack Editor...", "Ctrl+M"},
    {"actNewDBPic", "DBE Tools", "Add Pictures Wizard...", ""},
    {"actCopyFiles", "Files", "Copy Files...", ""},
    {"actDeleteCD", "Batch-Tools", "Delete CD", ""},
    {"actMoveFiles", "Files", "Move Files...", ""},
    {"actDeleteFiles", "Files", "Delete Files...", ""},
    {"actProperties", "Files", "Properties...", ""},
    {"actAbout", "Tools", "About...", ""},
    {"actFilenameChanger", "Tools", "Filename Changer...", ""},
    {"actSynchronizeTags", "Tools", "Merge ID3 Tags...", ""},
    {"actTagRemoveWizard", "Wizards", "Customize...", ""},
    {"actDuplicateFinder", "DBE Tools", "Find Duplicates...", ""},
    {"actSyncVolume", "DBE Tools", "Synchronize Volume...", ""},
    {"actRating", "Batch-Tools", "", ""},
    {"actDeleteTrack", "Batch-Tools", "Delete Track", ""},
    {"actReleaseType", "Batch-Tools", "", ""},
    {"actExportPlaylist", "Tools", "Export Playlist", ""},
    {"actRemapPath", "DBE Tools", "Remap Paths...", ""},
    {"actRemapFilename", "DBE Tools", "Remap Filename...", ""},
    {"actMarkAsUniqueRecord", "DBE Tools", "Mark As New Album", ""},
    {"actConfigureColumns", "Columns", "Configure Columns...", ""},
    {"actLoadColumns", "Columns", "Load...", ""},
    {"actSaveColumnsAs", "Columns", "Save As...", ""},
    {"actSaveColumns", "Columns", "Save...", ""},
    {"actApplyFrontCover", "Batch-Tools", "", ""},
    {"actAddToAlbum", "DBE Tools", "Add Files To Album...", ""},
    {"actSetAsAlbumPicture", "DBE Tools", "Set Album Picture From Tag", ""},
    {"actSwitchTagsCustom", "Batch-Tools", "Customize...", ""},
    {"actSwitchArtistTitle", "Batch-Tools", "Artist <->Title", ""},
    {"actAddAudioCD", "Wizards", "Add Audio CD...", ""},
    {"actSwitchArtistAlbum", "Batch-Tools", "Artist <-> Album", ""},
    {"actSwitchCommentTitle", "Batch-Tools", "Comment <-> Title", ""},
    {"actSwitchCommentRemix", "Batch-Tools", "Comment <-> Remix", ""},
    {"actLaunchDefaultApp", "", "Launch Default Application", ""},
    {"actSettings", "", "Settings...", ""},
    {"actDeleteID31", "Batch-Tools", "Delete ID3 v1.x Tags", ""},
    {"actDeleteID32", "Batch-Tools", "Delete ID3 v2.x Tags", ""},
    {"actDeleteL3", "Batch-Tools", "Delete Lyrics3 v2.0 Tags", ""},
    {"actDeleteOgg", "Batch-Tools", "Delete Ogg Vorbis Tags", ""},
    {"actDeleteAllTags", "Batch-Tools", "Delete All Tags", ""},
    {"actDeleteArtist", "Batch-Tools", "Delete Artist", ""},
    {"actDeleteTitle", "Batch-Tools", "Delete Title", ""},
    {"actDeleteAlbum", "Batch-Tools", "Delete Album", ""},
    {"actDeleteComment", "Batch-Tools", "Delete Comment", ""},
    {"actDeleteGenre", "Batch-Tools", "Delete Genre", ""},
    {"actDeleteRecYear", "Batch-Tools", "Delete Recording Year", ""},
    {"actDeleteRelYear", "Batch-Tools", "Delete Release Year", ""},
    {"actExportTags", "Batch-Tools", "Export Tags...", ""},
    {"actImportTags", "Batch-Tools", "Import Tags...", ""},
    {"actSetQuality", "Batch-Tools", "", ""},
    {"actDBManagement", "DBE Tools", "Database Management...", ""},
    {"SFVManagerAction", "Files", "SFV Checker...", ""},
    {"MoveUpAction", "", "Move Up", ""},
    {"MoveDownAction", "", "Move Down", ""},
    {"actMLWizard", "Wizards", "actMLWizard", ""},
    {"PlayInOrsenAction", "Orsen2", "Play", ""},
};

} // namespace

// Actions are compared by position, so a command added, removed or moved in the module needs the
// same change at the same place in kExpected.
TEST_F(CommandTest, TheListHoldsTheSeventyThreeCommandsInOrderWithTheirTextsAndKeys)
{
    const QList<QAction *> &actions = Module->MainActionList();
    // Has to stop the test on failure: the loop runs over the actions and indexes kExpected with
    // the same number, so a longer action list would read past the array.
    ASSERT_EQ(actions.size(), int(std::size(kExpected)));
    for (int i = 0; i < actions.size(); ++i) {
        const ExpectedAction &want = kExpected[i];
        QAction *a = actions[i];
        // Adds the expected name to each failure in this round, since the checks below would
        // otherwise not tell which row failed.
        SCOPED_TRACE(want.Name);
        EXPECT_EQ(a->objectName(), QString::fromLatin1(want.Name));
        EXPECT_EQ(a->property("category").toString(), QString::fromLatin1(want.Category));
        EXPECT_EQ(a->text(), QString::fromLatin1(want.Caption));
        // PortableText spells keys the same on every platform and in every language, as in
        // "Ctrl+Shift+W". An action without a key gives an empty string, which matches "".
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(want.Shortcut));
        EXPECT_FALSE(a->icon().isNull());
        // As a QObject child, each action is deleted together with the module, so a pointer to one
        // must not be kept beyond it.
        EXPECT_EQ(a->parent(), Module);
    }
}

TEST_F(CommandTest, TheHintsAreThoseOfTheLanguageFile)
{
    // A sample of the commands, not the whole list. Most hints differ from the caption, as with
    // actBackup, so a tooltip that merely fell back to the caption would fail here.
    const std::pair<const char *, const char *> hints[] = {
        {"actAddToDBAssist", "Add Items To The Database"},
        {"actAddToDBAssistWithFile", "Add Items To The Database"},
        {"actBasicReport", "Create a basic text, HTML or PDF report"},
        {"actAddDirectoryToDatabase", "Add the selected directory's contents to the database"},
        {"actDBStatistics", "Statistics..."},
        {"actAddToDefaultPlaylist", "Add the selected items to the default playlist"},
        {"actAddToNewPlaylist", "Add to new playlist"},
        {"actCDBWizard", "Burn your Audio Files on CD/CD-RW/DVD"},
        {"actBackup", "Backup your Settings, Databases and Templates"},
        {"actExportPlaylist", "Export Playlist"},
        {"actRemapPath", "Change the path for the selected files"},
        {"actTagRemoveWizard", "Remove Tags Wizard"},
    };
    for (const auto &[name, hint] : hints)
        EXPECT_EQ(action(name)->toolTip(), QString::fromUtf8(hint)) << name;
}

TEST_F(CommandTest, CaptionsAndHintsComeFromTheLanguageFile)
{
    // Both texts are overwritten first. Otherwise the checks would pass on what was set when the
    // module was built, even if the second translation did nothing.
    QAction *backup = action("actBackup");
    backup->setText(QStringLiteral("x"));
    backup->setToolTip(QStringLiteral("y"));
    FormTranslation::TranslateActions(*m_engine, Module);
    EXPECT_EQ(backup->text(), QStringLiteral("Backup..."));
    EXPECT_EQ(backup->toolTip(), QStringLiteral("Backup your Settings, Databases and Templates"));
    // Translating the actions must leave the module with its own object name.
    EXPECT_EQ(Module->objectName(), QStringLiteral("ActionDataModule"));
}

TEST_F(CommandTest, ThreeCommandsDoNothing)
{
    int created = 0;
    // Replaces the factory of the backup tool with one that counts and returns no window, so a
    // command wrongly wired to that tool shows up in created.
    ToolFactory().Backup.Set([&created](QWidget *) -> std::unique_ptr<IToolWindow> {
        ++created;
        return nullptr;
    });
    addFile(QStringLiteral("a.mp3"));
    for (const char *name : {"actAddToDefaultPlaylist", "actDuplicateFinder", "actMLWizard"})
        run(name);
    // On failure the message prints the texts that were shown, joined with "|".
    EXPECT_TRUE(Messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Main->Calls.isEmpty());
    EXPECT_TRUE(Main->BusyValues.empty());
    EXPECT_EQ(created, 0);
    // The added file is still selected, so the commands had something to work on and left the
    // selection as it was.
    EXPECT_EQ(m_list->GetSelectedCount(), 1);
}

// "Find Duplicates..." has no handler: it is offered disabled, whatever the list selects.
TEST_F(CommandTest, FindDuplicatesIsDisabledInEveryView)
{
    QAction *finder = Module->FindAction(QStringLiteral("actDuplicateFinder"));
    // The pointer is used on the next line, so a missing action must end the test here.
    ASSERT_NE(finder, nullptr);
    EXPECT_FALSE(finder->isEnabled());
    addFile(QStringLiteral("a.mp3"));
    for (int viewKind : {1, 2}) {
        // This call sets the enabled state from the selection. One file is selected in the list,
        // and the action must stay disabled for the explorer kind, 1, and the database kind, 2.
        Module->EnableForSelection(*m_list, viewKind);
        EXPECT_FALSE(finder->isEnabled()) << viewKind;
    }
}

// "Play" in the list's menu plays the row through the player, as a double click does.
TEST_F(CommandTest, PlayInTheListMenuPlaysTheFocusedRow)
{
    addFile(QStringLiteral("a.mp3"));
    run("PlayInOrsenAction");
    // Comparing the whole list checks two things: the player was started with focusFirst set, and
    // no other recorded call was made.
    EXPECT_EQ(Main->Calls, QStringList{QStringLiteral("PlayFromCurrentView(true)")});
    EXPECT_TRUE(Messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
}

// Ctrl+Shift+W was also the key of actAddToDefaultPlaylist, which made it ambiguous:
// Qt then runs neither action.
TEST_F(CommandTest, CtrlShiftWRunsTheCDDBWizardOnce)
{
    // Qt matches a shortcut through a widget that carries the action, and only in an active
    // window. The window therefore gets all the actions, is shown and is activated before a key is
    // sent.
    QMainWindow window;
    window.addActions(Module->MainActionList());
    window.resize(200, 100);
    window.show();
    // Showing a window is asynchronous; a key sent before it is exposed could be lost and make the
    // counts below meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // The spies count triggered signals from here on and are not reset between the two key
    // presses.
    QSignalSpy cddb(action("actCDDBWizard"), &QAction::triggered);
    QSignalSpy playlist(action("actAddToDefaultPlaylist"), &QAction::triggered);
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cddb.count(), 1);
    EXPECT_EQ(playlist.count(), 0);
    EXPECT_TRUE(action("actAddToDefaultPlaylist")->shortcut().isEmpty());

    // The key on both, as the list once had it: neither runs.
    action("actAddToDefaultPlaylist")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    // The counts run on from the first press, so 1 for the wizard and 0 for the playlist mean that
    // this press triggered neither action.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cddb.count(), 1);
    EXPECT_EQ(playlist.count(), 0);
}

TEST_F(CommandTest, CommandsOfLaterPartsSayTheyAreNotAvailable)
{
    addFile(QStringLiteral("a.mp3"));
    // Each message is the caption followed by ": not available yet.", which is why the three dots
    // of the caption stand before the colon.
    const std::pair<const char *, const char *> commands[] = {
        {"actFilenameChanger", "Filename Changer...: not available yet."},
        {"actExportTags", "Export Tags...: not available yet."},
        {"actSynchronizeTags", "Merge ID3 Tags...: not available yet."},
    };
    for (const auto &[name, text] : commands) {
        // Emptied in each round, so that the comparison sees the message of this command alone and
        // also fails if it shows two.
        Messages.clear();
        run(name);
        EXPECT_EQ(texts(), QStringList{QString::fromUtf8(text)}) << name;
    }
    // Stays empty only if none of these commands called SetBusy, not even with false.
    EXPECT_TRUE(Main->BusyValues.empty());
}

TEST_F(CommandTest, TheModuleListensAndIsTheProgramsCommandList)
{
    // The module made by the fixture is also the one the global accessor returns.
    EXPECT_EQ(ActionDataModule(), Module);
    // QUuid::fromString returns a null id for text it cannot parse, so this proves that the
    // listener name is a well-formed id and not the null one.
    EXPECT_TRUE(QUuid::fromString(Module->GetListenerName()).isNull() == false);
    // Copied now, because the module is deleted below and its name is needed for the comparison at
    // the end.
    const QString name = Module->GetListenerName();
    // Registered: removing it by name works once.
    EXPECT_NO_THROW(EventManager().Broadcast(ZvEvent::PlaylistsChangedPlayer));
    // Deleting the module must also clear the global pointer, or ActionDataModule() would return a
    // dangling one. The fixture's own pointer is set to null for the same reason.
    delete Module;
    Module = nullptr;
    EXPECT_EQ(ActionDataModule(), nullptr);
    Module = new TActionDataModule(Main.get());
    // Each module gets its own listener name, so a new one cannot be mistaken for the deleted one
    // by that name.
    EXPECT_NE(Module->GetListenerName(), name);
}

TEST_F(CommandTest, PicturesAndMenus)
{
    // The small list ends with the playlist pictures of the playlists pop-up.
    EXPECT_EQ(Module->SmallImageList->Count(), TActionDataModule::PasswordLockedPlaylistImage + 1);
    EXPECT_EQ(Module->ImageList2424->Width(), 24);
    // Count is the number of glyphs, so the large list holds one picture for each and a glyph's
    // value serves as its index.
    EXPECT_EQ(Module->ImageList2424->Count(), int(TActionGlyph::Count));
    EXPECT_EQ(Module->AppsImageList->Count(), 0);
    // Some pixels are drawn in every command picture but the blank one, and in the
    // playlist pictures.
    std::vector<int> drawnImages;
    // Starts at 1 because glyph 0 is the blank picture, which has no pixels to find.
    for (int i = 1; i < int(TActionGlyph::Count); ++i)
        drawnImages.push_back(i);
    // The playlist pictures are added by their own constants, since they lie outside the range of
    // the glyphs.
    for (int i : {TActionDataModule::PlaylistImage, TActionDataModule::LockedPlaylistImage,
                  TActionDataModule::PasswordLockedPlaylistImage})
        drawnImages.push_back(i);
    for (int i : drawnImages) {
        const QImage image = Module->SmallImageList->Image(i);
        bool drawn = false;
        // Both loops stop at the first pixel that is not fully transparent. An image without any
        // size leaves drawn false and so fails as well.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << i;
    }
    QMenu explorer;
    QMenu database;
    explorer.addAction(QStringLiteral("old"));
    // The entry "old" added above must be gone afterwards: building replaces the content of a menu
    // instead of adding to it. With no applications set up, both menus end up empty and disabled.
    Module->BuildAppLinkMenus(&explorer, &database);
    EXPECT_TRUE(explorer.actions().isEmpty());
    EXPECT_FALSE(explorer.isEnabled());
    EXPECT_FALSE(database.isEnabled());
    EXPECT_FALSE(Module->AppsToolbarPopupMenu->isEnabled());
    EXPECT_FALSE(Module->PlaylistsToolbarPopupMenu->isEnabled());
}

TEST_F(CommandTest, ListCommandsWorkOnTheActiveList)
{
    // Two rows, with only the second one selected: a.mp3 is at index 0 and b.mp3 at index 1.
    addFile(QStringLiteral("a.mp3"), ZvAudioType::MPEG, true, false);
    addFile(QStringLiteral("b.mp3"), ZvAudioType::MPEG, true, true);
    run("MoveUpAction");
    EXPECT_EQ(texts(), QStringList());
    // The name and the index are checked together: b.mp3 has moved from 1 to 0 and the selection
    // went with it, rather than staying on the row number.
    EXPECT_EQ(m_list->GetFirstSelectedFileName(), path(QStringLiteral("b.mp3")));
    EXPECT_EQ(m_list->GetLastSelectedIndex(), 0);
    run("MoveDownAction");
    // Moving down undoes the step, which takes b.mp3 from 0 back to 1.
    EXPECT_EQ(m_list->GetLastSelectedIndex(), 1);
    // Without an active list nothing happens.
    Main->ViewKind = 3;
    // With view kind 3 the fake returns null as the active container, so each of these commands
    // has to cope with a missing list.
    run("MoveUpAction");
    run("actAutoFitColumns");
    run("actSaveColumns");
    // Still 1, as the move down left it; had the move up reached the list, this would be 0.
    EXPECT_EQ(m_list->GetLastSelectedIndex(), 1);
}
