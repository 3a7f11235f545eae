// The playlists pop-up, the additions to playlists and "Add To New Playlist...",
// against a stand-in player and a stand-in playlist object.
#include "CommandTestSupport.h"

#include "mainwindow/ExplorerTestFiles.h"
#include "mainwindow/PlaylistFakes.h"
#include "mainwindow/gui/ViewTestSupport.h"

#include "controls/ImageList.h"
#include "controls/NewPlaylistDialogBaseForm.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/gui/PlayerLink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using playlistfake::FakePlaylistObject;
using playlistfake::Store;

// Runs the playlist commands once with a player connected and once with the playlist object alone,
// and compares whole entries afterwards. Each target writes to its own store, so an entry in the
// wrong place is noticed. Tests put rows in the list, then run a command, call the module or
// broadcast an event, and read the store, the target's Calls and the messages. SetUp connects the
// object only; a test calls usePlayer or sets Main->Player before the step that needs the player.
// PrintTo makes GoogleTest show an entry's fields when a comparison fails.
void PrintTo(const TPlaylistEntryValues &v, std::ostream *os)
{
    *os << "{" << v.PlaylistName.toStdString() << " | " << v.FileName.toStdString() << " | "
        << v.Artist.toStdString() << " | " << v.Title.toStdString() << " | " << v.Album.toStdString() << " | "
        << v.Genre.toStdString() << " | " << v.Length << " | " << v.Year << " | " << v.Remix.toStdString()
        << " | " << v.Subtitle.toStdString() << " | " << v.Bitrate << " | " << v.Comment.toStdString()
        << " | " << v.Track.toStdString() << " | " << v.Rating << " | exist " << v.ExistCheck
        << " | subtracks " << v.HasSubtracks << "}";
}

namespace {

// The stand-in player over a store of its own; it notes the year texts it gets.
class PlaylistPlayer : public viewtest::FakeOrsenPlayer3 {
public:
    explicit PlaylistPlayer(Store &store) : m_store(store) {}

    // The texts as they came. The store keeps the year as a number, where an empty text and "0"
    // would both be 0.
    QStringList YearTexts;
    // When set, counting playlists and adding an entry throw EPlayerLinkError; the other calls
    // still answer.
    bool Unreachable = false;

    int PlaylistCount() override
    {
        if (Unreachable)
            throw EPlayerLinkError(QStringLiteral("The player has gone"));
        return int(m_store.Playlists.size());
    }
    // at() throws on an index outside the list, and a negative one turns into a huge unsigned
    // value and throws as well.
    QString PlaylistName(int index) override { return m_store.Playlists.at(std::size_t(index)).Name; }
    int GetPlaylistLockState(const QString &name) override
    {
        const playlistfake::Playlist *p = m_store.Find(name);
        // An unknown name counts as unlocked, state 0.
        return p ? p->LockState : 0;
    }
    void AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                           const QString &title, const QString &album, const QString &genre, int length,
                           const QString &year, const QString &remix, const QString &subtitle, int bitrate,
                           const QString &comment, const QString &track, int rating, bool existCheck,
                           bool hasSubtracks) override
    {
        if (Unreachable)
            throw EPlayerLinkError(QStringLiteral("The player has gone"));
        // Noted after the check above, so a failed addition leaves no year behind.
        YearTexts << year;
        m_store.Add({playlist, fileName, artist, title, album, genre, length, year.toInt(), remix, subtitle,
                     bitrate, comment, track, rating, existCheck, hasSubtracks});
    }
    // The internal name and the removable flag go into Calls because the store has no place for
    // them. The new playlist starts unlocked and empty, and its index is returned: with one
    // playlist present, that is 1.
    int AddPlaylist(const QString &name, const QString &internalName, const QString &comment, bool removable,
                    const QString &picture) override
    {
        Calls
            << QStringLiteral("AddPlaylist(%1|%2|%3)").arg(name, internalName, removable ? "true" : "false");
        m_store.Playlists.push_back({name, 0, comment, picture, {}});
        return int(m_store.Playlists.size()) - 1;
    }

private:
    Store &m_store;
};

// Every broadcast with its payload.
class PayloadRecorder : public IEventListener {
public:
    // Listens for as long as the object lives. m_name is set before this body runs, and the
    // destructor takes the listener out by that same name.
    PayloadRecorder() { EventManager().AddListener(this); }
    ~PayloadRecorder() override { EventManager().RemoveListener(m_name); }
    QString GetListenerName() const override { return m_name; }
    // Kept in order of arrival, with the sender as a bare pointer that the tests compare by
    // address.
    void HandleEvent(quint8 event, QObject *sender) override { Events.push_back({event, sender}); }

