// The album view inside the database view, driven offscreen: listing an album's
// files, the order and the focus, the filter, the playlist and picture commands,
// renaming and moving albums.
#include "AlbumViewTestSupport.h"

#include "database/core/ITagUpdateManager.h"
#include "database/gui/RemoveItemsForm.h"
#include "dbexplorer/core/AlbumRowLayout.h"
#include "dbexplorer/gui/CustomViewCommandsDrag.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"

#include <QApplication>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace albumviewtest;

namespace {

// Drives the album view by real clicks, keys, drags and triggered actions, and checks the result
// in the album model, the database list, the recorded events and the library itself. Most tests
// add albums, create and show the view and click an album, since the commands work on the focused
// one. Questions, folder choices, the player and the tag writer are replaced by small fakes that
// answer from fields and log what they were asked. Several of these are local objects handed over
// as plain pointers, so a test takes them out again before they go.
TEST_F(AlbumViewTest, ClickingAnAlbumListsItsFilesInTheDatabaseList)
{
    thirtyAlbums();
    createView();
    EXPECT_EQ(frame()->Model()->rowCount(), 0) << "a view nobody sees reads nothing";
    showView();
    ASSERT_EQ(frame()->Model()->rowCount(), 30);
    EXPECT_EQ(albumTitles().first(), QStringLiteral("Album 00"));

    viewtest::EventRecorder events;
    clickAlbum(rowOf(ids[5]));
    EXPECT_EQ(frame()->FocusedAlbumId(), ids[5]);
    EXPECT_EQ(events.Count(ZvEvent::AlbumFocused), 1);
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(rowFileName(0).section(QLatin1Char('-'), 0, 0).toInt(), ids[5]);
    EXPECT_EQ(frame()->TitleLabel->text(), QStringLiteral("Album 05"));
    EXPECT_EQ(frame()->ArtistLabel->text(), QStringLiteral("Artist 24"));
    EXPECT_TRUE(frame()->actDeleteAlbum->isEnabled());

    clickAlbum(rowOf(ids[7]));
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(rowFileName(0), QStringLiteral("%1-0.mp3").arg(ids[7]));
}

// In the side bar of the first-start window (218 by 334) and of a window 500 high
// (218 by 250), the album view's parts lie one under the other: the summary's
// caption and cover never over the release-type buttons, the list never over the
// summary. The list keeps room for four albums where the side bar has it; what
// of the filter and the summary does not fit above it scrolls.
TEST_F(AlbumViewTest, AtTheSizesOfASmallWindowNoPartLiesOverAnother)
{
    thirtyAlbums();
    createView();
    showView();
    // Stands in for the side bar. Once the frame is reparented this widget owns it, which is why
    // the end of the test has to give it back.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    // As the side bar: its height is the window's, whatever the view would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    TDBENewAlbumFrameFrame *album = frame();
    album->setParent(&host);
    layout->addWidget(album);
    // Both optional parts are opened, the case in which the least height is left for the list.
    album->SetAlbumSummaryVisible(true);
    album->AlbumFilterFrame->SetCollapsed(false);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Brings every widget into the frame's coordinates; rectangles taken from different parents
    // could not be compared.
    const auto rectOf = [album](const QWidget *w) { return QRect(w->mapTo(album, QPoint(0, 0)), w->size()); };
    // What the user sees of a part: inside the scroll box's window onto it.
    const auto shownOf = [album, &rectOf](const QWidget *w) {
        QRect shown = rectOf(w);
        // Clips by each parent up to the frame, so a part scrolled out of its box counts only with
        // the piece still visible, or not at all.
        for (const QWidget *p = w->parentWidget(); p && p != album; p = p->parentWidget())
            shown &= rectOf(p);
        return shown;
    };
    for (const QSize size : {QSize(218, 334), QSize(218, 250)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        host.resize(size);
        // Lets the layout take in the new size before anything is measured; the ASSERT after it
        // makes sure the frame really has that size.
        QApplication::processEvents();
        ASSERT_EQ(album->size(), size);
        const QList<QWidget *> parts = {album->AlbumFilterFrame, album->AlbumSummaryPanel, album->ToolBar,
                                        album->VDT};
        for (int i = 0; i < parts.size(); ++i) {
            EXPECT_GE(parts[i]->height(), parts[i]->minimumSizeHint().height()) << i;
            // Starts at i + 1, so each pair is compared once and no part with itself.
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(shownOf(parts[i]).intersects(shownOf(parts[j])))
                    << parts[i]->objectName().toStdString() << " over "
                    << parts[j]->objectName().toStdString();
        }
        // Room for ShownRows rows is demanded at 334 high only; at 250 the list may be shorter.
        if (size.height() >= 334)
            EXPECT_GE(album->VDT->viewport()->height(),
                      TDBENewAlbumFrameFrame::ShownRows * TAlbumRowLayout::RowHeight);
        // Uses the full rectangles, not the clipped ones, so these parts may not overlap even
        // where scrolling hides them.
        const QRect releaseTypes = rectOf(album->AlbumFilterFrame->RTToolBar);
        EXPECT_FALSE(rectOf(album->SummaryCaptionButton).intersects(releaseTypes));
        EXPECT_FALSE(rectOf(album->SummaryImage).intersects(releaseTypes));
    }
    // Back to the view before the local host is destroyed. A widget deletes its children, and the
    // view would be left with a pointer to a deleted frame.
    album->setParent(view);
}

// Triggering the action the first time turns the order to Z to A, the second time back to A to Z.
// The focus belongs to the album and not to the row: Album 03 moves from row 3 to row 26 and stays
// focused.
TEST_F(AlbumViewTest, AscendingCheckedSortsZToAAndTheFocusedAlbumStays)
{
    thirtyAlbums();
    createView();
    showView();
    clickAlbum(rowOf(ids[3]));

    frame()->actAscendingSort->trigger();
    EXPECT_TRUE(frame()->IsSortDescending());
    EXPECT_EQ(albumTitles().first(), QStringLiteral("Album 29"));
    EXPECT_EQ(albumTitles().last(), QStringLiteral("Album 00"));
    EXPECT_EQ(frame()->FocusedAlbumId(), ids[3]);
    EXPECT_EQ(tree()->currentIndex().row(), rowOf(ids[3]));

    frame()->actAscendingSort->trigger();
    EXPECT_EQ(albumTitles().first(), QStringLiteral("Album 00"));

    // Artist mode: by artist, which runs the other way round here.
    frame()->actArtistMode->trigger();
    EXPECT_TRUE(frame()->IsArtistMode());
    // Artist 00 made Album 29, so the order by artist begins with the last title although the sort
    // runs upwards again.
    EXPECT_EQ(albumTitles().first(), QStringLiteral("Album 29"));
    // The caption names the mode that the next trigger leads to.
    EXPECT_EQ(frame()->actArtistMode->text(), QStringLiteral("Album Mode"));
    EXPECT_EQ(frame()->FocusedAlbumId(), ids[3]);
    EXPECT_EQ(ZvGlobal()->Settings().GetArtistMode(), false) << "stored when the view goes";
    // Deleting the view is what stores the settings, so the test does it here and not in TearDown.
    delete view;
    view = nullptr;
    EXPECT_TRUE(ZvGlobal()->Settings().GetArtistMode());
    // False goes with A to Z, the order after the second trigger.
    EXPECT_FALSE(ZvGlobal()->Settings().GetAscendingSort());
}

// The albums are added in an order that is wrong in both respects: Other comes before Same by
// artist, and within Same the title puts Alpha before Zeta.
TEST_F(AlbumViewTest, ArtistModeOrdersAlbumsOfOneArtistByTitle)
{
    addAlbum(QStringLiteral("Zeta"), QStringLiteral("Same"));
    addAlbum(QStringLiteral("Alpha"), QStringLiteral("Same"));
    addAlbum(QStringLiteral("Middle"), QStringLiteral("Other"));
    createView();
    showView();
    frame()->actArtistMode->trigger();
    EXPECT_EQ(albumTitles(),
              (QStringList{QStringLiteral("Middle"), QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
}

// Keeps a held key from loading the files of every album passed on the way. The current row moves
// with each press, but the focus is reported only when the key is let go.
TEST_F(AlbumViewTest, HoldingDownThroughTenAlbumsReportsTheFocusOnceAtTheRelease)
{
    thirtyAlbums();
    createView();
    showView();
    // Clicked before the recorder exists, so the event of this click is not counted.
    clickAlbum(0);
    tree()->setFocus();
    viewtest::EventRecorder events;
    // Presses without releases, as a held key sends them. Starting from row 0, ten of them end on
    // row 10.
    for (int i = 0; i < 10; ++i)
        QTest::keyPress(tree(), Qt::Key_Down);
    EXPECT_EQ(events.Count(ZvEvent::AlbumFocused), 0);
    EXPECT_EQ(tree()->currentIndex().row(), 10);
    QTest::keyRelease(tree(), Qt::Key_Down);
    EXPECT_EQ(events.Count(ZvEvent::AlbumFocused), 1);
    EXPECT_EQ(frame()->FocusedAlbumId(), frame()->Model()->AlbumAt(10)->PictureId);
    EXPECT_EQ(rowFileName(0).section(QLatin1Char('-'), 0, 0).toInt(), frame()->FocusedAlbumId());
}

// The frame builds two conditions from one filter. AlbumListWhere() includes the choice by
// picture, GetFileListWhere() leaves it out, so the files of a listed album are not narrowed by
// whether it has a picture.
TEST_F(AlbumViewTest, FilterButtonsNarrowTheAlbumsButTheFileListNeverByPicture)
{
    thirtyAlbums();
    createView();
    showView();
    TAlbumFilterFrame *filter = frame()->AlbumFilterFrame;
    filter->FillLibraries();
    filter->LibraryComboBox->setCurrentIndex(filter->LibraryComboBox->findText(QStringLiteral("Lib")));
    // With no release type pressed the filter adds no condition for it, which leaves the library
    // as the only term in both conditions.
    filter->NoneButton->click();
    EXPECT_EQ(frame()->AlbumListWhere().Fragment(), QStringLiteral("tblCollections.DisplayName=?"));
    EXPECT_EQ(frame()->GetFileListWhere().Fragment(), QStringLiteral("tblCollections.DisplayName=?"));
    EXPECT_EQ(frame()->Model()->rowCount(), 30);

    filter->PicturesOnlyButton->click();
    EXPECT_EQ(frame()->Model()->rowCount(), 10);
    EXPECT_TRUE(frame()->AlbumListWhere().Fragment().contains(QLatin1String("picture IS NOT NULL")));
    EXPECT_FALSE(frame()->GetFileListWhere().Fragment().contains(QLatin1String("picture")));

    // The other side of the same split: 30 albums less the 10 with a picture.
    filter->NoPicturesOnlyButton->click();
    EXPECT_EQ(frame()->Model()->rowCount(), 20);

    // Every release type but 0 up: the albums' files all have none.
    filter->AllButton->click();
    filter->ReleaseTypeButtons[0]->click();
    EXPECT_EQ(frame()->Model()->rowCount(), 0);

    // Reset has to bring back the controls as well as the rows; otherwise the buttons would show a
    // filter that no longer applies.
    frame()->actReset->trigger();
    EXPECT_EQ(frame()->Model()->rowCount(), 30);
    EXPECT_TRUE(filter->PicturesNoPicturesButton->isChecked());
    EXPECT_EQ(filter->LibraryComboBox->currentIndex(), 0);
}

// A player whose playlist can be missing or locked at will. It logs both queries, so a test can
// see that the commands looked before adding anything.
class LockingPlayer : public viewtest::FakeOrsenPlayer3 {
public:
    int GetPlaylistIndex(const QString &name) override
    {
        Calls << QStringLiteral("GetPlaylistIndex(%1)").arg(name);
        return Exists ? 0 : -1;
    }
    int GetPlaylistLockStateByIndex(int) override
    {
        Calls << QStringLiteral("GetPlaylistLockStateByIndex");
        return Lock;
    }
    // Turns the lookup into index 0 or, when false, into -1 for a playlist that is not there.
    bool Exists = true;
    // Handed back as the lock state: 1 has the command add nothing, 0 lets it through.
    int Lock = 1;
};

// Goes through three states of the same playlist: locked, unlocked and missing. Its name is made
// of title and artist, with the slash in AC/DC replaced by an underscore.
TEST_F(AlbumViewTest, PlaylistOfAnAlbumIsNamedAfterItAndALockedOneGetsNothing)
{
    const int live = addAlbum(QStringLiteral("Live"), QStringLiteral("AC/DC"), 2);
    LockingPlayer player;
    // Points to a local object, so it is set back to null at the end, before the player goes out
    // of scope.
    main->Player = &player;
    createView();
    showView();
    clickAlbum(rowOf(live));
    ASSERT_EQ(model()->rowCount(), 2);
    select({0, 1});

    frame()->actNewPlaylist->trigger();
    EXPECT_EQ(frame()->PlaylistName(), QStringLiteral("Live (AC_DC)"));
    EXPECT_TRUE(player.Calls.contains(QStringLiteral("GetPlaylistIndex(Live (AC_DC))")));
    EXPECT_TRUE(player.Calls.filter(QStringLiteral("AddItemToPlaylist")).isEmpty());
    // The lock is looked at before anything else is started: a locked playlist does not even get
    // its updates switched off.
    EXPECT_FALSE(player.Calls.contains(QStringLiteral("DisableUpdates")));

    player.Calls.clear();
    player.Lock = 0;
    frame()->actNewPlaylist->trigger();
    // One call for each of the two selected files, with updates switched off and on once for the
    // batch and not once for each file.
    EXPECT_EQ(player.Calls.filter(QStringLiteral("AddItemToPlaylist(Live (AC_DC)|")).size(), 2);
    EXPECT_EQ(player.Calls.count(QStringLiteral("DisableUpdates")), 1);
    EXPECT_EQ(player.Calls.count(QStringLiteral("EnableUpdates")), 1);

    player.Calls.clear();
    // Now the playlist has to be created before it can be filled, and playing it has to be the
    // last call.
    player.Exists = false;
    frame()->actPlay->trigger();
    EXPECT_EQ(player.Calls.filter(QStringLiteral("AddPlaylist(Live (AC_DC))")).size(), 1);
    EXPECT_EQ(player.Calls.last(), QStringLiteral("PlayPlaylist(Live (AC_DC))"));
    main->Player = nullptr;
}

// The title is itself a relative path. Used as a file name it would lead out of the temporary
// folder, so the file name must not follow it.
TEST_F(AlbumViewTest, ApplyPictureToTagsWritesAJpegInsideTheTemporaryFolder)
{
    const int album = addAlbum(QStringLiteral("../../x"), QStringLiteral("A"), 1, true);
    createView();
    showView();
    clickAlbum(rowOf(album));
    frame()->actSetPic->trigger();

    const QString file = module->PendingFrontCoverFile;
    ASSERT_FALSE(file.isEmpty());
    // The canonical form resolves links and dots, so two spellings of one folder compare equal,
    // and a path leading out of it would not.
    const QString temp = QDir(ZvGlobal()->GetTempFolder()).canonicalPath();
    EXPECT_EQ(QFileInfo(file).canonicalPath(), temp);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1Char('~')));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // The size of the picture that addAlbum() stores.
    EXPECT_EQ(reader.size(), QSize(64, 64));
    // The two places where a file would turn up if the title had been joined to the folder, one or
    // two levels up.
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("../../x.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("../x.jpg"))));

    // Two albums, two files: the names never collide.
    const QString second = frame()->WriteThumbnailFile(album);
    // This is even the same album written a second time. A new name each time keeps the pending
    // cover from being overwritten.
    EXPECT_NE(second, file);
    QFile::remove(file);
    QFile::remove(second);
}

// Logs the number of files, the new value and the kind as one line, and returns Result. That lets
// a test play a tag writer that fails and then one that works.
class FakeTagUpdate : public ITagUpdateManager {
public:
    bool UpdateFiles(const QStringList &files, const QVariant &value, const QString &, int kind,
                     bool) override
    {
        Calls << QStringLiteral("%1 %2 %3").arg(files.size()).arg(value.toString()).arg(kind);
        return Result;
    }
    bool ClearField(const QStringList &, int) override { return false; }
    QStringList Calls;
    bool Result = true;
};

// Goes through three stages: no real tag writer, one that fails and one that succeeds. The name in
// tblPictures may change only in the last, so library and tags do not drift apart.
TEST_F(AlbumViewTest, RenamingAnAlbumWritesTagsFirstAndNeedsTheTagWriter)
{
    const int album = addAlbum(QStringLiteral("Old"), QStringLiteral("A"), 2, false, true);
    createView();
    showView();
    clickAlbum(rowOf(album));
    // Counts the prompts, to tell a command refused at once from one that asked and then gave up.
    int asked = 0;
    frame()->Dialogs.AskText = [&asked](QWidget *, const QString &, const QString &,
                                        const QString &value) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(value, QStringLiteral("Old"));
        return QStringLiteral("New");
    };
    const auto name = [this, album] {
        return lib->db()
            .Scalar(QStringLiteral("SELECT Album FROM tblPictures WHERE Pic_ID = ?"), {album})
            .toString();
    };

    // The stand-in writer: nothing is asked and nothing renamed.
    frame()->actChangeAlbumName->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(name(), QStringLiteral("Old"));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), QStringLiteral("Change Album Name: not available yet."));

    FakeTagUpdate tags;
    SetTagUpdateManager(&tags);
    // Runs even when an ASSERT leaves the test early. It is declared after the fake and therefore
    // runs before the fake is destroyed, so the global pointer does not outlive it.
    const auto uninstall = qScopeGuard([] { SetTagUpdateManager(nullptr); });
    tags.Result = false;
    Messages.clear();
    frame()->actChangeAlbumName->trigger();
    EXPECT_EQ(name(), QStringLiteral("Old")) << "tags not written: the library keeps the name";
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral(".mp3"))) << "the files not written are named";

    tags.Result = true;
    frame()->actChangeAlbumName->trigger();
    // Two files, the new name, kind 2.
    EXPECT_EQ(tags.Calls.last(), QStringLiteral("2 New 2"));
    EXPECT_EQ(name(), QStringLiteral("New"));
    // The loaded album has to follow the library, or the list would go on showing the old name.
    EXPECT_EQ(frame()->FocusedAlbum()->Album, QStringLiteral("New"));
}

