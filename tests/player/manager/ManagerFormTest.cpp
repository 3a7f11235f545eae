// The playlist manager window: its cards, the selection, new/edit/delete/import, the
// actions' states, dragging entries onto cards, pictures, hiding the window and its
// menu keys.
#include "ManagerTestSupport.h"

#include "player/gui/CLVDragVirtualStringTree.h"
#include "player/gui/PlaylistContentsModel.h"

#include "controls/CaptionPanel.h"
#include "controls/ContextMenuKey.h"
#include "controls/NewPlaylistDialogBaseForm.h"
#include "foundation/gui/TitlePanel.h"
#include "player/core/OrsenSettings.h"

#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

using namespace managertest;

namespace {

using PlaylistManagerTest = ManagerFixture;

// Encodes a one-colour picture in memory as a JPEG. JPEG is lossy, so a pixel read back need not
// equal the colour given here; callers compare with a tolerance instead. A failed save is reported
// with EXPECT because ASSERT cannot return from a function that yields a value.
QByteArray jpegOf(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes through this pointer, so the array is filled as soon
    // as the save has written to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 95));
    return bytes;
}

// A small JPEG whose frame header claims another size.
QByteArray claimingJpeg(quint16 width, quint16 height)
{
    // Only the header is altered below. The compressed data stay those of a 16 x 16 picture, so
    // the file is tiny whatever size it claims.
    QByteArray bytes = jpegOf(16, 16, Qt::blue);
    // FF C0 marks the frame header of a baseline JPEG, which holds the picture's size. The file
    // begins with another marker, so a real hit lies above 0, and -1 would mean that none was
    // found.
    const int sof = int(bytes.indexOf(QByteArray("\xFF\xC0", 2)));
    EXPECT_GT(sof, 0);
    // marker(2) length(2) precision(1) height(2) width(2)
    bytes[sof + 5] = char(height >> 8);
    // JPEG stores these numbers high byte first: a height of 4097 (0x1001) is written as 0x10,
    // then 0x01.
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// A tolerant test for pure red (255, 0, 0): compression and scaling may shift each channel a
// little, while fill colours such as white or a green still fail it.
bool reddish(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

} // namespace

// --- cards and selection -------------------------------------------------------------------

TEST_F(PlaylistManagerTest, TheCardsFollowTheStoreAndAddingSelectsTheNewCard)
{
    // The playlist() helper leaves the playlist it made selected, so after two calls the second
    // one must be both the module's selection and the name on the label.
    playlist(QStringLiteral("Rock"));
    TPlaylistItem *jazz = playlist(QStringLiteral("Jazz"));
    EXPECT_EQ(cardNames(), (QStringList{QStringLiteral("Rock"), QStringLiteral("Jazz")}));
    EXPECT_EQ(m_module->SelectedPlaylist(), jazz);
    EXPECT_EQ(m_form->SelectedPlaylistLabel->text(), QStringLiteral("Jazz"));

    // A rebuild shows the store again in store order, nothing selected.
    m_form->BuildPlaylistTree();
    EXPECT_EQ(cardNames(), (QStringList{QStringLiteral("Rock"), QStringLiteral("Jazz")}));
}

TEST_F(PlaylistManagerTest, SelectingACardLoadsItsEntriesAndTheLabel)
{
    // Rock gets two entries and Empty none, and Empty is selected when select() runs. The count of
    // 2 can therefore come only from loading Rock's entries, not from what the panel showed
    // before.
    TPlaylistItem *rock =
        playlist(QStringLiteral("Rock"), {QStringLiteral("/x/a.mp3"), QStringLiteral("/x/b.mp3")});
    playlist(QStringLiteral("Empty"));
    select(rock);
    EXPECT_EQ(m_module->SelectedPlaylist(), rock);
    EXPECT_EQ(m_form->SelectedPlaylistLabel->text(), QStringLiteral("Rock"));
    EXPECT_EQ(m_form->ContentsEmbedPanel->Model->TopLevelCount(), 2);
    EXPECT_TRUE(m_form->actProperties->isEnabled());

    // Row -1 stands for no card. The module's selection becomes null, the label falls back to a
    // translated text, and the details action goes off because it needs a playlist.
    m_form->SelectRow(-1);
    EXPECT_EQ(m_module->SelectedPlaylist(), nullptr);
    EXPECT_EQ(m_form->SelectedPlaylistLabel->text(), text("Orsen", 18));
    EXPECT_FALSE(m_form->actProperties->isEnabled());
}

// Two pairs of names differ only in case. The checks ask just for Alpha before Beta and alpha
// before beta, which holds both when capitals sort first (Alpha, Beta, alpha, beta) and when the
// two spellings of a name stand side by side.
TEST_F(PlaylistManagerTest, AHeaderClickSortsTheCardsByNameCaseSensitivelyEachWayInTurn)
{
    for (const char *name : {"beta", "Alpha", "alpha", "Beta"})
        playlist(QString::fromLatin1(name));
    // Beta is made last and so starts at the bottom. Sorting moves its card, which is why the
    // selection is looked up by playlist ID at the end and not by row number.
    const TPlaylistItem *kept = named(QStringLiteral("Beta"));
    select(kept);
    m_form->SortByName();
    const QStringList ascending = cardNames();
    EXPECT_EQ(ascending.size(), 4);
    // Case-sensitive: both spellings stay apart, each name before its successor.
    EXPECT_LT(ascending.indexOf(QStringLiteral("Alpha")), ascending.indexOf(QStringLiteral("Beta")));
    EXPECT_LT(ascending.indexOf(QStringLiteral("alpha")), ascending.indexOf(QStringLiteral("beta")));
    // The second call must give the exact mirror image of the first. No two names are equal, so
    // there are no ties whose order could differ between the two directions.
    m_form->SortByName();
    QStringList descending = cardNames();
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
    // The selection follows its card.
    EXPECT_EQ(m_form->Node(m_form->SelectedRow()).ID, kept->ID());
    EXPECT_EQ(m_module->SelectedPlaylist(), kept);
}

// --- deleting --------------------------------------------------------------------------------

TEST_F(PlaylistManagerTest, DeletingTheActivePlaylistLeavesNoneActiveAndSelectsTheFirst)
{
    // Second is made both active and selected, so its removal has to clear the active playlist and
    // find a new selection at the same time.
    TPlaylistItem *first = playlist(QStringLiteral("First"));
    TPlaylistItem *second = playlist(QStringLiteral("Second"));
    m_module->SetActive(second);
    select(second);
    // The counter is read before the deletion and later only has to be greater, so the test does
    // not depend on how many updates one deletion causes.
    const int updatesBefore = m_client->guiUpdates;

    // The fixture answers the question with No first. The list of questions must then hold exactly
    // one text, which shows that the user was asked even though nothing was removed.
    m_answerYes = false;
    m_form->DeleteSelectedPlaylist();
    EXPECT_EQ(m_module->PlaylistCount(), 2) << "No keeps the playlist";
    EXPECT_EQ(m_questions, QStringList{text("Orsen", 19)});

    // With Yes the active playlist goes and no other takes its place: the pointer is null and the
    // label shows the translated text for none. The selection does move on, to First on row 0.
    m_answerYes = true;
    m_form->DeleteSelectedPlaylist();
    EXPECT_EQ(m_module->PlaylistCount(), 1);
    EXPECT_EQ(m_module->ActivePlaylist(), nullptr);
    EXPECT_EQ(m_form->ActivePlaylistLabel->text(), text("Orsen", 17));
    EXPECT_EQ(m_module->SelectedPlaylist(), first);
    EXPECT_EQ(m_form->SelectedRow(), 0);
    EXPECT_EQ(m_form->SelectedPlaylistLabel->text(), QStringLiteral("First"));
    EXPECT_GT(m_client->guiUpdates, updatesBefore);

    // First was selected by the previous deletion, so this call removes the last playlist. Store,
    // cards, selection, label and entry list must then all be empty together, with nothing still
    // showing the deleted playlist.
    m_form->DeleteSelectedPlaylist();
    EXPECT_EQ(m_module->PlaylistCount(), 0);
    EXPECT_EQ(m_form->NodeCount(), 0);
    EXPECT_EQ(m_module->SelectedPlaylist(), nullptr);
    EXPECT_EQ(m_form->SelectedPlaylistLabel->text(), text("Orsen", 18));
    EXPECT_EQ(m_form->ContentsEmbedPanel->Model->TopLevelCount(), 0);
}

// Gone is made last and is therefore the selected card, so the first key press removes it. The
// selection then falls to the locked Kept, and the second press must leave that alone.
TEST_F(PlaylistManagerTest, TheDeleteKeyOnTheCardsRemovesAPlaylistButNotALockedOne)
{
    TPlaylistItem *kept = playlist(QStringLiteral("Kept"));
    kept->LockedState = TLockedState::lsLocked;
    playlist(QStringLiteral("Gone"));
    m_form->show();
    m_form->PlaylistTree->setFocus();
    QTest::keyClick(m_form->PlaylistTree, Qt::Key_Delete);
    EXPECT_EQ(cardNames(), QStringList{QStringLiteral("Kept")});
    // The lock was written into the playlist's field directly, not through an action, so the
    // action states are brought up to date before the key is pressed again.
    m_form->UpdatePlaylistActions();
    QTest::keyClick(m_form->PlaylistTree, Qt::Key_Delete);
    EXPECT_EQ(cardNames(), QStringList{QStringLiteral("Kept")});
    // Two key presses but one question: the locked playlist is refused before the user is asked
    // anything.
    EXPECT_EQ(m_questions.size(), 1);
}

// --- importing --------------------------------------------------------------------------------

TEST_F(PlaylistManagerTest, ImportingAFileTwiceMakesACopyNameAndTheCommentSaysWhence)
{
    // The songs are real files of 4096 zero bytes. The test needs them to exist, not to play.
    const QByteArray mp3 = QByteArray(4096, '\0');
    // The list file written below holds only its header line. The two entries come from
    // m_listNames, through which the fixture supplies the names that reading a list yields.
    m_listNames = {write(QStringLiteral("music/one.mp3"), mp3), write(QStringLiteral("music/two.mp3"), mp3)};
    const QString list = write(QStringLiteral("lists/Party Mix.m3u"), "#EXTM3U\n");
    // The chooser stands in for the file dialog. It captures the path by reference, so the string
    // must outlive each trigger that uses it.
    m_form->SetImportChooser([&](const QString &) { return list; });

    // The same file is imported twice. The first playlist takes the file's name without its
    // extension; that name is then in use, so the second becomes Copy of Party Mix.
    m_form->actImportPlaylist->trigger();
    m_form->actImportPlaylist->trigger();
    EXPECT_EQ(cardNames(), (QStringList{QStringLiteral("Party Mix"), QStringLiteral("Copy of Party Mix")}));
    const TPlaylistItem *copy = named(QStringLiteral("Copy of Party Mix"));
    ASSERT_NE(copy, nullptr);
    // The translated comment has a %s for the playlist's name. It must be filled with the final
    // name, including Copy of, and no placeholder may be left over.
    EXPECT_EQ(copy->Comment,
              text("Orsen", 12).replace(QStringLiteral("%s"), QStringLiteral("Copy of Party Mix")));
    EXPECT_FALSE(copy->Comment.contains(QStringLiteral("%s")));
    EXPECT_EQ(m_module->SelectedPlaylist(), copy);
    EXPECT_EQ(m_module->Settings().LastImportPath, QFileInfo(list).absolutePath());
    EXPECT_EQ(copy->EntryCount(), 2);
    EXPECT_EQ(m_form->ContentsEmbedPanel->Model->TopLevelCount(), 2);

    const QString other = write(QStringLiteral("lists/x.txt"), "not a playlist");
    // m_listNames still holds the two songs, so 0 entries below shows that they are not taken for
    // this file. A playlist named after the file, x, is made all the same.
    m_form->SetImportChooser([&](const QString &) { return other; });
    m_form->actImportPlaylist->trigger();
    const TPlaylistItem *plain = named(QStringLiteral("x"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->EntryCount(), 0);

    // Cancelling the file dialog makes nothing.
    m_form->SetImportChooser([](const QString &) { return QString(); });
    m_form->actImportPlaylist->trigger();
    // Three in all: Party Mix, its copy and x. The empty path returned by the chooser counts as a
    // cancelled dialog.
    EXPECT_EQ(m_module->PlaylistCount(), 3);
}

// --- the actions' states ------------------------------------------------------------------------

TEST_F(PlaylistManagerTest, TheEnabledActionsFollowSelectionLockAndEntries)
{
    const QString file = write(QStringLiteral("music/a.mp3"), QByteArray(512, '\0'));
    TPlaylistItem *normal = playlist(QStringLiteral("Normal"), {file, file});
    TPlaylistItem *locked = playlist(QStringLiteral("Locked"), {file});
    // The locks are set on the items after their cards were made. Each case below selects its card
    // anew, and the action states are read only after that.
    locked->LockedState = TLockedState::lsLocked;
    TPlaylistItem *secret = playlist(QStringLiteral("Secret"), {file});
    secret->LockedState = TLockedState::lsPasswordLocked;
    // The main program's playlist is made with the module's own name and comment for it. Its row
    // in the table differs from a normal one in a single respect: it can be neither locked nor
    // password-locked.
    TPlaylistItem *mainProgram = playlist(TOrsenDataModule::MainProgramPlaylistName(), {file},
                                          TOrsenDataModule::MainProgramPlaylistComment());
    TContentsEmbedPanel *panel = m_form->ContentsEmbedPanel;
    // The order of this list matters: the letter at position i in a case's string belongs to the
    // action at position i here. A new action needs a new letter at the same place in each string.
    const QList<std::pair<const char *, QAction *>> actions = {
        {"Lock", m_form->actLock},
        {"PasswordLock", m_form->actPasswordLock},
        {"Unlock", m_form->actUnlock},
        {"Remove", m_form->actDelete},
        {"EditDetails", m_form->actProperties},
        {"AddPicture", m_form->actAddReplacePicture},
        {"RemovePicture", m_form->actRemovePicture},
        {"AddFiles", panel->actAddFiles},
        {"AddFolders", panel->actAddDirectories},
        {"Copy", panel->actCopy},
        {"Move", panel->actMove},
        {"DeleteFiles", panel->actRemoveFile},
        {"ExportSelected", m_form->actExportEntirePlaylist},
        {"ExportTo", m_form->actExportDelegator},
        {"Play", m_form->actPlaylistsPlay},
    };
    // Only a dash has a meaning to the check, namely disabled; any other character means enabled.
    // The different letters just help the reader to see which action is on.
    struct Case {
        const char *name;
        TPlaylistItem *playlist;
        bool entrySelected;
        const char *enabled; // one letter per action above
    };
    // For example, the locked row has U at position 2 and E, X, Y at 12 to 14: a locked playlist
    // can be unlocked, exported and played, but not removed, edited or given files. Copy, Move and
    // DeleteFiles, positions 9 to 11, come on only for an unlocked playlist with an entry
    // selected.
    const Case cases[] = {
        {"no selection", nullptr, false, "---------------"},
        {"normal", normal, false, "LP-RDAFfo---EXY"},
        {"normal with entries", normal, true, "LP-RDAFfoCMTEXY"},
        {"locked", locked, true, "--U---------EXY"},
        {"password-locked", secret, true, "--U---------EXY"},
        {"main program's", mainProgram, false, "---RDAFfo---EXY"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.playlist)
            select(c.playlist);
        else
            m_form->SelectRow(-1);
        // The entry is selected after the card, because selecting a card loads its entries into
        // the list. Position 0 exists in each playlist used here.
        if (c.entrySelected)
            panel->ContentsTree->SelectPositions({0});
        const QString expected = QString::fromLatin1(c.enabled);
        // The string must have one character for each action, or at(i) in the loop would read past
        // its end. ASSERT stops the test before that can happen.
        ASSERT_EQ(expected.size(), actions.size());
        for (int i = 0; i < actions.size(); ++i)
            EXPECT_EQ(actions[i].second->isEnabled(), expected.at(i) != QLatin1Char('-')) << actions[i].first;
    }
}

// --- new and edit ------------------------------------------------------------------------------------

TEST_F(PlaylistManagerTest, NewPlaylistShowsItsCaptionCreatesThePlaylistAndSelectsItsCard)
{
    playlist(QStringLiteral("Existing"));
    QString caption;
    QString title;
    // This starts with the opposite of the expected value, so the test also fails if the dialog
    // never opens and the callback never runs.
    bool okAtStart = true;
    // The callback has to be registered before the action is triggered: the dialog is modal, and
    // the trigger does not return until it is closed. What the dialog shows is copied into local
    // variables and checked afterwards.
    onNextModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<TNewPlaylistDialogBaseForm *>(widget);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        title = dialog->ATTitlePanel->Title();
        okAtStart = dialog->OKButton->isEnabled();
        // The name is typed key by key, as a user would do it. OK is off at the start because the
        // name is empty, and the click below works only if the typing has enabled it.
        QTest::keyClicks(dialog->PlaylistNameComboBox->lineEdit(), QStringLiteral("Road Trip"));
        QTest::keyClicks(dialog->PlaylistCommentEdit, QStringLiteral("Summer"));
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    m_form->actNewPlaylist->trigger();
    EXPECT_EQ(caption, text("Orsen", 10));
    EXPECT_EQ(title, text("Orsen", 11));
    EXPECT_FALSE(okAtStart);
    const TPlaylistItem *made = named(QStringLiteral("Road Trip"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Comment, QStringLiteral("Summer"));
    EXPECT_EQ(m_module->SelectedPlaylist(), made);
    EXPECT_EQ(m_form->Node(m_form->SelectedRow()).ID, made->ID());

    // Cancel makes nothing.
    onNextModal([](QWidget *widget) { QTest::keyClick(widget, Qt::Key_Escape); });
    // The count stays at 2, Existing and Road Trip, as Escape leaves the dialog without making a
    // playlist.
    m_form->actNewPlaylist->trigger();
    EXPECT_EQ(m_module->PlaylistCount(), 2);
}

TEST_F(PlaylistManagerTest, EditDetailsShowsTheValuesWithOKEnabledAndWritesThemBack)
{
    TPlaylistItem *item = playlist(QStringLiteral("Old Name"), {}, QStringLiteral("Old comment"));
    const QString picture = write(QStringLiteral("pics/cover.jpg"), jpegOf(100, 100, Qt::red));
    // The old picture path names a file that was never written. The dialog must still show the
    // stored path, and the missing file must not keep OK disabled.
    item->PictureFilename = QStringLiteral("/gone/old.jpg");
    select(item);
    QStringList shown;
    // False here and true expected: as in the test above, a callback that never ran cannot pass
    // unnoticed.
    bool okAtStart = false;
    QString caption;
    onNextModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<TNewPlaylistDialogBaseForm *>(widget);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        shown << dialog->PlaylistNameComboBox->currentText() << dialog->PlaylistCommentEdit->text()
              << dialog->PlaylistLinkedPictureEdit->text();
        okAtStart = dialog->OKButton->isEnabled();
        // Selecting the old name first makes the typed text replace it instead of being added to
        // it.
        dialog->PlaylistNameComboBox->lineEdit()->selectAll();
        QTest::keyClicks(dialog->PlaylistNameComboBox->lineEdit(), QStringLiteral("New Name"));
        dialog->PlaylistCommentEdit->clear();
        QTest::keyClicks(dialog->PlaylistCommentEdit, QStringLiteral("New comment"));
        dialog->PlaylistLinkedPictureEdit->setText(picture);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    // Taken before the edit so that the check at the end can see that the client was told to
    // rebuild, without fixing how often.
    const int rebuilds = m_client->rebuilds;
    m_form->actProperties->trigger();
    EXPECT_EQ(caption, text("Orsen", 8));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Old Name"), QStringLiteral("Old comment"),
                                  QStringLiteral("/gone/old.jpg")}));
    EXPECT_TRUE(okAtStart);
    EXPECT_EQ(item->DisplayName, QStringLiteral("New Name"));
    EXPECT_EQ(item->Comment, QStringLiteral("New comment"));
    EXPECT_EQ(item->PictureFilename, picture);
    EXPECT_EQ(m_form->SelectedPlaylistLabel->text(), QStringLiteral("New Name"));
    // The new picture does exist on disk, so the card must have gained a thumbnail. This shows
    // that the edit reaches the card's picture and not just the stored path.
    EXPECT_FALSE(m_form->Node(m_form->SelectedRow()).Thumbnail.isNull());
    EXPECT_GT(m_client->rebuilds, rebuilds);
}

TEST(NewPlaylistDialogEditMode, KeepsOKEnabledForANameInUseButNotForAnEmptyOne)
{
    // The dialog is tested alone, without the manager. In edit mode a name in use must pass, since
    // the playlist being edited is itself in the list of names; here even another playlist's name,
    // Other, is let through, and only an empty name turns OK off.
    TNewPlaylistDialogBaseForm dialog(nullptr, true);
    dialog.SetPlaylistNames({QStringLiteral("Mine"), QStringLiteral("Other")});
    dialog.SetEditMode(QStringLiteral("Mine"), QStringLiteral("c"), QStringLiteral("/p.jpg"));
    EXPECT_TRUE(dialog.OKButton->isEnabled());
    dialog.PlaylistNameComboBox->setEditText(QStringLiteral("Other"));
    EXPECT_TRUE(dialog.OKButton->isEnabled());
    dialog.PlaylistNameComboBox->setEditText(QString());
    EXPECT_FALSE(dialog.OKButton->isEnabled());
    EXPECT_EQ(dialog.PlaylistPicture(), QStringLiteral("/p.jpg"));

    // Without the edit mode a name in use is refused, whatever its case.
    TNewPlaylistDialogBaseForm fresh;
    // The list holds Mine and the text is mine, so OK stays off only if the names are compared
    // without regard to case.
    fresh.SetPlaylistNames({QStringLiteral("Mine")});
    fresh.PlaylistNameComboBox->setEditText(QStringLiteral("mine"));
    EXPECT_FALSE(fresh.OKButton->isEnabled());
}

// --- hiding ------------------------------------------------------------------------------------------

TEST_F(PlaylistManagerTest, EscapeHidesTheWindowAndTheMainWindowsButtonComesUp)
{
    // The action flips this option, so it is set to false first; the next call then shows the
    // window whatever the default is.
    m_module->Settings().PlaylistManager = false;
    m_module->actPlaylistManagerExecute(); // shown, as the main window's button does
    ASSERT_TRUE(m_form->isVisible());
    ASSERT_TRUE(m_module->Settings().PlaylistManager);
    // The window has to be the active one for the key to be handled as it is in use. Activation
    // arrives through the event loop, which the wait below keeps running.
    m_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_FALSE(m_module->Settings().PlaylistManager);
    // The list is checked for being non-empty first, because last() may not be called on an empty
    // one. A final false means that the main window's button is up.
    ASSERT_FALSE(m_window.buttonDowns.isEmpty());
    EXPECT_FALSE(m_window.buttonDowns.last());
}

TEST_F(PlaylistManagerTest, ClosingOrMinimisingOnlyHidesTheWindow)
{
    // Set once before the loop. Each round ends with the option false again, so the next call to
    // the action shows the window anew.
    m_module->Settings().PlaylistManager = false;
    for (const char *how : {"close", "minimise"}) {
        SCOPED_TRACE(how);
        m_module->actPlaylistManagerExecute();
        ASSERT_TRUE(m_form->isVisible());
        // The name is wrapped in a QByteArray so that the characters are compared; == on two char
        // pointers would compare addresses.
        if (QByteArray(how) == "close")
            m_form->close();
        else
            m_form->setWindowState(Qt::WindowMinimized);
        EXPECT_FALSE(m_form->isVisible());
        EXPECT_FALSE(m_module->Settings().PlaylistManager);
        EXPECT_FALSE(m_window.buttonDowns.last());
        // Hiding must not destroy the form: the module still finds the very same object, which the
        // next round shows again.
        EXPECT_EQ(m_module->FindPlaylistManager(), m_form.get()) << "the window lives on";
    }
}

// --- dragging entries onto cards ------------------------------------------------------------------

class EntryDragTest : public ManagerFixture {
protected:
    // Builds the starting point for the drag tests: four entries in Source, one in Target, and the
    // first three of Source selected. The base class runs first because it provides the form and
    // the module used here.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        m_source =
            playlist(QStringLiteral("Source"), {QStringLiteral("/m/1.mp3"), QStringLiteral("/m/2.mp3"),
                                                QStringLiteral("/m/3.mp3"), QStringLiteral("/m/4.mp3")});
        // The first entry gets a subtrack, so that the move test can show that the entry arrives
        // in the target without it.
        m_source->EntryCollection.GetEntry(0)->MixEntryCollection.AddMixEntry(
            QStringLiteral("a"), QStringLiteral("t"), QString(), QString(), QString(), 0, 0, 10, 3);
        m_target = playlist(QStringLiteral("Target"), {QStringLiteral("/m/old.mp3")});
        // Making Target selected its card, so Source has to be selected again before rows of its
        // entry list can be. Rows 0 to 2 are chosen; 4.mp3 stays out and must remain in Source
        // after a move.
        select(m_source);
        m_form->ContentsEmbedPanel->ContentsTree->SelectPositions({0, 1, 2});
    }
    // Lists the file names in stored order, so a comparison checks the sequence of the entries as
    // well as their number.
    QStringList files(const TPlaylistItem *item) const
    {
        QStringList out;
        for (int i = 0; i < item->EntryCount(); ++i)
            out << item->EntryCollection.GetEntry(i)->Filename;
        return out;
    }