    std::vector<std::pair<quint8, QObject *>> Events;

private:
    // A fresh name for each recorder, so removing one cannot hit another listener.
    QString m_name = QUuid::createUuid().toString();
};

// The test parameter: which of the two takes the playlists in this run.
enum class Target { Player, Object };

class PlaylistCommandTest : public commandtest::CommandTest, public ::testing::WithParamInterface<Target> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The player and the object keep different playlists, so a test sees which was asked.
        PlayerStore.Playlists = {{QStringLiteral("Player Mix"), 0, {}, {}, {}}};
        ObjectStore.Playlists = {{QStringLiteral("Stored Mix"), 0, {}, {}, {}}};
        // Set for both parameters. In the player runs the object is therefore there as well, and
        // the tests can show that the player is asked first.
        Main->PlaylistObject = &Object;
    }

    bool withPlayer() const { return GetParam() == Target::Player; }
    void usePlayer()
    {
        if (withPlayer())
            Main->Player = &Player;
    }
    // Follows the test parameter and not Main->Player, so it gives the expected target even before
    // usePlayer is called.
    Store &store() { return withPlayer() ? PlayerStore : ObjectStore; }
    QString existing() const
    {
        return withPlayer() ? QStringLiteral("Player Mix") : QStringLiteral("Stored Mix");
    }
    // What the target was asked besides entries.
    QStringList targetCalls() const { return withPlayer() ? Player.Calls : Object.Calls; }
    // The call that must end an addition to an existing playlist. A new playlist ends differently
    // with the player, so that test names its own call.
    QString finishCall() const
    {
        return withPlayer() ? QStringLiteral("ReInitActivePlaylist") : QStringLiteral("SavePlaylist");
    }

    // A row with every field the playlist gets, and a different release year.
    TListItemData taggedRow(const QString &name) const
    {
        TListItemData r;
        r.Path = m_home->path() + QLatin1Char('/');
        r.FileName = name;
        r.FileExists = true;
        r.Artist = QStringLiteral("Nina");
        r.Title = QStringLiteral("Title of ") + name;
        r.Album = QStringLiteral("Pastel");
        r.Genre = QStringLiteral("Jazz");
        r.LengthSeconds = 245;
        // The two years differ so that an entry shows which one was taken; expectedRow wants 1965.
        r.RecordingYear = 1965;
        r.ReleaseYear = 2004;
        r.Remix = QStringLiteral("Club");
        r.Subtitle = QStringLiteral("Live");
        r.Bitrate = 192;
        r.Comment = QStringLiteral("Good & loud");
        // 3 of 12 must arrive as the text "03/12", with the number padded to two digits.
        r.TrackNumber = 3;
        r.TrackTotal = 12;
        r.Rating = 4;
        return r;
    }
    QModelIndex append(const TListItemData &row, bool selected, const QModelIndex &parent = QModelIndex())
    {
        const QModelIndex index = model()->AppendRow(row, parent);
        // Select without Clear adds the row to what is already selected, so several calls build up
        // a selection.
        if (selected)
            m_tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return index;
    }
    // A mix with two subtracks; the row and its second subtrack selected.
    void appendMix(bool selected)
    {
        TListItemData mix = taggedRow(QStringLiteral("mix.mp3"));
        // No track and no year: the entry must then have an empty track text and year 0. The
        // subtracks are copied from this row and take over the zeros.
        mix.TrackNumber = 0;
        mix.TrackTotal = 0;
        mix.RecordingYear = 0;
        const QModelIndex file = append(mix, selected);
        for (int i = 1; i <= 2; ++i) {
            TListItemData part = mix;
            part.IsSubtrack = true;
            part.MixMaster = 1;
            part.Title = QStringLiteral("Part %1").arg(i);
            // The parts hang under the file's row. With the second one selected beside its file, a
            // command that took each selected row would add the file twice.
            append(part, selected && i == 2, file);
        }
    }

    // The entry that taggedRow must turn into, in the field order of TPlaylistEntryValues. The
    // last value says that the file has no subtracks.
    TPlaylistEntryValues expectedRow(const QString &playlist, const QString &name, bool existCheck) const
    {
        return {playlist,
                path(name),
                QStringLiteral("Nina"),
                QStringLiteral("Title of ") + name,
                QStringLiteral("Pastel"),
                QStringLiteral("Jazz"),
                245,
                1965,
                QStringLiteral("Club"),
                QStringLiteral("Live"),
                192,
                QStringLiteral("Good & loud"),
                QStringLiteral("03/12"),
                4,
                existCheck,
                false};
    }
    // Matches appendMix: taggedRow's values without year and track, and marked as having
    // subtracks. Its title stays that of the file, not "Part 2".
    TPlaylistEntryValues expectedMix(const QString &playlist, bool existCheck) const
    {
        TPlaylistEntryValues v = expectedRow(playlist, QStringLiteral("mix.mp3"), existCheck);
        v.Year = 0;
        v.Track.clear();
        v.HasSubtracks = true;
        return v;
    }

    // The stores stand before the player and the object built over them: members are made in this
    // order and destroyed in reverse.
    Store PlayerStore;
    Store ObjectStore;
    PlaylistPlayer Player{PlayerStore};
    FakePlaylistObject Object{ObjectStore};
};