// The folders a user may choose for Change Drive Letter...: "disc2" holding three of the
// album's files, "empty" holding none.
struct TDriveFolders {
    QString Disc;
    QString Empty;
};

// Builds the folders on disk under the test's home. The three files carry the names that
// addAlbum() gives to files 0 to 2, so for an album of four exactly one, number 3, is missing in
// disc2.
TDriveFolders driveFolders(const QString &home, int album)
{
    const TDriveFolders folders{home + QStringLiteral("/disc2"), home + QStringLiteral("/empty")};
    QDir().mkpath(folders.Disc);
    QDir().mkpath(folders.Empty);
    for (int i = 0; i < 3; ++i)
        zvtest::writeAll(QStringLiteral("%1/%2-%3.mp3").arg(folders.Disc).arg(album).arg(i), QByteArray("x"));
    return folders;
}

// A user's answers to Change Drive Letter...: the folder chosen and the answer to each question,
// the questions kept.
struct TDriveAnswers {
    // Grows over the whole life of the object and is not cleared between commands.
    QStringList Questions;
    bool Answer = false;
    QString Chosen;

    // Both callbacks read the fields at the time of the call, so a test can change Chosen and
    // Answer between commands. They hold this object's address, so it has to exist whenever a
    // command is triggered.
    template <typename Frame> explicit TDriveAnswers(Frame *frame)
    {
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions << text;
            return Answer;
        });
        frame->Dialogs.ChooseFolder = [this](QWidget *, const QString &) { return Chosen; };
    }
    // The question handler is set for the whole service and not for one frame; left in place it
    // would reach into a destroyed object in a later test.
    ~TDriveAnswers() { MessageService::setQuestionHandler({}); }
    // A copy would share the handlers that point to the original, and its destructor would remove
    // the question handler too early.
    TDriveAnswers(const TDriveAnswers &) = delete;
    TDriveAnswers &operator=(const TDriveAnswers &) = delete;
};