    // Both items belong to the playlist store; the test only points at them and never deletes
    // them.
    TPlaylistItem *m_source = nullptr;
    TPlaylistItem *m_target = nullptr;
};

TEST_F(EntryDragTest, WithShiftTheEntriesMoveWithPlayCounterZeroAndNoSubtracks)
{
    // Cards are addressed by row, so the row is looked up from the playlist's ID. The second
    // argument of DropEntriesOn stands for the Shift key: true moves, false copies.
    const int row = m_form->RowOf(m_target->ID());
    ASSERT_TRUE(m_form->CanDropEntriesOn(row));
    m_form->DropEntriesOn(row, true);
    EXPECT_EQ(files(m_target), (QStringList{QStringLiteral("/m/old.mp3"), QStringLiteral("/m/1.mp3"),
                                            QStringLiteral("/m/2.mp3"), QStringLiteral("/m/3.mp3")}));
    // Index 0 is old.mp3, which was there before; the dropped entries follow at 1 to 3. Play
    // counter and subtracks start afresh, while rating, year and artist must come along: /m/1.mp3
    // still has Artist of 1.
    for (int i = 1; i < 4; ++i) {
        const TPlaylistEntryItem *entry = m_target->EntryCollection.GetEntry(i);
        EXPECT_EQ(entry->PlayCounter, 0u);
        EXPECT_EQ(entry->MixEntryCollection.Count(), 0);
        EXPECT_EQ(entry->Rating, 3);
        EXPECT_EQ(entry->Year, 2001);
        EXPECT_EQ(entry->Artist, QStringLiteral("Artist of ") + QFileInfo(entry->Filename).baseName());
    }
    EXPECT_EQ(files(m_source), QStringList{QStringLiteral("/m/4.mp3")});
    // Source is still the selected playlist, so the list on the screen must shrink with it, from
    // four rows to one.
    EXPECT_EQ(m_form->ContentsEmbedPanel->Model->TopLevelCount(), 1);
}