// The names make a failing run readable, ending in /Player or /Object instead of a number.
INSTANTIATE_TEST_SUITE_P(Targets, PlaylistCommandTest, ::testing::Values(Target::Player, Target::Object),
                         [](const auto &info) { return info.param == Target::Player ? "Player" : "Object"; });

QImage argb(const QImage &image)
{
    // QImage takes images of different formats as different, so both sides are converted before
    // their pixels are compared.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST_P(PlaylistCommandTest, ThePopupShowsTheSourcesPlaylistsByLockState)
{
    usePlayer();
    // Each source has its own event, and the pop-up is rebuilt from the source that the event
    // stands for.
    const quint8 event = withPlayer() ? ZvEvent::PlaylistsChangedPlayer : ZvEvent::PlaylistsChangedObject;
    // States 0, 1 and 2 are the known ones; 7 stands for any other value.
    store().Playlists = {{QStringLiteral("Rock"), 0, {}, {}, {}},
                         {QStringLiteral("R&B"), 0, {}, {}, {}},
                         {QStringLiteral("Locked"), 1, {}, {}, {}},
                         {QStringLiteral("Secret"), 2, {}, {}, {}},
                         {QStringLiteral("Odd"), 7, {}, {}, {}}};
    // A selected row gives the clicks further down something to add.
    append(taggedRow(QStringLiteral("a.mp3")), true);
    PayloadRecorder recorder;
    EventManager().Broadcast(event);

    QMenu *menu = Module->PlaylistsToolbarPopupMenu;
    EXPECT_TRUE(menu->isEnabled());
    const QList<QAction *> items = menu->actions();
    // The new-playlist command, a separator and the five playlists.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[0], Module->actAddToNewPlaylist);
    EXPECT_TRUE(items[1]->isSeparator());
    // "R&B" must show as "R&&B": a single & in a menu text would mark a shortcut letter and
    // vanish. The unknown state stays enabled but has no image.
    const struct {
        const char *caption;
        bool enabled;
        int image; // -1: none
    } shown[] = {{"Rock", true, TActionDataModule::PlaylistImage},
                 {"R&&B", true, TActionDataModule::PlaylistImage},
                 {"Locked", false, TActionDataModule::LockedPlaylistImage},
                 {"Secret", false, TActionDataModule::PasswordLockedPlaylistImage},
                 {"Odd", true, -1}};
    for (int i = 0; i < 5; ++i) {
        // Skips the command and the separator, so i = 4 reads items[6], the "Odd" playlist.
        QAction *item = items[i + 2];
        EXPECT_EQ(item->text(), QString::fromUtf8(shown[i].caption));
        EXPECT_EQ(item->isEnabled(), shown[i].enabled) << shown[i].caption;
        if (shown[i].image < 0)
            EXPECT_TRUE(item->icon().isNull()) << shown[i].caption;
        else
            EXPECT_EQ(argb(item->icon().pixmap(16, 16).toImage()),
                      argb(Module->SmallImageList->Image(shown[i].image)))
                << shown[i].caption;
    }
    // The window gives the pop-up its look, while the event is still going round.
    const std::vector<std::pair<quint8, QObject *>> built = {{ZvEvent::PopupMenuBuilt, menu},
                                                             {event, nullptr}};
    // The menu's own event is noted ahead of the one that caused it, so the pop-up was complete
    // before the recorder heard of the change.
    EXPECT_EQ(recorder.Events, built);

    // "R&B" takes the click; locked ones and unknown states take none.
    for (int i = 3; i < items.size(); ++i)
        items[i]->trigger();
    // "Rock" stays empty because the loop above starts at item 3 and does not click it.
    for (const playlistfake::Playlist &p : store().Playlists)
        EXPECT_EQ(p.Entries.size(), p.Name == QLatin1String("R&B") ? 1u : 0u) << p.Name.toStdString();
    // An item set up again keeps one click: locked now, it takes none.
    Module->SetupPlaylistMenuItem(items[3], QStringLiteral("R&B"), 1);
    // Unlocked and locked once more. A handler that was not taken off would add a second entry at
    // the next click.
    Module->SetupPlaylistMenuItem(items[3], QStringLiteral("R&B"), 0);
    Module->SetupPlaylistMenuItem(items[3], QStringLiteral("R&B"), 1);
    // QAction ignores trigger() while disabled. Enabling it by hand shows that the handler is
    // really gone, not merely blocked.
    items[3]->setEnabled(true);
    items[3]->trigger();
    // Still the one entry from the first click, added without the check for existing files.
    EXPECT_EQ(store().Find(QStringLiteral("R&B"))->Entries,
              std::vector<TPlaylistEntryValues>{
                  expectedRow(QStringLiteral("R&B"), QStringLiteral("a.mp3"), false)});
    EXPECT_TRUE(Messages.empty());

    // Event 27 asks the object even while a player is connected.
    Main->Player = &Player;
    // In the object runs store() was refilled above, so its first playlist is "Rock"; in the
    // player runs the object still has "Stored Mix" from SetUp.
    EventManager().Broadcast(ZvEvent::PlaylistsChangedObject);
    EXPECT_EQ(menu->actions().value(2)->text(),
              withPlayer() ? QStringLiteral("Stored Mix") : QStringLiteral("Rock"));
}

TEST_P(PlaylistCommandTest, AnUnreachableSourceLeavesOnlyTheNewPlaylistCommand)
{
    if (withPlayer()) {
        Main->Player = &Player;
        // The player fails by throwing, while the object fails by not being there at all.
        Player.Unreachable = true;
    } else {
        Main->PlaylistObject = nullptr;
    }
    // A leftover item that a rebuilt menu must not keep in first place.
    Module->PlaylistsToolbarPopupMenu->addAction(QStringLiteral("stale"));
    PayloadRecorder recorder;
    EventManager().Broadcast(withPlayer() ? ZvEvent::PlaylistsChangedPlayer
                                          : ZvEvent::PlaylistsChangedObject);
    const QList<QAction *> items = Module->PlaylistsToolbarPopupMenu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], Module->actAddToNewPlaylist);
    // The pop-up is announced even when no playlists could be read, and again before the broadcast
    // event itself.
    EXPECT_EQ(recorder.Events.front().first, ZvEvent::PopupMenuBuilt);
    // Rebuilding the menu fails quietly; a failed click does show a message, as the last test
    // checks.
    EXPECT_TRUE(Messages.empty());
}

