// The data module's playlist operations over real files in a scratch home: tagged
// and untagged MP3s, an Ogg file, mix tags, folders; the playlist manager, the
// file-name-to-tag engine and the playlist-file readers are fakes.
#include "player/QuietPlaylistManager.h"
#include "player/core/OrsenDataModule.h"
#include "player/core/PlaylistStore.h"
#include "player/core/TranslationEngineExUnit.h"

#include "database/core/ManagementDataModule.h"
#include "platform/LoggerUnit.h"
#include "platform/audio/AudioEngine.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/SubtrackManager.h"

#include "player/OrsenTestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include "foundation/core/TranslationManager.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mp3fixture;

namespace {

// One call as the playlist manager saw it. An index or total of -1 means the call carried no such
// value, so a real 0, as in the first progress report, can be told apart from an absent one.
struct ManagerCall {
    QString what;
    int index = -1;
    int total = -1;
    QString text;
};

ManagerCall managerCall(const char *what, int index = -1, int total = -1, const QString &text = {})
{
    return ManagerCall{QString::fromUtf8(what), index, total, text};
}

// Stands in for the visible playlist manager and logs what the module asks of it. Entry nodes and
// focus changes go to lists of their own, so that calls holds only the coarser steps and the tests
// can address them by position with first(), at(1) and tail().
struct RecordingManager : QuietPlaylistManager {
    QList<ManagerCall> calls;
    QList<QUuid> entryNodes;
    QList<QUuid> focused;
    void AddPlaylistNode(const QUuid &, int index) override
    {
        calls << managerCall("AddPlaylistNode", index);
    }
    // Kept out of calls, since adding a folder of 100 files would otherwise bury the few records
    // around it under 100 node records.
    void AddEntryNode(const QUuid &id, int, bool, bool) override { entryNodes << id; }
    void ClearContents() override { calls << managerCall("ClearContents"); }
    void FocusPlaylist(const QUuid &id) override { focused << id; }
    void RefreshSelectedPlaylist() override { calls << managerCall("RefreshSelectedPlaylist"); }
    void StartProgress(int maximum) override { calls << managerCall("StartProgress", -1, maximum); }
    void ShowProgress(int index, int total, const QString &file) override
    {
        calls << managerCall("ShowProgress", index, total, file);
    }
    void EndProgress() override { calls << managerCall("EndProgress"); }

    // Filters the log down to the progress reports and gives their indexes in the order they came,
    // so a test can compare the whole rhythm of a batch at once.
    QList<int> progressIndexes() const
    {
        QList<int> out;
        for (const ManagerCall &c : calls) {
            if (c.what == QLatin1String("ShowProgress"))
                out << c.index;
        }
        return out;
    }
    QStringList tail(int n) const
    {
        QStringList out;
        // The start is clamped to 0, so asking for more calls than were logged gives the whole log
        // instead of reading before its beginning. With 5 calls and n = 2 the loop covers
        // positions 3 and 4.
        for (qsizetype i = qMax<qsizetype>(0, calls.size() - n); i < calls.size(); ++i)
            out << calls.at(i).what;
        return out;
    }
};

// Names like "Artist - Title.mp3" fit its one template.
struct FakeNameParser : IFilenameTagParser {
    // Counts the template searches, which lets a test show that a file with tags is entered
    // without the parser being asked.
    int finds = 0;
    bool ParseFileName(const QString &, TFilenameTagFields &) override { return false; }
    TFilenameTemplateSearch FindTemplate(const QString &fileName, bool askUser) override
    {
        ++finds;
        // These checks sit inside the fake, so they bind whatever path of the module leads here:
        // the search must run without a question to the user, and the name must arrive without its
        // folder.
        EXPECT_FALSE(askUser);
        EXPECT_FALSE(fileName.contains(QLatin1Char('/'))) << fileName.toStdString();
        TFilenameTemplateSearch search;
        if (fileName.contains(QLatin1String(" - "))) {
            search.Outcome = TFilenameTemplateSearch::Found;
            search.Template = QStringLiteral("%art - %tit");
        }
        return search;
    }
    bool ParseWithTemplate(const QString &fileName, const QString &templateText, TFilenameMatchMode mode,
                           TFilenameTagFields &fields) override
    {
        EXPECT_EQ(templateText, QStringLiteral("%art - %tit"));
        // The template must come back exactly as FindTemplate returned it, and the match must be
        // asked for as unanchored; the fake itself knows no other way to split a name.
        EXPECT_EQ(mode, TFilenameMatchMode::Unanchored);
        // Only the last suffix is cut off. "Some Band - Some Song.mp3" becomes "Some Band - Some
        // Song", the separator is found at 9, the artist is the first 9 characters and the title
        // starts at 9 + 3 = 12.
        const QString base = QFileInfo(fileName).completeBaseName();
        const qsizetype dash = base.indexOf(QLatin1String(" - "));
        if (dash < 0)
            return false;
        fields.Artist = base.left(dash);
        fields.Title = base.mid(dash + 3);
        fields.ReleaseYear = QStringLiteral("19x9"); // not a number: year 0
        fields.Track = QStringLiteral("4");
        return true;
    }
};

// Every value follows from the running number, so a test can compute what it expects instead of
// repeating a table. The second subtrack, for example, has the year 2002, a length of 120 and the
// rating 2.
QList<TSubtrack> threeSubtracks()
{
    QList<TSubtrack> subtracks;
    for (int i = 1; i <= 3; ++i) {
        TSubtrack s;
        s.Artist = QStringLiteral("Sub Artist %1").arg(i);
        s.Title = QStringLiteral("Part %1").arg(i);
        s.ReleaseYear = 2000 + i;
        s.SongLength = 60 * i;
        s.Rating = quint8(i);
        subtracks << s;
    }
    return subtracks;
}

class PlaylistOperationsTest : public ::testing::Test {
protected:
    // Runs before each test body, so a module made by create() already finds its store path
    // pointing into the scratch world.
    void SetUp() override { m_world.SetStorePath(QStringLiteral("data/store.ops")); }
    // The hook is static and so outlives any one module. A test may install a lambda that refers
    // to its own local variables, which are gone once the body ends; an empty hook keeps later
    // tests from calling into them.
    void TearDown() override { TOrsenDataModule::SetSplashStatusHook({}); }