TEST_F(EntryDragTest, WithoutShiftTheyStayHereToo)
{
    // Without Shift the three selected entries are copied: Target grows from 1 to 4 and Source
    // keeps its 4.
    m_form->DropEntriesOn(m_form->RowOf(m_target->ID()), false);
    EXPECT_EQ(m_target->EntryCount(), 4);
    EXPECT_EQ(m_source->EntryCount(), 4);
}

TEST_F(EntryDragTest, APasswordLockedCardRefusesThemAPlainLockedOneTakesThem)
{
    const int row = m_form->RowOf(m_target->ID());
    m_target->LockedState = TLockedState::lsPasswordLocked;
    EXPECT_FALSE(m_form->CanDropEntriesOn(row));
    // The drop is called although the card has just refused it. DropEntriesOn must make the check
    // itself and change neither playlist, whatever its caller did.
    m_form->DropEntriesOn(row, true);
    EXPECT_EQ(m_target->EntryCount(), 1);
    EXPECT_EQ(m_source->EntryCount(), 4);

    // A plain lock does not keep entries out: the same drop now brings Target from 1 to 4.
    m_target->LockedState = TLockedState::lsLocked;
    EXPECT_TRUE(m_form->CanDropEntriesOn(row));
    m_form->DropEntriesOn(row, false);
    EXPECT_EQ(m_target->EntryCount(), 4);
    // Nor does a card take entries from its own playlist.
    EXPECT_FALSE(m_form->CanDropEntriesOn(m_form->RowOf(m_source->ID())));
}