TEST_P(PlaylistCommandTest, TheSelectionGoesInWithItsSixteenValuesThenThePlaylistIsFinished)
{
    usePlayer();
    append(taggedRow(QStringLiteral("a.mp3")), true);
    append(taggedRow(QStringLiteral("skipped.mp3")), false);
    appendMix(true);
    TListItemData noTrack = taggedRow(QStringLiteral("b.mp3"));
    // Without a total the track text is the bare number, "7" and not "07".
    noTrack.TrackTotal = 0;
    noTrack.TrackNumber = 7;
    append(noTrack, true);

    // Mode 1 adds without looking for existing files, so the expected entries carry false in their
    // check flag.
    Module->AddSelectionToPlaylist(existing(), 1);
    TPlaylistEntryValues b = expectedRow(existing(), QStringLiteral("b.mp3"), false);
    b.Track = QStringLiteral("7");
    // Three entries from four selected rows: the mix and its second subtrack give one, and the
    // order is that of the list.
    const std::vector<TPlaylistEntryValues> added = {expectedRow(existing(), QStringLiteral("a.mp3"), false),
                                                     expectedMix(existing(), false), b};
    EXPECT_EQ(store().Playlists[0].Entries, added);
    // Once for the whole selection, not once per entry.
    EXPECT_EQ(targetCalls().count(finishCall()), 1);
    if (withPlayer()) {
        // A year of 0 goes to the player as an empty text, while the number in the store is 0
        // either way.
        EXPECT_EQ(Player.YearTexts, (QStringList{QStringLiteral("1965"), QString(), QStringLiteral("1965")}));
        // The object was connected too and must not have received anything.
        EXPECT_TRUE(ObjectStore.Playlists[0].Entries.empty());
    }

    // Any other mode checks for files already there: nothing is added twice.
    Module->AddSelectionToPlaylist(existing(), 2);
    EXPECT_EQ(store().Playlists[0].Entries, added);
    // The second run finishes the playlist as well, although it added nothing.
    EXPECT_EQ(targetCalls().count(finishCall()), 2);
    EXPECT_TRUE(Messages.empty());
}