// The rows move only to a folder that holds the album's files: none there is
// refused, some missing is asked about and named.
TEST_F(AlbumViewTest, ChangeDriveMovesTheRowsOnlyWhereTheFilesAre)
{
    const int album = addAlbum(QStringLiteral("Moved"), QStringLiteral("A"), 4);
    const int other = addAlbum(QStringLiteral("Stays"), QStringLiteral("B"), 1);
    const auto [disc, empty] = driveFolders(lib->home.path(), album);
    createView();
    showView();
    clickAlbum(rowOf(album));
    // DISTINCT gives one entry as long as all files of the album share a folder. A move of only
    // some rows would give two and fail the comparison.
    const auto paths = [this](int id) {
        QStringList list;
        QSqlQuery q = lib->db().NewQuery();
        lib->db().Run(q, QStringLiteral("SELECT DISTINCT path FROM tblDetail WHERE PictureID = ?"), {id});
        while (q.next())
            list << q.value(0).toString();
        return list;
    };
    TDriveAnswers user(frame());

    struct Case {
        QString folder;
        bool answer;
        QString path;
        int questions;
        QString message;
    };
    // The order counts, because the cases share one library and one list of questions. The first
    // two are refused without asking, the third is asked and declined, the fourth asked and
    // accepted, so the questions add up to 0, 0, 1 and 2. Only the last changes the rows, and it
    // therefore comes last.
    const Case cases[] = {
        {QStringLiteral("/media/nowhere"), true, music, 0, QStringLiteral("None of the 4 files")},
        {empty, true, music, 0, QStringLiteral("None of the 4 files")},
        {disc + QLatin1Char('/'), false, music, 1, QString()},
        {disc, true, disc, 2, QString()},
    };
    for (const Case &c : cases) {
        Messages.clear();
        user.Chosen = c.folder;
        user.Answer = c.answer;
        frame()->actChangeDrive->trigger();
        EXPECT_EQ(paths(album), QStringList{c.path}) << c.folder.toStdString();
        EXPECT_EQ(user.Questions.size(), c.questions) << c.folder.toStdString();
        if (c.message.isEmpty())
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
        else
            EXPECT_TRUE(!Messages.isEmpty() && Messages.last().contains(c.message)) << c.folder.toStdString();
    }
    ASSERT_FALSE(user.Questions.isEmpty());
    EXPECT_TRUE(user.Questions.first().startsWith(QStringLiteral("1 of the 4 files")))
        << user.Questions.first().toStdString();
    // The other album lies in the same music folder, so this shows that rows are picked by album
    // and not by path.
    EXPECT_EQ(paths(other), QStringList{music});
}