// Moving would take entries out of the locked source, so the request to move becomes a copy:
// Target gets its three and Source still has four.
TEST_F(EntryDragTest, ALockedSourceIsCopiedFromEvenWithShift)
{
    m_source->LockedState = TLockedState::lsLocked;
    m_form->DropEntriesOn(m_form->RowOf(m_target->ID()), true);
    EXPECT_EQ(m_target->EntryCount(), 4);
    EXPECT_EQ(m_source->EntryCount(), 4);
}

TEST_F(EntryDragTest, TheMouseDraggingSelectedRowsOntoACardDropsThere)
{
    // The form is given a size and shown before any position is read, because the rectangles of
    // rows and cards depend on the finished layout.
    m_form->resize(962, 500);
    m_form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->PlaylistTree->setColumnHidden(0, false);
    QWidget *entries = m_form->ContentsEmbedPanel->ContentsTree->viewport();
    QWidget *cards = m_form->PlaylistTree->viewport();
    const QRect targetCard = m_form->PlaylistTree->visualRect(
        m_form->PlaylistTree->model()->index(m_form->RowOf(m_target->ID()), 1));
    // The card and the entries lie in different viewports, so the target point is kept in global
    // coordinates, which both can be mapped to and from.
    const QPoint onCard = cards->mapToGlobal(targetCard.center());
    const QRect firstRow =
        m_form->ContentsEmbedPanel->ContentsTree->visualRect(m_form->ContentsEmbedPanel->Model->index(0, 1));
    const QPoint pressAt = firstRow.center();
    // All the events go to the entry list, even those over the card: while a button is held, the
    // widget that was pressed keeps receiving the mouse. The local position is mapped from the
    // global one and may lie outside the list.
    auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(type, entries->mapFromGlobal(global), global, Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(entries, &event);
    };
    // The press comes without Shift and on row 0, one of the selected rows. Shift is held only for
    // the move and the release, so the choice between moving and copying must not depend on the
    // press.
    send(QEvent::MouseButtonPress, entries->mapToGlobal(pressAt), Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseMove, onCard, Qt::LeftButton, Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, onCard, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(m_target->EntryCount(), 4);
    EXPECT_EQ(files(m_source), QStringList{QStringLiteral("/m/4.mp3")});
    // A null pointer means that no override cursor is set, so the drag has left no special cursor
    // behind for the rest of the program.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- pictures ------------------------------------------------------------------------------------

TEST_F(PlaylistManagerTest, AWideJpegBecomesACentredThumbnailOfItsShape)
{
    // To fit 64 x 64 the picture is scaled by 64/500, so its 300 rows become 38.4, rounded to 38.
    // The 26 rows left over are split into 13 above and 13 below, which puts the picture on rows
    // 13 to 50.
    const QString file = write(QStringLiteral("pics/wide.jpg"), jpegOf(500, 300, Qt::red));
    const QColor fill(10, 200, 30);
    const QImage thumbnail = TPlaylistManagerForm::MakeThumbnail(file, fill);
    ASSERT_EQ(thumbnail.size(), QSize(64, 64));
    // 64 x 38 of picture, 13 rows of fill above and below.
    for (int x : {0, 32, 63}) {
        // Rows 12 and 13, and 50 and 51, are the two edges of the picture, so an error of one row
        // in size or position shows. The fill must match exactly, the picture only roughly.
        EXPECT_EQ(QColor(thumbnail.pixel(x, 12)), fill) << x;
        EXPECT_TRUE(reddish(thumbnail.pixel(x, 13))) << x;
        EXPECT_TRUE(reddish(thumbnail.pixel(x, 50))) << x;
        EXPECT_EQ(QColor(thumbnail.pixel(x, 51)), fill) << x;
    }
}

TEST_F(PlaylistManagerTest, APictureClaimingHugeSizeOrNoPictureAtAllGetsNoThumbnail)
{
    // The claimed sizes pass the limit in different ways: 4097 x 4097 is 16,785,409 pixels, just
    // above 4096 x 4096 = 16,777,216, while 20000 x 900 is 18,000,000 with one short side, so the
    // area counts and not the height alone.
    struct Claim {
        quint16 width;
        quint16 height;
        bool headerReadable;
    };
    // libjpeg itself refuses sides above 65,500; the rest is the 16-megapixel limit's.
    const Claim claims[] = {
        {65535, 65535, false}, {65500, 65500, true}, {4097, 4097, true}, {20000, 900, true}};
    QString huge;
    for (const Claim &claim : claims) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(claim.width).arg(claim.height).toStdString());
        // The width is part of the name, so each claim gets its own file. After the loop the
        // variable still holds the last one, 20000 x 900, which the playlist further down uses.
        huge = write(QStringLiteral("pics/huge%1.jpg").arg(claim.width),
                     claimingJpeg(claim.width, claim.height));
        // Proves that the header can be read and gives the claimed size. The null thumbnail below
        // is then a refusal of that size and not a failure to parse the file.
        if (claim.headerReadable)
            EXPECT_EQ(QImageReader(huge).size(), QSize(claim.width, claim.height));
        EXPECT_TRUE(TPlaylistManagerForm::MakeThumbnail(huge, Qt::white).isNull());
    }
    // Just below the limit the header is believed and the picture decoded.
    const QString fits = write(QStringLiteral("pics/fits.jpg"), jpegOf(2000, 1000, Qt::red));
    EXPECT_FALSE(TPlaylistManagerForm::MakeThumbnail(fits, Qt::white).isNull());
    const QString junk = write(QStringLiteral("pics/junk.jpg"), "not a picture");
    EXPECT_TRUE(TPlaylistManagerForm::MakeThumbnail(junk, Qt::white).isNull());

    TPlaylistItem *item = playlist(QStringLiteral("Huge"));
    // The path is written into the item directly, so the cards are rebuilt to pick it up. The card
    // must keep the path even though it has no thumbnail to show.
    item->PictureFilename = huge;
    m_form->BuildPlaylistTree();
    EXPECT_TRUE(m_form->Node(0).Thumbnail.isNull());
    EXPECT_EQ(m_form->Node(0).PictureFilename, huge);
}