TEST_P(PlaylistCommandTest, AnEmptyListSaysSoAndAddsNothing)
{
    usePlayer();
    Module->AddSelectionToPlaylist(existing(), 1);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("There are no files in the list.")});
    EXPECT_TRUE(store().Playlists[0].Entries.empty());
    // An empty list ends before the target is touched, so there is nothing to finish.
    EXPECT_EQ(targetCalls().count(finishCall()), 0);
}

TEST_P(PlaylistCommandTest, AFileFromDiskGoesInWithItsTagsAndNothingIsSaved)
{
    usePlayer();
    explorertest::Mp3Tags tags;
    tags.Title = "Sinnerman";
    tags.Artist = "Nina Simone";
    tags.Album = "Pastel Blues";
    // Two subtracks in the file's tag are why the expected entry ends in true.
    tags.MixTag = explorertest::mixTag(2);
    tags.Frames = 400;
    using mp3fixture::textFrame23;
    // Where the frames must arrive: TPE4 as remix, TIT3 as subtitle, TRCK "3/12" as "03/12" and
    // the rating from its own text frame.
    tags.ExtraFrames = textFrame23("TCON", "Jazz") + textFrame23("TYER", "1965") +
                       textFrame23("TRCK", "3/12") + textFrame23("TPE4", "Club") +
                       textFrame23("TIT3", "Live") + mp3fixture::commFrame23("", "Ten minutes") +
                       mp3fixture::txxxFrame23("#Zelvar2 Rating", "4");
    const QString file =
        explorertest::put(m_home->path(), QStringLiteral("drop/sinnerman.mp3"), explorertest::mp3File(tags));
    ASSERT_FALSE(file.isEmpty());

    Module->AddFileToPlaylist(file, existing());
    // The same file again. This way of adding does check for existing files, so one entry is
    // expected.
    Module->AddFileToPlaylist(file, existing());
    const std::vector<TPlaylistEntryValues> added = {
        {existing(), file, QStringLiteral("Nina Simone"), QStringLiteral("Sinnerman"),
         QStringLiteral("Pastel Blues"), QStringLiteral("Jazz"), 10, 1965, QStringLiteral("Club"),
         QStringLiteral("Live"), 128, QStringLiteral("Ten minutes"), QStringLiteral("03/12"), 4, true, true}};
    EXPECT_EQ(store().Playlists[0].Entries, added);
    // None of the three finishing calls may come, whichever target is in use.
    EXPECT_EQ(targetCalls().count(QStringLiteral("SavePlaylist")), 0);
    EXPECT_EQ(targetCalls().count(QStringLiteral("ReInitActivePlaylist")), 0);
    EXPECT_EQ(targetCalls().count(QStringLiteral("RefreshSelectedPlaylist")), 0);
}

namespace {

// entries is the number expected in the new playlist: 1 is the single row, 2 adds the mix.
struct NewPlaylistCase {
    const char *name;
    bool selectFirst;
    bool autoSelect;
    int entries;
};

} // namespace