// Change Drive Letter... counting one file: the one file of an album not in the chosen folder,
// one of an album's files missing there.
TEST_F(AlbumViewTest, ChangeDriveNamesOneFileInTheSingular)
{
    const int single = addAlbum(QStringLiteral("Single"), QStringLiteral("A"), 1);
    const int album = addAlbum(QStringLiteral("Moved"), QStringLiteral("B"), 4);
    const auto [disc, empty] = driveFolders(lib->home.path(), album);
    createView();
    showView();
    TDriveAnswers user(frame());
    // An empty folder first, so that the one file of the album Single is missing there.
    user.Chosen = empty;

    clickAlbum(rowOf(single));
    frame()->actChangeDrive->trigger();
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages.last().startsWith(QStringLiteral("The file of the album \"Single\" is not in ")))
        << Messages.last().toStdString();

    user.Chosen = disc;
    clickAlbum(rowOf(album));
    frame()->actChangeDrive->trigger();
    // One question in all: the refusal before it gave a message without asking.
    ASSERT_EQ(user.Questions.size(), 1);
    EXPECT_TRUE(user.Questions.first().startsWith(
        QStringLiteral("1 of the 4 files of the album \"Moved\" is not in ")))
        << user.Questions.first().toStdString();
}

// The confirmation is modal, so its answer is registered before the action is triggered; the
// trigger returns only after the form has closed.
TEST_F(AlbumViewTest, DeletingAnAlbumAsksAndRemovesItFromListAndLibrary)
{
    thirtyAlbums();
    createView();
    showView();
    clickAlbum(rowOf(ids[4]));
    viewtest::EventRecorder events;
    dbeviewtest::onNextModal([](QWidget *modal) {
        auto *form = qobject_cast<TRemoveItemsForm *>(modal);
        // Any other modal window fails here instead of having its button pressed blindly.
        ASSERT_NE(form, nullptr);
        form->OKButton->click();
    });
    frame()->actDeleteAlbum->trigger();
    EXPECT_EQ(frame()->Model()->rowCount(), 29);
    EXPECT_EQ(rowOf(ids[4]), -1);
    // The album's file rows have to go as well, not just its entry in the list.
    EXPECT_EQ(lib->db()
                  .Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {ids[4]})
                  .toInt(),
              0);
    EXPECT_EQ(events.Count(ZvEvent::DatabaseListCleared), 1);
}