TEST_F(PlaylistManagerTest, PicturesAreAddedRemovedAndTheColumnFollowsTheOption)
{
    const QString file = write(QStringLiteral("pics/square.jpg"), jpegOf(80, 80, Qt::red));
    TPlaylistItem *item = playlist(QStringLiteral("Pics"));
    m_form->SetPictureChooser([&](const QString &) { return file; });
    m_form->actAddReplacePicture->trigger();
    EXPECT_EQ(item->PictureFilename, file);
    EXPECT_FALSE(m_form->Node(0).Thumbnail.isNull());
    // DrawActivePlaylistPicture works from the active playlist, not the selected one, so the item
    // is made active before the cover is asked for.
    m_module->SetActive(item);
    QImage cover;
    EXPECT_TRUE(m_form->DrawActivePlaylistPicture(cover));
    EXPECT_EQ(cover.size(), QSize(64, 64));

    m_form->actRemovePicture->trigger();
    EXPECT_TRUE(item->PictureFilename.isEmpty());
    EXPECT_TRUE(m_form->Node(0).Thumbnail.isNull());
    EXPECT_FALSE(m_form->DrawActivePlaylistPicture(cover));

    // Each trigger flips the option; off hides the picture column.
    for (int flip = 0; flip < 2; ++flip) {
        // Two flips cover both directions whatever the option's first value. If pictures were on
        // before, the trigger turns them off and the column must be hidden, so the hidden state
        // equals the old value.
        const bool before = m_module->Settings().PicturesInPLM;
        m_form->actPictures->trigger();
        EXPECT_EQ(m_module->Settings().PicturesInPLM, !before);
        EXPECT_EQ(m_form->PlaylistTree->isColumnHidden(0), before);
    }
    // Two flips restore the first value, which may be on; if so, one more trigger turns pictures
    // off before the final check.
    if (m_module->Settings().PicturesInPLM)
        m_form->actPictures->trigger();
    EXPECT_TRUE(m_form->PlaylistTree->isColumnHidden(0)) << "pictures off hides the picture column";
}