    // Builds a module wired to the fixture's audio engine and recording manager. Without
    // withParser the host's parser factory stays empty, which is how the module learns that there
    // is no name parser. The caller owns the module, and as a local of the test body it dies
    // before the fixture members it points to.
    std::unique_ptr<TOrsenDataModule> create(bool withParser = false)
    {
        TOrsenHost host;
        host.Engine = &m_engine;
        if (withParser) {
            host.MakeFilenameParser = [this](const QString &) {
                auto parser = std::make_unique<FakeNameParser>();
                // The module takes ownership of the parser; the fixture keeps only a plain pointer
                // for reading the counter, valid as long as that module lives.
                m_parser = parser.get();
                return parser;
            };
        }
        auto module = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        // The manager is registered only after construction, so the log holds nothing from the
        // constructor itself.
        module->RegisterPlaylistManager(&m_manager);
        return module;
    }
    // Puts a file below the scratch folder, making missing parent folders first, and returns its
    // full path. A failed write is reported as a test failure, but the path is still returned and
    // the test goes on.
    QString write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_world.File(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
    // A tagged MP3 of about a second.
    QString tagged(const QString &relative, const QByteArray &title, const QByteArray &extraFrames = {})
    {
        // The tag comes first and the audio frames follow it. Title and extra frames vary while
        // the other fields are fixed, so tests can compare against "Tagged Artist", "02/10" and
        // 1999. By the measure of 230 frames for about 6 seconds, 40 frames last 6 * 40 / 230, a
        // little over 1 second.
        return write(relative, id3v23(textFrame23("TIT2", title) + textFrame23("TPE1", "Tagged Artist") +
                                      textFrame23("TALB", "Tagged Album") + textFrame23("TRCK", "02/10") +
                                      textFrame23("TYER", "1999") + extraFrames) +
                                   mpegFrames(40));
    }

    orsentest::OrsenWorld m_world;
    TAudioEngine m_engine;
    RecordingManager m_manager;
    // Stays null until the module calls the factory set in create(true).
    FakeNameParser *m_parser = nullptr;
};

TEST_F(PlaylistOperationsTest, SetActivePlaylistFindsOrMakesItsPlaylist)
{
    auto module = create();
    // An empty name stands for the default playlist. The second call must find the one the first
    // call made, hence a count of 1, yet the manager is told to focus it both times.
    module->SetActivePlaylist(QString(), QString(), false);
    module->SetActivePlaylist(QString(), QString(), false);
    ASSERT_EQ(module->PlaylistCount(), 1);
    EXPECT_EQ(module->ActivePlaylist()->DisplayName, QStringLiteral("Orsen Playlist"));
    EXPECT_EQ(module->ActivePlaylist()->Comment, QString());
    EXPECT_EQ(m_manager.focused.size(), 2);

    module->SetActivePlaylist(QStringLiteral("Zelvar 2"), QStringLiteral("Zelvar 2 auto created playlist"),
                              false);
    TPlaylistItem *main = module->ActivePlaylist();
    EXPECT_EQ(main->Comment, QStringLiteral("Zelvar 2 auto created playlist"));
    // The answer goes by the selected playlist, not by the active one: main is already active
    // here, and the result turns true only after SetSelectedPlaylist.
    EXPECT_FALSE(module->IsMainProgramPlaylist()); // not selected yet
    module->SetSelectedPlaylist(main);
    EXPECT_TRUE(module->IsMainProgramPlaylist());

    // Another name keeps no internal name as comment; clear empties a found playlist.
    module->SetActivePlaylist(QStringLiteral("Party"), QStringLiteral("ignored"), false);
    EXPECT_EQ(module->ActivePlaylist()->Comment, QString());
    // The collection takes an entry for a path that does not exist on disk, which is enough here
    // because only the number of entries matters.
    main->EntryCollection.AddEntry(QStringLiteral("/m/a.mp3"), {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, {}, 0);
    module->SetActivePlaylist(QStringLiteral("Zelvar 2"), QString(), false);
    EXPECT_EQ(main->EntryCount(), 1);
    // Emptying the log first makes sure that the ClearContents found below comes from this one
    // call.
    m_manager.calls.clear();
    module->SetActivePlaylist(QStringLiteral("Zelvar 2"), QString(), true);
    EXPECT_EQ(main->EntryCount(), 0);
    EXPECT_EQ(m_manager.tail(1), QStringList{QStringLiteral("ClearContents")});

    // The Ex form always clears; only a new playlist takes the picture.
    main->EntryCollection.AddEntry(QStringLiteral("/m/a.mp3"), {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, {}, 0);
    // The playlist exists already, so it loses its entry but must not take over the offered
    // picture.
    module->SetActivePlaylistEx(QStringLiteral("Zelvar 2"), QString(), QStringLiteral("/p/old.jpg"));
    EXPECT_EQ(main->EntryCount(), 0);
    EXPECT_EQ(main->PictureFilename, QString());
    module->SetActivePlaylistEx(QStringLiteral("Gig"), QString(), QStringLiteral("/p/gig.jpg"));
    EXPECT_EQ(module->ActivePlaylist()->PictureFilename, QStringLiteral("/p/gig.jpg"));
    // The four are "Orsen Playlist", "Zelvar 2", "Party" and "Gig"; the repeated calls for "Zelvar
    // 2" made no further ones.
    EXPECT_EQ(module->PlaylistCount(), 4);
}

TEST_F(PlaylistOperationsTest, UniqueNamesLockStatesAndDeletion)
{
    auto module = create();
    module->AddPlaylist(QStringLiteral("Rock"), QString(), QString());
    TPlaylistItem *copy = module->AddPlaylist(QStringLiteral("Copy of Rock"), QString(), QString());
    // The prefix is put on again until the name is free: "Rock" is taken, "Copy of Rock" is taken
    // too, so the result carries it twice. "Jazz" is free and comes back as it is.
    EXPECT_EQ(module->GetUniquePlaylistName(QStringLiteral("Rock")), QStringLiteral("Copy of Copy of Rock"));
    EXPECT_EQ(module->GetUniquePlaylistName(QStringLiteral("Jazz")), QStringLiteral("Jazz"));
    copy->LockedState = TLockedState::lsPasswordLocked;
    // The state is handed out as a plain number, 2 for a password lock. A name that no playlist
    // has gives 0, whereas an index outside the list throws; with two playlists, 2 is the first
    // such index.
    EXPECT_EQ(module->GetLockState(QStringLiteral("Copy of Rock")), 2);
    EXPECT_EQ(module->GetLockState(QStringLiteral("None")), 0);
    EXPECT_THROW(module->GetLockStateAt(2), EListError);
    EXPECT_THROW(module->PlaylistNameAt(-1), EListError);

    // Deleting the active and selected playlist leaves neither pointing at it.
    module->SetActive(copy);
    module->SetSelectedPlaylist(copy);
    // An unknown id is answered with false and removes nothing, so the count of 1 below is due to
    // the second deletion alone.
    EXPECT_FALSE(module->DeletePlaylist(QUuid::createUuid()));
    EXPECT_TRUE(module->DeletePlaylist(copy->ID()));
    EXPECT_EQ(module->ActivePlaylist(), nullptr);
    EXPECT_EQ(module->SelectedPlaylist(), nullptr);
    EXPECT_EQ(module->PlaylistCount(), 1);
}

TEST_F(PlaylistOperationsTest, NextPlaylistWithFilesSkipsEmptyOnesAndWrapsToTheFirst)
{
    const QString song = tagged(QStringLiteral("m/song.mp3"), "Song");
    auto module = create();
    TPlaylistItem *first = module->AddPlaylist(QStringLiteral("First"), QString(), QString());
    TPlaylistItem *gone = module->AddPlaylist(QStringLiteral("Gone"), QString(), QString());
    // This playlist has an entry but its file is not on disk. It must be passed over like an empty
    // one, so what counts is a file that exists and not the number of entries.
    gone->EntryCollection.AddEntry(m_world.File(QStringLiteral("m/missing.mp3")), {}, {}, {}, {}, {}, {}, {},
                                   0, 0, 0, 0, {}, 0);
    TPlaylistItem *third = module->AddPlaylist(QStringLiteral("Third"), QString(), QString());
    third->EntryCollection.AddEntry(song, {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, {}, 0);

    module->SetActive(first);
    module->NextPlaylistWithFiles();
    EXPECT_EQ(module->ActivePlaylist(), third);
    EXPECT_TRUE(module->PlaylistSwitched());
    // The flag is reset by hand so that the check after the second switch proves that call set it
    // anew.
    module->SetPlaylistSwitched(false);
    // Third is the last playlist, so the search runs off the end and falls back to index 0,
    // although nothing there can be played.
    module->NextPlaylistWithFiles();
    EXPECT_EQ(module->ActivePlaylist(), first); // no playable file, still the first
    EXPECT_TRUE(module->PlaylistSwitched());
}

TEST_F(PlaylistOperationsTest, BuildEntryReadsTagsOrTheUntaggedFilesName)
{
    const QString untagged = write(QStringLiteral("m/Some Band - Some Song.mp3"), mpegFrames(230));
    const QString plain = tagged(QStringLiteral("m/plain.mp3"), "Plain Title");
    const QString mix =
        write(QStringLiteral("m/mix.mp3"),
              id3v23(textFrame23("TIT2", "Mix") +
                     txxxFrame23("#Zelvar2 MixTag", BuildTracksXML(threeSubtracks()).toUtf8())) +
                  mpegFrames(40));
    auto module = create(true);
    // The parser must exist as soon as create() has returned; the counter check further down reads
    // through this pointer.
    ASSERT_NE(m_parser, nullptr);
    TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("P"), QString(), QString());
    TMP3Object reader; // one for the whole batch

    // The same reader serves an untagged, a tagged and a mix file in turn, so values left over
    // from one file would show up as wrong fields in the next entry.
    TPlaylistEntryItem *fromName = module->BuildEntry(untagged, reader, playlist);
    ASSERT_NE(fromName, nullptr);
    EXPECT_EQ(fromName->Artist, QStringLiteral("Some Band"));
    EXPECT_EQ(fromName->Title, QStringLiteral("Some Song"));
    EXPECT_EQ(fromName->Year, 0);
    EXPECT_EQ(fromName->Track, QStringLiteral("4"));
    // The length comes from the audio itself, as this file has no tag: 230 frames give about 6
    // seconds, with one second allowed either way for rounding.
    EXPECT_NEAR(double(fromName->Length), 6.0, 1.0);
    EXPECT_EQ(fromName->Bitrate, 128u);

    TPlaylistEntryItem *fromTags = module->BuildEntry(plain, reader, playlist);
    ASSERT_NE(fromTags, nullptr);
    EXPECT_EQ(fromTags->Title, QStringLiteral("Plain Title"));
    EXPECT_EQ(fromTags->Artist, QStringLiteral("Tagged Artist"));
    EXPECT_EQ(fromTags->Album, QStringLiteral("Tagged Album"));
    EXPECT_EQ(fromTags->Year, 1999);
    // The track is kept as text, with its leading zero and the total after the slash, while the
    // year is turned into a number.
    EXPECT_EQ(fromTags->Track, QStringLiteral("02/10"));
    EXPECT_EQ(m_parser->finds, 1); // a tagged file never asks the engine

    TPlaylistEntryItem *withMix = module->BuildEntry(mix, reader, playlist);
    ASSERT_NE(withMix, nullptr);
    ASSERT_EQ(withMix->MixEntryCollection.Count(), 3);
    // The loop counts from 0 but the subtracks were numbered from 1, hence i + 1: the first has
    // the title "Part 1", the year 2001 and the length 60.
    for (int i = 0; i < 3; ++i) {
        const TPlaylistEntryMixItem *m = withMix->MixEntryCollection.GetItem(i);
        EXPECT_EQ(m->Title, QStringLiteral("Part %1").arg(i + 1));
        EXPECT_EQ(m->Year, 2001 + i);
        EXPECT_EQ(m->Length, quint32(60 * (i + 1)));
    }

    // A missing file gives null and leaves the playlist alone. The count of 3 also shows that
    // BuildEntry itself adds the entry it returns.
    EXPECT_EQ(module->BuildEntry(m_world.File(QStringLiteral("m/missing.mp3")), reader, playlist), nullptr);
    EXPECT_EQ(playlist->EntryCount(), 3);
}

TEST_F(PlaylistOperationsTest, WithoutANameParserAnUntaggedFileKeepsEmptyTextsAndIsJournaledOnce)
{
    // Both names would fit the template of the fake parser, so the empty artist and title below
    // can only mean that no parser was used.
    const QString one = write(QStringLiteral("m/A - B.mp3"), mpegFrames(40));
    const QString two = write(QStringLiteral("m/C - D.mp3"), mpegFrames(40));
    Logger::startJournal(m_world.File(QStringLiteral("log")), QStringLiteral("ops"));
    // The file name is taken while the journal is running, because it is needed after the journal
    // has been stopped.
    const QString journalFile = Logger::journal()->fileName();
    {
        auto module = create(false);
        TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("P"), QString(), QString());
        TMP3Object reader;
        // Two untagged files are needed to show that the notice is written once per module and not
        // once per file.
        for (const QString &file : {one, two}) {
            TPlaylistEntryItem *entry = module->BuildEntry(file, reader, playlist);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->Artist, QString());
            EXPECT_EQ(entry->Title, QString());
            // Length does not depend on the parser: it is read from the audio even when artist and
            // title stay empty.
            EXPECT_GT(entry->Length, 0u);
        }
    }
    // The module has gone out of scope by now, so its last messages are in the journal before it
    // is stopped and read back.
    Logger::stopJournal();
    const QString journal = QString::fromUtf8(zvtest::readAll(journalFile));
    EXPECT_EQ(journal.count(QStringLiteral("File-name-to-tag engine not available yet")), 1)
        << journal.toStdString();
}

TEST_F(PlaylistOperationsTest, AddFolderToSelectedReportsEvery32ndFileAndEndsTheBatch)
{
    // The files are spread over three subfolders by i % 3, so the scan must go below the top
    // folder. The text file written next must be left out, which the expected total of 100
    // confirms.
    for (int i = 0; i < 100; ++i)
        tagged(QStringLiteral("folder/%1/t%2.mp3").arg(i % 3).arg(i, 3, 10, QLatin1Char('0')),
               "Title " + QByteArray::number(i));
    write(QStringLiteral("folder/notes.txt"), "not audio");
    auto module = create();
    TPlaylistItem *selected = module->AddPlaylist(QStringLiteral("Sel"), QString(), QString());
    module->SetSelectedPlaylist(selected);
    module->AddFolderToSelected(m_world.File(QStringLiteral("folder")));

    ASSERT_EQ(selected->EntryCount(), 100);
    // Reports fall on multiples of 32 starting with 0. For 100 files that is 0, 32, 64 and 96; the
    // end of the batch is marked by EndProgress instead of a last report.
    EXPECT_EQ(m_manager.progressIndexes(), (QList<int>{0, 32, 64, 96}));
    // The first record stems from AddPlaylist above, which is why the folder batch starts at
    // position 1 of the log.
    EXPECT_EQ(m_manager.calls.first().what, QStringLiteral("AddPlaylistNode"));
    EXPECT_EQ(m_manager.calls.at(1).what, QStringLiteral("StartProgress"));
    EXPECT_EQ(m_manager.calls.at(1).total, 100);
    // The view is refreshed while the progress display is still open, and closing that display is
    // the last step.
    EXPECT_EQ(m_manager.tail(2),
              (QStringList{QStringLiteral("RefreshSelectedPlaylist"), QStringLiteral("EndProgress")}));
    // Each entry's node once, and the order rebuilt from the top.
    EXPECT_EQ(m_manager.entryNodes.size(), 100);
    EXPECT_EQ(selected->PlayOrder().Count(), 100);
    EXPECT_EQ(selected->CurrentOrderPosition(), 0);

    // Inserting puts the supported files at the index in reverse scan order.
    QStringList scanned;
    // The order in which the folder is scanned is read from the first playlist instead of being
    // assumed, so the comparison below holds for whatever order the scan gives.
    for (int i = 0; i < 100; ++i)
        scanned << selected->EntryCollection.GetEntry(i)->Filename;
    TPlaylistItem *other = module->AddPlaylist(QStringLiteral("Other"), QString(), QString());
    other->EntryCollection.AddEntry(QStringLiteral("/m/first.mp3"), {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0,
                                    {}, 0);
    other->EntryCollection.AddEntry(QStringLiteral("/m/last.mp3"), {}, {}, {}, {}, {}, {}, {}, 0, 0, 0, 0, {},
                                    0);
    module->SetSelectedPlaylist(other);
    module->InsertFolderToSelected(m_world.File(QStringLiteral("folder")), 1);
    ASSERT_EQ(other->EntryCount(), 102);
    EXPECT_EQ(other->EntryCollection.GetEntry(0)->Filename, QStringLiteral("/m/first.mp3"));
    EXPECT_EQ(other->EntryCollection.GetEntry(101)->Filename, QStringLiteral("/m/last.mp3"));
    // Putting each file at the same index pushes the earlier ones down. The file scanned first
    // ends up at index 100 and the one scanned last at index 1, so position 1 + i holds scanned
    // file 99 - i.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(other->EntryCollection.GetEntry(1 + i)->Filename, scanned.at(99 - i)) << i;
}

TEST_F(PlaylistOperationsTest, AddItemToPlaylistChecksThePathExactlyAndIgnoresUnknownPlaylists)
{
    auto module = create();
    TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("P"), QString(), QString());
    TOrsenEntryValues values;
    values.FileName = QStringLiteral("/m/Song.mp3");
    values.Title = QStringLiteral("Song");
    EXPECT_NE(module->AddItemToPlaylist(QStringLiteral("P"), values, true, false), nullptr);
    // The same values again: with the check for existing paths switched on, the second try adds
    // nothing and returns null.
    EXPECT_EQ(module->AddItemToPlaylist(QStringLiteral("P"), values, true, false), nullptr);
    values.FileName = QStringLiteral("/m/song.mp3"); // another file on this system
    EXPECT_NE(module->AddItemToPlaylist(QStringLiteral("P"), values, true, false), nullptr);
    // The check for existing paths is off here, so the null is due to the playlist name alone: "p"
    // does not match "P".
    EXPECT_EQ(module->AddItemToPlaylist(QStringLiteral("p"), values, false, false), nullptr);
    EXPECT_EQ(playlist->EntryCount(), 2);

    // No playlist has been made active in this test, and adding to the active one throws instead
    // of choosing some other. Index 5 is likewise out of range, as there is a single playlist.
    EXPECT_THROW(module->AddItemToActive(values), std::runtime_error);
    EXPECT_THROW(module->AddEntryValuesAt(5, values.FileName, {}, {}, {}, {}, 1, 2, {}, {}, 3, {}, {}, 4),
                 EListError);
}

TEST_F(PlaylistOperationsTest, EnqueueFileReusesTheDefaultPlaylistAndMakesTheLastEntryCurrent)
{
    const QString a = tagged(QStringLiteral("m/a.mp3"), "A");
    const QString b = tagged(QStringLiteral("m/b.mp3"), "B");
    auto module = create();
    TPlaylistItem *existing =
        module->AddPlaylist(QStringLiteral("Orsen Playlist"), QStringLiteral("mine"), QString());
    // The file goes into the active playlist, and as there is none yet, the one with the default
    // name is looked up by name and made active. Its own comment "mine" does not keep it from
    // being found.
    module->EnqueueFile(a, false);
    EXPECT_EQ(module->ActivePlaylist(), existing);
    EXPECT_EQ(module->PlaylistCount(), 1);
    module->EnqueueFile(b, true);
    ASSERT_EQ(existing->EntryCount(), 2);
    EXPECT_EQ(existing->CurrentEntry(), existing->EntryCollection.GetEntry(1));
    // Enqueueing with true also counts as a play, so the counter has gone from 0 to 1.
    EXPECT_EQ(existing->EntryCollection.GetEntry(1)->PlayCounter, 1u);
    EXPECT_EQ(m_manager.focused.last(), existing->ID());
    // A missing file adds nothing and moves nothing.
    module->EnqueueFile(m_world.File(QStringLiteral("m/none.mp3")), true);
    EXPECT_EQ(existing->EntryCount(), 2);
    EXPECT_EQ(existing->CurrentEntry(), existing->EntryCollection.GetEntry(1));
}

TEST_F(PlaylistOperationsTest, EnqueuedFilesJoinThePlayOrderAsARebuildWouldPlaceThem)
{
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << tagged(QStringLiteral("m/q%1.mp3").arg(i), "Q" + QByteArray::number(i));
    auto module = create();
    module->EnqueueFile(files.at(0), false);
    module->EnqueueFile(files.at(1), false);
    TPlaylistItem *active = module->ActivePlaylist();
    // Reads the play order afresh on each call and lists the entry index at each place, so it
    // follows every change made to the active playlist in between.
    auto order = [&] {
        QList<int> out;
        for (int i = 0; i < active->PlayOrder().Count(); ++i)
            out << active->PlayOrder()[i];
        return out;
    };
    EXPECT_EQ(order(), (QList<int>{0, 1}));

    // A file gone since the order was built stays in it (playback skips it); a removed
    // entry leaves the order with the others shifted, so an enqueue then only appends.
    ASSERT_TRUE(QFile::remove(files.at(0)));
    module->EnqueueFile(files.at(2), true);
    EXPECT_EQ(order(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(active->CurrentOrderPosition(), 2);
    // Removing entry 1 takes its place out of {0, 1, 2} and lowers the later index, leaving {0,
    // 1}; the next enqueue appends 2. The entry that was current at index 2 is now at index 1,
    // which the last check of this step confirms.
    active->EntryCollection.Delete(1);
    module->EnqueueFile(files.at(3), false);
    EXPECT_EQ(order(), (QList<int>{0, 1, 2})); // the removed entry left, the gone file kept
    EXPECT_EQ(active->CurrentEntry(), active->EntryCollection.GetEntry(1));

    // Shuffled: the new entry comes after the one now playing.
    module->actRandomExecute();
    // Shuffling rebuilds the order and drops the file deleted from disk, so the order stays one
    // shorter than the playlist: 3 of 4 in the first round, 4 of 5 in the second. The new entry
    // has the highest index and must stand behind the current position whatever the shuffle gave.
    for (int round = 4; round < 6; ++round) {
        module->EnqueueFile(files.at(round), false);
        const QList<int> now = order();
        const qsizetype at = now.indexOf(active->EntryCount() - 1);
        ASSERT_GE(at, 0);
        EXPECT_GT(at, active->CurrentOrderPosition());
        EXPECT_EQ(now.size(), active->EntryCount() - 1); // the removed file stays out
    }
}

TEST_F(PlaylistOperationsTest, RefreshEntryOfAnOggFileTakesItsSubtitleAndKeepsStreamValues)
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=New Title", "ARTIST=New Artist", "ZV_SUBTITLE=Live", "GENRE=Ambient"};
    const QString ogg = write(QStringLiteral("m/song.ogg"), oggtest::buildFile(spec));
    auto module = create();
    TPlaylistItem *playlist = module->AddPlaylist(QStringLiteral("P"), QString(), QString());
    // The entry starts with old texts and with a length of 321, a bitrate of 99 and a play counter
    // of 7. The texts must be replaced from the file's comments while these three numbers survive
    // the refresh.
    TPlaylistEntryItem *entry =
        playlist->EntryCollection.AddEntry(ogg, QStringLiteral("Old"), QStringLiteral("Old"), {}, {}, {},
                                           QStringLiteral("Old"), {}, 0, 0, 321, 99, {}, 7);
    TMP3Object reader;
    module->RefreshEntry(reader, entry);
    EXPECT_EQ(entry->Title, QStringLiteral("New Title"));
    EXPECT_EQ(entry->Artist, QStringLiteral("New Artist"));
    EXPECT_EQ(entry->Subtitle, QStringLiteral("Live"));
    EXPECT_EQ(entry->Genre, QStringLiteral("Ambient"));
    EXPECT_EQ(entry->Length, 321u);
    EXPECT_EQ(entry->Bitrate, 99u);
    EXPECT_EQ(entry->PlayCounter, 7u);
}

TEST_F(PlaylistOperationsTest, TheStoreWrittenAfterAddsReadsBackInThePlaylistObjectsTerms)
{
    for (int i = 0; i < 5; ++i)
        tagged(QStringLiteral("folder/t%1.mp3").arg(i), "T" + QByteArray::number(i));
    const QString a = tagged(QStringLiteral("m/a.mp3"), "A");
    // The same path as in SetUp, set again because the call returns the full name that ReadStore
    // needs.
    const QString store = m_world.SetStorePath(QStringLiteral("data/store.ops"));
    {
        // The module lives only inside this block, so the checks below can rest on nothing but the
        // file it left behind.
        auto module = create();
        TPlaylistItem *selected = module->AddPlaylist(QStringLiteral("Folder"), QString(), QString());
        module->SetSelectedPlaylist(selected);
        module->AddFolderToSelected(m_world.File(QStringLiteral("folder")));
        // The same file is enqueued twice and gives two entries, since this route does not refuse
        // a path already present. Only the second is played, hence its counter of 1.
        module->EnqueueFile(a, false);
        module->EnqueueFile(a, true);
    }
    TPlaylistHandler read;
    ReadStore(store, read);
    // The folder playlist was selected but never active, so EnqueueFile did not use it and made
    // the default playlist as a second one.
    ASSERT_EQ(read.PlaylistCollection.Count(), 2);
    EXPECT_EQ(read.PlaylistCollection.GetItem(0)->DisplayName, QStringLiteral("Folder"));
    EXPECT_EQ(read.PlaylistCollection.GetItem(0)->EntryCount(), 5);
    const TPlaylistItem *queue = read.PlaylistCollection.GetItem(1);
    EXPECT_EQ(queue->DisplayName, QStringLiteral("Orsen Playlist"));
    EXPECT_EQ(queue->Comment, QStringLiteral("Autogenerated list"));
    ASSERT_EQ(queue->EntryCount(), 2);
    EXPECT_EQ(queue->EntryCollection.GetEntry(1)->Title, QStringLiteral("A"));
    EXPECT_EQ(queue->EntryCollection.GetEntry(1)->PlayCounter, 1u);
}

// --- outside lists --------------------------------------------------------------------

struct FakeReader : IPlaylistFileReader {
    QStringList names;
    QStringList titles;
    // Makes loading throw with the file name in the text, which a caller can pass on in its own
    // message.
    bool fail = false;
    void LoadFromFile(const QString &fileName) override
    {
        if (fail)
            throw std::runtime_error(("Cannot open file " + fileName).toStdString());
    }
    QStringList GetFileNames() const override { return names; }
    // An index beyond the list gives an empty title instead of failing, so a test may leave titles
    // out.
    QString GetEntryTitle(int index) const override { return titles.value(index); }
};

// A folder renamed or moved (by the main program, or by the player's own file operations)
// reaches the module as the folder's two names: the entries below it, in every playlist, take
// the new folder; a name that only begins alike, differs in case or lies below another folder
// of that name stays. An end slash on either name changes nothing.
TEST_F(PlaylistOperationsTest, ARenamedFolderTakesAlongExactlyWhatLiesBelowIt)
{
    auto module = create();
    // Each row gives a path before and after the rename. The first three are the folder's
    // contents, a deeper level and the folder's own path, and they change; the other four must
    // stay as they are.
    const struct {
        const char *before;
        const char *after;
    } names[] = {
        {"/m/Album/1.mp3", "/m/Album (2001)/1.mp3"},
        {"/m/Album/CD 2/1.mp3", "/m/Album (2001)/CD 2/1.mp3"},
        {"/m/Album", "/m/Album (2001)"},
        {"/m/Albums/1.mp3", "/m/Albums/1.mp3"},
        {"/m/Album.mp3", "/m/Album.mp3"},
        {"/m/album/1.mp3", "/m/album/1.mp3"},
        {"/x/m/Album/1.mp3", "/x/m/Album/1.mp3"},
    };
    TPlaylistItem *first = module->AddPlaylist(QStringLiteral("First"), QString(), QString());
    TPlaylistItem *second = module->AddPlaylist(QStringLiteral("Second"), QString(), QString());
    for (const auto &name : names)
        first->AddEntry(QString::fromUtf8(name.before), QString(), QString(), QString(), QString(), QString(),
                        QString(), QString(), quint8(0), 0, quint32(1), quint32(128), QString(), quint32(0));
    // The second playlist gets only the row with index 1, which is why its expected list is
    // after.at(1) alone; it shows that the rename reaches more than one playlist.
    second->AddEntry(QString::fromUtf8(names[1].before), QString(), QString(), QString(), QString(), QString(),
                     QString(), QString(), quint8(0), 0, quint32(1), quint32(128), QString(), quint32(0));
    const auto filesOf = [](const TPlaylistItem *playlist) {
        QStringList files;
        for (int i = 0; i < playlist->EntryCount(); ++i)
            files << playlist->EntryCollection.GetEntry(i)->Filename;
        return files;
    };
    QStringList before;
    QStringList after;
    for (const auto &name : names) {
        before << QString::fromUtf8(name.before);
        after << QString::fromUtf8(name.after);
    }

    // Comparing the beginning of the text is not enough, because "/m/Albums/1.mp3" also starts
    // with "/m/Album". The match has to end at a slash or at the end of the path.
    module->FollowRenamedFile(QStringLiteral("/m/Album"), QStringLiteral("/m/Album (2001)"));
    EXPECT_EQ(filesOf(first), after);
    EXPECT_EQ(filesOf(second), QStringList{after.at(1)});
    // The way back, now with end slashes, must restore every row, including the bare folder path,
    // which gets no slash of its own.
    module->FollowRenamedFile(QStringLiteral("/m/Album (2001)/"), QStringLiteral("/m/Album/"));
    EXPECT_EQ(filesOf(first), before);
    EXPECT_EQ(filesOf(second), QStringList{before.at(1)});
}

TEST(PlaylistFileNames, RelativeNamesLieBesideThePlaylistAndStreamsKeepTheirTitle)
{
    FakeReader reader;
    // The names cover each kind of entry: beside the list, one folder up, absolute, in a subfolder
    // and a stream. Backslashes count as separators, so "..\c.mp3" in /lists/rock becomes
    // /lists/c.mp3.
    reader.names = {QStringLiteral("b.mp3"), QStringLiteral("..\\c.mp3"), QStringLiteral("/abs/d.mp3"),
                    QStringLiteral("sub\\e.mp3"), QStringLiteral("http://x/s")};
    reader.titles = {QString(), QString(), QString(), QString(), QStringLiteral("Radio")};
    QStringList asked;
    auto make = [&](const QString &extension) -> std::unique_ptr<IPlaylistFileReader> {
        asked << extension;
        // Each request gets its own copy because the caller takes ownership. The copy is made at
        // that moment, so a change to reader.fail works on the readers handed out after it.
        auto copy = std::make_unique<FakeReader>(reader);
        return copy;
    };
    QStringList list{QStringLiteral("old")};
    const TPlaylistFileNamesResult result =
        LoadPlaylistFileNames(QStringLiteral("/lists/rock/mix.M3U"), list, make);
    EXPECT_EQ(result.Outcome, TPlaylistFileNamesResult::Loaded);
    // The factory is asked once and gets the extension with its dot and in the file's own
    // spelling, so it has to cope with upper case itself.
    EXPECT_EQ(asked, QStringList{QStringLiteral(".M3U")});
    EXPECT_EQ(list, (QStringList{QStringLiteral("/lists/rock/b.mp3"), QStringLiteral("/lists/c.mp3"),
                                 QStringLiteral("/abs/d.mp3"), QStringLiteral("/lists/rock/sub/e.mp3"),
                                 QStringLiteral("http://x/s|Radio")}));

    struct Unchanged {
        const char *file;
        bool withReader;
        bool failing;
        TPlaylistFileNamesResult::TOutcome outcome;
    };
    // Three ways to fail, each of which must leave the caller's list as it was: an extension that
    // is no playlist, although a reader is on offer; no reader factory; and a reader that throws,
    // whose exception must end up as an outcome.
    for (const Unchanged &c : {Unchanged{"/l/x.txt", true, false, TPlaylistFileNamesResult::NotPlaylist},
                               Unchanged{"/l/x.pls", false, false, TPlaylistFileNamesResult::NoReader},
                               Unchanged{"/l/x.bpl", true, true, TPlaylistFileNamesResult::Failed}}) {
        SCOPED_TRACE(c.file);
        QStringList kept{QStringLiteral("kept")};
        reader.fail = c.failing;
        std::function<std::unique_ptr<IPlaylistFileReader>(const QString &)> maker;
        if (c.withReader)
            maker = make;
        const TPlaylistFileNamesResult r = LoadPlaylistFileNames(QString::fromUtf8(c.file), kept, maker);
        EXPECT_EQ(r.Outcome, c.outcome);
        EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
        if (c.outcome == TPlaylistFileNamesResult::NoReader)
            EXPECT_EQ(r.Message, QStringLiteral("Reading PLS playlists: not available yet."));
        if (c.outcome == TPlaylistFileNamesResult::Failed)
            EXPECT_TRUE(r.Message.contains(QStringLiteral("/l/x.bpl")));
    }
}

TEST_F(PlaylistOperationsTest, TheModuleSaysWhenNoPlaylistReaderIsThere)
{
    auto module = create();
    QStringList list{QStringLiteral("kept")};
    EXPECT_EQ(module->LoadPlaylistFileNames(m_world.File(QStringLiteral("a.m3u")), list).Outcome,
              TPlaylistFileNamesResult::NoReader);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
    // Stops the test if nothing was reported, since calling back() on an empty list is undefined.
    ASSERT_FALSE(m_world.Messages.empty());
    EXPECT_EQ(m_world.Messages.back().text, QStringLiteral("Reading M3U playlists: not available yet."));
}

TEST(DroppedFileNames, LocalFilesComeWholeInDropOrderAndTextLeavesTheList)
{
    // Names beyond ASCII are included because a URL carries them in encoded form, and the list
    // must hold the plain local path again.
    const QStringList paths{QStringLiteral("/music/one.mp3"), QString::fromUtf8("/music/Björk – Ø.mp3"),
                            QString::fromUtf8("/music/日本/三.ogg")};
    QMimeData files;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    files.setUrls(urls);
    QStringList list{QStringLiteral("old")};
    ReadDroppedFileNames(&files, list);
    EXPECT_EQ(list, paths);

    QMimeData text;
    // The text looks just like a path but is not a dropped file, so it must not be taken for one.
    // Missing data, passed as null, has to leave the list alone as well.
    text.setText(QStringLiteral("/music/one.mp3"));
    QStringList kept{QStringLiteral("kept")};
    ReadDroppedFileNames(&text, kept);
    ReadDroppedFileNames(nullptr, kept);
    EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
}

// --- column titles ------------------------------------------------------------------

TEST(TranslationEngineEx, LooksTitlesUpInTheSharedLanguage)
{
    zvtest::ScopedHome home;
    // This manager serves only to produce a valid language file; the lookups below go through the
    // engine that loads it.
    TTranslationManager manager;
    manager.Language = QStringLiteral("Testish");
    TCategoryItem columns;
    columns.Category = QStringLiteral("Columns");
    columns.StringsCollection.push_back(TCStringItem{1, QStringLiteral("Artist")});
    manager.CategoriesCollection.push_back(columns);
    const QString file = home.file(QStringLiteral("lang.etf"));
    ASSERT_TRUE(zvtest::writeAll(file, manager.SaveToBytes()));

    TTranslationEngineEx &ex = TTranslationEngineEx::GetInstance();
    auto engine = TTranslationEngine::Create();
    // The language is shared between the engine and the lookup object, so the test first brings it
    // to a known empty state. Without a language the caller's text stays untouched.
    engine->LoadLanguageFile(QString()); // nothing loaded
    QString text = QStringLiteral("Caller's");
    ex.GetText(QStringLiteral("Columns"), 1, text);
    EXPECT_EQ(text, QStringLiteral("Caller's"));

    engine->LoadLanguageFile(file);
    ex.GetText(QStringLiteral("Columns"), 1, text);
    EXPECT_EQ(text, QStringLiteral("Artist"));
    text = QStringLiteral("Caller's");
    // With a language loaded, an unknown category empties the text, unlike the case above where
    // nothing was loaded. A known category with an unknown id throws instead.
    ex.GetText(QStringLiteral("Nowhere"), 1, text);
    EXPECT_EQ(text, QString());
    try {
        ex.GetText(QStringLiteral("Columns"), 99, text);
        ADD_FAILURE() << "no EETE";
    } catch (const EETE &e) {
        EXPECT_EQ(e.message(), QStringLiteral("String not found. cat: Columns, id: 99"));
    }
    // Unloads the language again, because it is shared and would otherwise still be there for
    // later tests.
    engine->LoadLanguageFile(QString());
}

TEST_F(PlaylistOperationsTest, RebuildingTheActiveOrderShowsItsTextOnTheSplash)
{
    // Declared before the module and so destroyed after it, which keeps the list alive for any
    // text the hook receives while the module shuts down.
    QStringList shown;
    TOrsenDataModule::SetSplashStatusHook([&](const QString &text) { shown << text; });
    auto module = create();
    module->SetActivePlaylist(QStringLiteral("Any"), QString(), false);
    // Exactly one text: making the module shows none, and activating the new playlist rebuilds its
    // order a single time.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown.first().isEmpty());
}

} // namespace