TEST_P(PlaylistCommandTest, ANewPlaylistIsMadeAndGetsTheSelection)
{
    usePlayer();
    const NewPlaylistCase cases[] = {
        {"one selected", true, false, 1},
        {"none selected, no auto selection", false, false, 0},
        {"none selected, auto selection", false, true, 2},
    };
    int made = 0;
    for (const NewPlaylistCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the list is emptied. The playlists stay, so the second case must be offered "New 1"
        // beside the first name.
        container()->ClearList();
        append(taggedRow(QStringLiteral("a.mp3")), c.selectFirst);
        appendMix(false);
        // With auto selection on and nothing selected, the whole list counts as selected; with it
        // off, the playlist is made empty.
        ZvGlobal()->Settings().SetAutoSelectItems(c.autoSelect);
        const QString name = QStringLiteral("New %1").arg(++made);
        QStringList offered;
        // The command blocks in the modal dialog. The timer set beforehand fires inside the
        // dialog's event loop and works it from there.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TNewPlaylistDialogBaseForm *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no new-playlist dialog";
                return;
            }
            // Read before the new name is typed, so these are the names the dialog came with.
            for (int i = 0; i < dialog->PlaylistNameComboBox->count(); ++i)
                offered << dialog->PlaylistNameComboBox->itemText(i);
            QTest::keyClicks(dialog->PlaylistNameComboBox->lineEdit(), name);
            QTest::keyClicks(dialog->PlaylistCommentEdit, QStringLiteral("For the road"));
            dialog->PlaylistLinkedPictureEdit->setText(QStringLiteral("/pictures/road.jpg"));
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        });
        run("actAddToNewPlaylist");

        QStringList known;
        // Leaves out the last playlist, which is the one just made. Writing i + 1 avoids size() -
        // 1, which would wrap round on an empty store.
        for (std::size_t i = 0; i + 1 < store().Playlists.size(); ++i)
            known << store().Playlists[i].Name;
        EXPECT_EQ(offered, known);
        const playlistfake::Playlist *created = store().Find(name);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->Comment, QStringLiteral("For the road"));
        EXPECT_EQ(created->Picture, QStringLiteral("/pictures/road.jpg"));
        std::vector<TPlaylistEntryValues> expected;
        if (c.entries > 0)
            expected.push_back(expectedRow(name, QStringLiteral("a.mp3"), false));
        // The subtracks do not get entries of their own.
        if (c.entries > 1)
            expected.push_back(expectedMix(name, false));
        EXPECT_EQ(created->Entries, expected);
    }
    // With the player a new playlist ends in a refresh of the selected one, not in
    // ReInitActivePlaylist as finishCall has it.
    const QString finish =
        withPlayer() ? QStringLiteral("RefreshSelectedPlaylist") : QStringLiteral("SavePlaylist");
    // One for each case, including the one that added no entry.
    EXPECT_EQ(targetCalls().count(finish), 3);
    if (withPlayer()) {
        // The internal name equals the visible one, and the playlist is removable.
        EXPECT_EQ(Player.Calls.count(QStringLiteral("AddPlaylist(New 1|New 1|true)")), 1);
        EXPECT_EQ(Object.Calls.count(QStringLiteral("ReReadPlaylist")), 0);
    } else {
        // The store is read again before the names are offered.
        EXPECT_EQ(Object.Calls.mid(0, 2),
                  (QStringList{QStringLiteral("ReReadPlaylist"), QStringLiteral("PlaylistCount")}));
        EXPECT_EQ(Object.Calls.count(QStringLiteral("AddPlaylist(New 1|New 1)")), 1);
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_P(PlaylistCommandTest, CancellingTheNewPlaylistDialogChangesNothing)
{
    usePlayer();
    append(taggedRow(QStringLiteral("a.mp3")), true);
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    run("actAddToNewPlaylist");
    EXPECT_EQ(store().Playlists.size(), 1u);
    EXPECT_EQ(targetCalls().count(finishCall()), 0);
    // The player's other finishing call, which finishCall does not cover.
    EXPECT_EQ(targetCalls().count(QStringLiteral("RefreshSelectedPlaylist")), 0);
}

TEST_P(PlaylistCommandTest, AFailingTargetIsShownAndNothingIsFinished)
{
    usePlayer();
    append(taggedRow(QStringLiteral("a.mp3")), true);
    // The menu is built while the target still works, so the failure set below hits the click and
    // not the reading of the playlists.
    EventManager().Broadcast(withPlayer() ? ZvEvent::PlaylistsChangedPlayer
                                          : ZvEvent::PlaylistsChangedObject);
    QAction *item = Module->PlaylistsToolbarPopupMenu->actions().value(2);
    ASSERT_NE(item, nullptr);
    Player.Unreachable = true;
    Object.FailNext = QStringLiteral("AddItemToPlaylist");
    item->trigger();
    EXPECT_EQ(texts(), QStringList{withPlayer() ? QStringLiteral("The player has gone")
                                                : QStringLiteral("The store is full")});
    EXPECT_TRUE(store().Playlists[0].Entries.empty());
    // A failed addition must not go on to save or reinitialise the playlist.
    EXPECT_EQ(targetCalls().count(finishCall()), 0);
}