TEST_F(PlaylistManagerTest, TranslationNamesTheColumnsAndTheRemoveItem)
{
    // Expected texts are fetched from the language by section and number, so the test does not
    // repeat the wording. The window title is the exception and is compared with a literal.
    m_form->Translate();
    EXPECT_EQ(m_form->PlaylistTree->model()->headerData(0, Qt::Horizontal).toString(),
              text("Playlist Columns", 1));
    EXPECT_EQ(m_form->PlaylistTree->model()->headerData(1, Qt::Horizontal).toString(),
              text("Playlist Columns", 2));
    EXPECT_EQ(m_form->actDelete->text(), text("Misc", 1));
    EXPECT_EQ(m_form->EntryCountFormat(), text("Orsen", 34));
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Orsen - Playlist Manager"));
}

TEST_F(PlaylistManagerTest, TheCardsShowTheThumbnailOrAnEmptyBoxAndTheLockSymbols)
{
    // The three playlists land on rows 0, 1 and 2: open with a picture, locked, and
    // password-locked. Picture and locks are set on the items directly, so the cards are rebuilt
    // afterwards.
    const QString cover = write(QStringLiteral("pics/red.jpg"), jpegOf(80, 80, Qt::red));
    TPlaylistItem *open = playlist(QStringLiteral("Open"));
    open->PictureFilename = cover;
    playlist(QStringLiteral("Locked"))->LockedState = TLockedState::lsLocked;
    playlist(QStringLiteral("Secret"))->LockedState = TLockedState::lsPasswordLocked;
    m_form->BuildPlaylistTree();
    // The boxes are drawn in the picture column, which the option can hide, so the option is
    // switched on if it is off.
    if (!m_form->actPictures->isChecked())
        m_form->actPictures->trigger();
    m_form->resize(962, 500);
    m_form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    const QImage shot = m_form->PlaylistTree->viewport()->grab().toImage();
    // Works out where a card's 64 x 64 box lies: 4 pixels below the top of the cell, and centred
    // in the cell's width less 4. In a cell 84 wide, (84 - 4 - 64) / 2 puts it 8 pixels from the
    // left.
    auto boxOf = [&](int row) {
        const QRect cell = m_form->PlaylistTree->visualRect(m_form->PlaylistTree->model()->index(row, 0));
        return QRect(cell.left() + (cell.width() - 4 - 64) / 2, cell.top() + 4, 64, 64);
    };
    // The lock symbol fills the last 18 x 18 pixels at the box's lower right corner; x and y count
    // from that symbol's top left. QRect::right() is the last column inside, hence the + 1: a box
    // from 8 to 71 puts the symbol at 54.
    auto lockPixel = [&](int row, int x, int y) {
        const QRect box = boxOf(row);
        return QColor(shot.pixel(box.right() + 1 - 18 + x, box.bottom() + 1 - 18 + y));
    };
    // The thumbnail of the open playlist, an empty striped box for the others.
    EXPECT_TRUE(reddish(shot.pixel(boxOf(0).center())));
    EXPECT_EQ(QColor(shot.pixel(boxOf(1).topLeft() + QPoint(10, 10))), m_form->StripeColor);
    EXPECT_EQ(QColor(shot.pixel(boxOf(1).topLeft())), m_form->BoxBorderColor);
    // Lock symbol 0 (a gold padlock) and 1 (the same with a red keyhole); none on the open card.
    const QColor gold(230, 180, 40);
    // The point (4, 12) lies on the padlock's body and is gold for both locks. The point (7, 10)
    // lies on the keyhole and tells them apart: red for the password lock, still gold for the
    // plain one.
    EXPECT_NE(lockPixel(0, 4, 12), gold);
    EXPECT_EQ(lockPixel(1, 4, 12), gold);
    EXPECT_EQ(lockPixel(2, 4, 12), gold);
    EXPECT_GT(lockPixel(2, 7, 10).red(), 150);
    EXPECT_LT(lockPixel(2, 7, 10).green(), 80);
    EXPECT_EQ(lockPixel(1, 7, 10).green(), gold.green());
}