// Supplies the management module alone and null for the other two. It only passes the pointer on;
// the fixture keeps ownership, so the module has to outlive this object.
class ManagementOnly : public IZvDataModules {
public:
    explicit ManagementOnly(TManagementDataModule *management) : m_management(management) {}
    TStandardDatabaseDataModule *Standard() override { return nullptr; }
    TManagementDataModule *Management() override { return m_management; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return nullptr; }

private:
    TManagementDataModule *m_management;
};

TEST_F(AlbumViewTest, DatabaseRowsDroppedOnAnotherAlbumMoveIntoIt)
{
    // The album commands reach the management module through the global object.
    ZvGlobal()->SetDataModuleFactory([this] { return std::make_unique<ManagementOnly>(management.get()); });
    // Setting the factory does not replace modules already made, so they are created anew with it.
    ZvGlobal()->CreateDataModules();
    // Clears the factory and creates the modules once more, also after a failed ASSERT. Otherwise
    // the global object would keep a pointer to the management module of a finished test.
    const auto modulesGone = qScopeGuard([] {
        ZvGlobal()->SetDataModuleFactory({});
        ZvGlobal()->CreateDataModules();
    });
    const int from = addAlbum(QStringLiteral("From"), QStringLiteral("A"), 2);
    const int to = addAlbum(QStringLiteral("To"), QStringLiteral("B"), 1);
    createView();
    showView();
    clickAlbum(rowOf(from));
    ASSERT_EQ(model()->rowCount(), 2);
    select({0, 1});
    const std::unique_ptr<QMimeData> dragged(DBEListDrag::CreateData({1, 2}));
    QMimeData &data = *dragged;
    // Sends the enter event straight to the viewport, so no real drag has to run. It returns the
    // point for the later drop, or (-1, -1) when the album refuses the data.
    const auto dragOver = [&](int album) {
        const QPoint at = tree()->visualRect(frame()->Model()->index(rowOf(album), 1)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree()->viewport(), &enter);
        return enter.isAccepted() ? at : QPoint(-1, -1);
    };
    EXPECT_EQ(dragOver(from), QPoint(-1, -1)) << "not onto the focused album itself";
    const QPoint at = dragOver(to);
    ASSERT_NE(at, QPoint(-1, -1));
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree()->viewport(), &drop);
    // The two dragged files join the one already there: 1 + 2 = 3.
    EXPECT_EQ(
        lib->db().Scalar(QStringLiteral("SELECT count(*) FROM tblDetail WHERE PictureID = ?"), {to}).toInt(),
        3);

    // The same row that has just taken database rows now gets plain text, so the refusal can only
    // be due to the data.
    QMimeData other;
    other.setText(QStringLiteral("a.mp3"));
    const QPoint target = tree()->visualRect(frame()->Model()->index(rowOf(to), 1)).center();
    QDragEnterEvent foreign(target, Qt::MoveAction, &other, Qt::LeftButton, {});
    QApplication::sendEvent(tree()->viewport(), &foreign);
    EXPECT_FALSE(foreign.isAccepted());
}

} // namespace