TEST_F(PlaylistManagerTest, TheSwitchesAreStoredAndTheWindowHandsTheSkipKeysBack)
{
    // The options are read first and compared with their opposite, so the test holds whatever the
    // defaults are.
    const bool repeat = m_module->Settings().RepeatPlaylist;
    m_form->actRepeatPlaylist->trigger();
    EXPECT_EQ(m_module->Settings().RepeatPlaylist, !repeat);
    EXPECT_EQ(m_form->GetRepeatPlaylist(), !repeat);
    const bool filter = m_module->Settings().QuickFilter;
    // A child of a hidden window is never visible, so the form has to be shown before the filter
    // panel's visibility means anything.
    m_form->show();
    m_form->actQuickFilter->trigger();
    EXPECT_EQ(m_module->Settings().QuickFilter, !filter);
    EXPECT_EQ(m_form->ContentsEmbedPanel->QuickSearchFECaptionPanel->isVisible(), !filter);

    // The two events are sent directly, so the outcome does not hang on the window system.
    // sendEvent handles them at once and does not take ownership, so they can live on the stack.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_form.get(), &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_form.get(), &deactivate);
    ASSERT_GE(m_window.skipShortcuts.size(), 2);
    // Showing the form may already have added values, so only the last two count: false when the
    // manager becomes active, true when it is left. The main window thus gives up its skip keys
    // just while the manager is in use.
    EXPECT_EQ(m_window.skipShortcuts.mid(m_window.skipShortcuts.size() - 2), (QList<bool>{false, true}));
}

// The quick filter reads as one: a funnel on its button (a question mark read as Help),
// a caption over the panel, and a close button there that hides it as the button does.
TEST_F(PlaylistManagerTest, TheQuickFilterHasAFunnelACaptionAndACloseButton)
{
    // The icon is drawn at 24 x 24 and judged by its shape. Only nearly opaque, nearly white
    // pixels count as the symbol, which leaves out the button's own colours and the soft edges.
    const QImage glyph = m_form->actQuickFilter->icon().pixmap(24, 24, QIcon::Active).toImage();
    // The white symbol's rows: one unbroken run, widest at its top.
    QList<int> widths;
    for (int y = 0; y < glyph.height(); ++y) {
        int white = 0;
        for (int x = 0; x < glyph.width(); ++x) {
            const QColor c = glyph.pixelColor(x, y);
            white += c.alpha() > 200 && c.red() > 220 && c.green() > 220 && c.blue() > 220 ? 1 : 0;
        }
        widths << white;
    }
    const auto first = std::find_if(widths.begin(), widths.end(), [](int w) { return w > 0; });
    // Searching from the back and taking base() gives the place just after the last row with white
    // in it. For widths 0 0 9 7 3 0, first is at index 2 and last at 5, so the range holds 9 7 3.
    const auto last = std::find_if(widths.rbegin(), widths.rend(), [](int w) { return w > 0; }).base();
    // With no white pixel at all, first would be the end and last the beginning. Stopping here
    // keeps such an empty glyph from being read through *first below.
    ASSERT_LT(first, last);
    // A row of zero width inside the range would be a gap, as between the hook and the dot of a
    // question mark.
    EXPECT_TRUE(std::all_of(first, last, [](int w) { return w > 0; })) << "the symbol is in one piece";
    EXPECT_EQ(*std::max_element(first, last), *first) << "widest at the top";

    // Switched off first, so that the trigger opens the panel rather than closing it.
    m_module->Settings().QuickFilter = false;
    m_form->show();
    m_form->actQuickFilter->trigger();
    TFECaptionPanel *panel = m_form->ContentsEmbedPanel->QuickSearchFECaptionPanel;
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Caption(), QStringLiteral("Quick Filter"));
    EXPECT_TRUE(panel->CaptionBar()->isVisible());
    // The panel's own close button must do more than hide the panel: the action is unchecked and
    // the option stored as off, so that button, option and panel agree.
    QTest::mouseClick(panel->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(m_form->actQuickFilter->isChecked());
    EXPECT_FALSE(m_module->Settings().QuickFilter);
}

// A card counts the entries its playlist has now: entries added from outside (the bus's
// way in) redraw the card on the screen, whether its playlist is the selected one or not.
TEST_F(PlaylistManagerTest, ACardsEntryCountFollowsEntriesAddedFromOutside)
{
    const QStringList four = {QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"),
                              QStringLiteral("/m/c.mp3"), QStringLiteral("/m/d.mp3")};
    // Both playlists start with four entries. Other is made last and would be selected, so Shown
    // is selected again; the loop then covers one selected card and one that is not.
    TPlaylistItem *shown = playlist(QStringLiteral("Shown"), four);
    TPlaylistItem *other = playlist(QStringLiteral("Other"), four);
    select(shown);
    m_form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
    QCoreApplication::processEvents();
    // What the screen holds of the card, and what a paint of it now draws.
    const auto card = [this](const TPlaylistItem *playlist) {
        QTreeView *tree = m_form->PlaylistTree;
        const QRect r = tree->visualRect(tree->model()->index(m_form->RowOf(playlist->ID()), 1));
        // The card's rectangle is relative to the tree's viewport, while the screen grab counts
        // from the form's corner, so the point is mapped over.
        const QPoint at = tree->viewport()->mapTo(m_form.get(), r.topLeft());
        const QImage screen = m_form->screen()
                                  ->grabWindow(m_form->winId(), at.x(), at.y(), r.width(), r.height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        // Both pictures are brought to the same format because the comparison of two QImages also
        // takes their format into account.
        const QImage fresh = tree->viewport()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
        return std::make_pair(screen, fresh);
    };
    for (TPlaylistItem *target : {shown, other}) {
        SCOPED_TRACE(target->DisplayName.toStdString());
        const QImage before = card(target).first;
        // Screen and fresh paint must agree before anything is added; otherwise a difference found
        // later would say nothing about the entries.
        ASSERT_EQ(before, card(target).second) << "the screen shows the card as drawn";
        for (const QString &file : four) {
            TOrsenEntryValues values;
            // The suffix gives each added entry a name not yet in the playlist: /m/a.mp3 becomes
            // /m/a.mp3.again.mp3. Four old and four new entries make the 8 checked below.
            values.FileName = file + QStringLiteral(".again.mp3");
            values.Title = QStringLiteral("More");
            ASSERT_NE(m_module->AddItemToPlaylist(target->DisplayName, values, false, false), nullptr);
        }
        ASSERT_EQ(target->EntryCount(), 8);
        // A repaint is only queued when it is asked for, so the event loop has to run before the
        // screen is read again. Nothing here asks for a repaint; that has to come from adding the
        // entries.
        QCoreApplication::processEvents();
        const auto [screen, fresh] = card(target);
        EXPECT_NE(screen, before) << "the card still shows 4 entries";
        EXPECT_EQ(screen, fresh);
    }
    // The entry list belongs to the selected playlist, Shown, and must have followed its additions
    // too: 8 rows.
    EXPECT_EQ(m_form->ContentsEmbedPanel->Model->TopLevelCount(), 8);
}

TEST_F(PlaylistManagerTest, APlaylistAddedByAnotherProgramGetsACardWithoutTakingTheSelection)
{
    TPlaylistItem *mine = playlist(QStringLiteral("Mine"));
    // The playlist object's way in: straight into the store, then the module's notice.
    TPlaylistItem *theirs =
        m_module->PlaylistHandler().PlaylistCollection.Add(QStringLiteral("Theirs"), QString(), QString());
    // The notice is given twice for the same ID on purpose: the second must not add another card.
    // The selection stays with Mine, unlike when a playlist is made in the manager itself.
    m_module->OnAddPlaylist(theirs->ID());
    m_module->OnAddPlaylist(theirs->ID());
    EXPECT_EQ(cardNames(), (QStringList{QStringLiteral("Mine"), QStringLiteral("Theirs")}));
    EXPECT_EQ(m_module->SelectedPlaylist(), mine);
}

TEST_F(PlaylistManagerTest, AnUnreadablePlaylistFileIsSaidAndMakesNoPlaylist)
{
    // This switch makes the fixture's reading of lists fail, whatever the file holds. The import
    // must then stop before a playlist is made and give exactly one warning, which names the file.
    m_listUnreadable = true;
    const QString list = write(QStringLiteral("lists/broken.pls"), "[playlist]\n");
    m_form->SetImportChooser([&](const QString &) { return list; });
    m_form->actImportPlaylist->trigger();
    EXPECT_EQ(m_module->PlaylistCount(), 0);
    EXPECT_EQ(m_world.Count(TMessageKind::Warning), 1) << m_world.AllTexts().toStdString();
    EXPECT_TRUE(m_world.AllTexts().contains(QStringLiteral("broken.pls")));
}

TEST_F(PlaylistManagerTest, CancellingNewPlaylistKeepsTheSelectedCardsPicture)
{
    const QString cover = write(QStringLiteral("pics/keep.jpg"), jpegOf(64, 64, Qt::red));
    TPlaylistItem *item = playlist(QStringLiteral("Pictured"));
    m_form->SetPictureChooser([&](const QString &) { return cover; });
    m_form->actAddReplacePicture->trigger();
    ASSERT_FALSE(m_form->Node(m_form->RowOf(item->ID())).Thumbnail.isNull());
    // The dialog for a new playlist is opened while a card with a picture is selected. Leaving it
    // with Escape must change neither the stored path nor the thumbnail on that card.
    onNextModal([](QWidget *widget) { QTest::keyClick(widget, Qt::Key_Escape); });
    m_form->actNewPlaylist->trigger();
    EXPECT_EQ(item->PictureFilename, cover);
    EXPECT_FALSE(m_form->Node(m_form->RowOf(item->ID())).Thumbnail.isNull());
}

// Shift+F10 opens the menu of the cards and of the entry list for their current
// rows, as the Menu key and a right click do.
TEST_F(PlaylistManagerTest, ShiftF10OpensTheMenusOfTheCardsAndTheEntries)
{
    // The handling of Shift+F10 comes from this call, so it has to be made before the keys are
    // sent.
    ContextMenuKey::Install();
    select(playlist(QStringLiteral("Rock"), {QStringLiteral("/x/a.mp3"), QStringLiteral("/x/b.mp3")}));
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    const struct {
        const char *name;
        QTreeView *tree;
        QMenu *menu;
    } cases[] = {
        {"cards", m_form->PlaylistTree, m_form->LeftPopupMenu},
        {"entries", m_form->ContentsEmbedPanel->ContentsTree, m_form->ContentsEmbedPanel->GridPopupMenu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.tree->model()->rowCount(), 0);
        c.tree->setFocus();
        // The menu opens for the current row, so one is set first; the row count is checked above
        // because index(0, 0) of an empty model would be invalid.
        c.tree->setCurrentIndex(c.tree->model()->index(0, 0));
        QTest::keyClick(c.tree, Qt::Key_F10, Qt::ShiftModifier);
        QWidget *shown = QApplication::activePopupWidget();
        ASSERT_NE(shown, nullptr) << "no menu";
        EXPECT_EQ(shown, c.menu);
        // Closed before the next round, so that the check there cannot find this menu still open
        // and take it for the other tree's.
        shown->close();
    }
}