// Settings that cannot be written when the views close are journalled; closing
// goes on instead of ending the program.
TEST_F(AlbumViewTest, ClosingWhileTheSettingsCannotBeWrittenEndsNothing)
{
    thirtyAlbums();
    createView();
    showView();
    // Leaves a changed setting for the closing view to store.
    frame()->actArtistMode->trigger();
    // Kept apart from the value, because qgetenv() returns an empty array for an unset variable as
    // well as for an empty one, and the end of the test has to tell them apart.
    const bool had = qEnvironmentVariableIsSet("ZV_HKCU_FILE");
    const QByteArray before = qgetenv("ZV_HKCU_FILE");
    const QString blocker = lib->home.file(QStringLiteral("blocker"));
    ASSERT_TRUE(zvtest::writeAll(blocker, QByteArray("not a folder")));
    // The settings file would lie below a regular file, where no folder can be created, so writing
    // it fails.
    qputenv("ZV_HKCU_FILE", QFile::encodeName(blocker + QStringLiteral("/user.zks")));
    // Drops what was read under the old path, so the new one is really used; the call at the end
    // does the same for the restored path.
    KeyStore::resetCache();
    // Cleared before the view is deleted, so the main window no longer holds this pointer while
    // the view goes.
    main->DatabaseList = nullptr;
    delete view;
    view = nullptr;
    // The environment belongs to the whole process, so later tests would otherwise write to the
    // blocked path.
    if (had)
        qputenv("ZV_HKCU_FILE", before);
    else
        qunsetenv("ZV_HKCU_FILE");
    KeyStore::resetCache();
    // Getting this far is the real check: an exception leaving the view's destructor would have
    // ended the program.
    EXPECT_EQ(view, nullptr);
}
