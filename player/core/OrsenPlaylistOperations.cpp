// The data module's playlist operations: playlists made, found, activated and
// deleted; entries built from files (their tags, or the name of an untagged file)
// one by one, from folders and from lists; every change mirrored in the playlist
// managers.
#include "OrsenDataModule.h"

#include "PlaylistSubtracks.h"

#include "database/core/ManagementDataModule.h"
#include "database/core/RecursiveScan.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RatingTag.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/SubtrackManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <stdexcept>

namespace {

// One process-wide hook held in a function-local static, so it is built on first use whatever the
// order of static initialisation. Callers get a reference: SetSplashStatusHook writes through it
// and RebuildActiveOrder reads it.
TOrsenDataModule::TStatusHook &splashStatusHook()
{
    static TOrsenDataModule::TStatusHook hook;
    return hook;
}

// Every 32nd file of a batch is reported.
constexpr int kProgressStep = 32;

// BuildEntry, BuildEntryAt and RefreshEntry ask this before opening a file, so an empty or missing
// name ends quietly there, without the warning that unreadable tags get.
bool playlistFileExists(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo::exists(fileName);
}

} // namespace

// Replaces the previous hook, as there is a single slot for the process. RebuildActiveOrder tests
// the slot before calling it, so running with no hook set is a normal state.
void TOrsenDataModule::SetSplashStatusHook(TStatusHook hook)
{
    splashStatusHook() = std::move(hook);
}

// --- playlists -------------------------------------------------------------------

TPlaylistItem *TOrsenDataModule::AddPlaylist(const QString &name, const QString &comment,
                                             const QString &picture)
{
    TPlaylistCollection &playlists = m_playlistHandler->PlaylistCollection;
    TPlaylistItem *playlist = playlists.Add(name, comment, picture);
    // The new playlist is taken as the last one of the collection: with four playlists after the
    // add, its index is 3.
    const int index = playlists.Count() - 1;
    // Every registered manager gets the node, not just the one FindPlaylistManager picks. The
    // clients are told afterwards, when collection and managers already agree.
    for (IPlaylistManager *manager : m_playlistManagers)
        manager->AddPlaylistNode(playlist->ID(), index);
    notifyPlaylistRebuild();
    return playlist;
}

// Returns false and notifies nobody when the id is unknown. Otherwise both module pointers to the
// playlist are dropped before the item goes, and the clients hear of it last.
bool TOrsenDataModule::DeletePlaylist(const QUuid &id)
{
    TPlaylistCollection &playlists = m_playlistHandler->PlaylistCollection;
    const int index = playlists.IndexOfID(id);
    if (index < 0)
        return false;
    const TPlaylistItem *playlist = playlists.GetItem(index);
    // Compared and cleared while the item still exists. After Delete the pointer would dangle, and
    // later operations test it only for null.
    if (m_activePlaylist == playlist)
        m_activePlaylist = nullptr;
    // The selected playlist must not outlive its deletion either.
    if (m_selectedPlaylist == playlist)
        m_selectedPlaylist = nullptr;
    playlists.Delete(index);
    notifyPlaylistRebuild();
    return true;
}

int TOrsenDataModule::PlaylistCount() const
{
    return m_playlistHandler->PlaylistCollection.Count();
}

QString TOrsenDataModule::PlaylistNameAt(int index) const
{
    return m_playlistHandler->PlaylistCollection.GetItem(index)->DisplayName;
}

int TOrsenDataModule::PlaylistIndexOf(const QString &name) const
{
    return m_playlistHandler->PlaylistCollection.IndexOfName(name);
}

// Puts the prefix in front until no playlist has the name. With "Mix" and "Copy of Mix" present,
// "Mix" gives "Copy of Copy of Mix"; a free name comes back unchanged. Nothing is reserved, so the
// name is unique only until the next playlist is added.
QString TOrsenDataModule::GetUniquePlaylistName(const QString &name) const
{
    QString unique = name;
    while (PlaylistIndexOf(unique) >= 0)
        unique = QStringLiteral("Copy of ") + unique;
    return unique;
}

int TOrsenDataModule::GetLockState(const QString &name) const
{
    const int index = PlaylistIndexOf(name);
    // An unknown name reads as 0, so a caller cannot tell it from a playlist whose state has the
    // value 0.
    return index < 0 ? 0 : GetLockStateAt(index);
}

int TOrsenDataModule::GetLockStateAt(int index) const
{
    return int(m_playlistHandler->PlaylistCollection.GetItem(index)->LockedState);
}

// Name and comment must both match. activateLookedUp stores the client's internal name as the
// comment when it creates this playlist, so a playlist that merely shares the display name does
// not count.
bool TOrsenDataModule::IsMainProgramPlaylist() const
{
    return m_selectedPlaylist && m_selectedPlaylist->DisplayName == MainProgramPlaylistName() &&
           m_selectedPlaylist->Comment == MainProgramPlaylistComment();
}

void TOrsenDataModule::RefreshSelected()
{
    if (!m_selectedPlaylist)
        return;
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->RefreshSelectedPlaylist();
}

// Opens an update bracket on the manager's contents view; EnableUpdates closes it, so the two
// calls belong in pairs.
void TOrsenDataModule::DisableUpdates()
{
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->BeginContentsUpdate();
}

void TOrsenDataModule::EnableUpdates()
{
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->EndContentsUpdate();
}

void TOrsenDataModule::RefreshPlaylistManagers()
{
    for (IPlaylistManager *manager : m_playlistManagers) {
        manager->RepaintPlaylists();
        manager->RepaintContents();
    }
}

void TOrsenDataModule::notifyPlaylistRebuild()
{
    NotifyClientsPlaylistRebuild();
}

// --- activation ------------------------------------------------------------------

void TOrsenDataModule::SetActive(TPlaylistItem *playlist)
{
    // Set first because RebuildActiveOrder below works on m_activePlaylist, not on an argument. A
    // null playlist is allowed and simply leaves none active.
    m_activePlaylist = playlist;
    if (!playlist)
        return;
    // A negative position means the playlist has no place in a play order yet, so one is built
    // with a reset. A playlist already under way keeps its order and position when it is activated
    // again.
    if (playlist->CurrentOrderPosition() < 0)
        RebuildActiveOrder(true);
    if (IPlaylistManager *manager = FindPlaylistManager()) {
        manager->FocusPlaylist(playlist->ID());
        manager->UpdateActivePlaylistLabel();
    }
}

// An unknown id leaves the present active playlist in place.
void TOrsenDataModule::ActivateByID(const QUuid &id)
{
    const int index = m_playlistHandler->PlaylistCollection.IndexOfID(id);
    if (index >= 0)
        SetActive(m_playlistHandler->PlaylistCollection.GetItem(index));
}

// The common path of SetActivePlaylist and SetActivePlaylistEx: finds the playlist by name or
// creates it, empties it if asked, then activates it. An empty name stands for the default
// playlist. The picture and internal name are used only on creation, so a playlist that is found
// keeps its own.
void TOrsenDataModule::activateLookedUp(const QString &name, const QString &internalName,
                                        const QString &picture, bool clear, const QString &logPrefix,
                                        const QString &foundLog)
{
    const QString wanted = name.isEmpty() ? DefaultPlaylistName() : name;
    const int index = PlaylistIndexOf(wanted);
    Log(logPrefix + QStringLiteral(": ReggedClients ") + QString::number(m_clients.size()), LogLevel::Info);
    TPlaylistItem *playlist = nullptr;
    if (index < 0) {
        Log(logPrefix + QStringLiteral(": Not found, creating new: ") + wanted, LogLevel::Info);
        // The second argument is the playlist's comment. Only the main program's playlist gets the
        // internal name there, which is what IsMainProgramPlaylist later compares; other new
        // playlists start with an empty comment.
        playlist =
            AddPlaylist(wanted, wanted == MainProgramPlaylistName() ? internalName : QString(), picture);
    } else {
        Log(foundLog + wanted, LogLevel::Info);
        playlist = m_playlistHandler->PlaylistCollection.GetItem(index);
    }
    // Emptied before SetActive, so an order built during activation sees the empty playlist and
    // not the old entries.
    if (clear) {
        Log(QStringLiteral("ClearPlaylist"), LogLevel::Info);
        playlist->Clear();
        if (IPlaylistManager *manager = FindPlaylistManager())
            manager->ClearContents();
    }
    SetActive(playlist);
}

void TOrsenDataModule::SetActivePlaylist(const QString &name, const QString &internalName, bool clear)
{
    activateLookedUp(name, internalName, QString(), clear, QStringLiteral("SetActivePlaylist"),
                     QStringLiteral("SetActivePlaylist: Found: "));
}

void TOrsenDataModule::SetActivePlaylistEx(const QString &name, const QString &internalName,
                                           const QString &picture)
{
    // This form always clears the playlist, while SetActivePlaylist leaves that choice to its
    // caller.
    activateLookedUp(name, internalName, picture, true, QStringLiteral("SetActivePlaylistEx"),
                     QStringLiteral("SetActivePlaylistEx Found: "));
}

// Makes a new default playlist without looking for an existing one by name. EnqueueFile does that
// lookup itself before it gets here.
void TOrsenDataModule::EnsureActivePlaylist()
{
    if (!m_activePlaylist)
        SetActive(AddPlaylist(DefaultPlaylistName(), DefaultPlaylistComment(), QString()));
}

void TOrsenDataModule::NextPlaylistWithFiles()
{
    const TPlaylistCollection &playlists = m_playlistHandler->PlaylistCollection;
    // The active playlist is located by pointer, so playlists with equal names are not confused.
    // If none is active or it is not in the collection, nothing changes and the switch flag stays
    // as it was.
    int index = -1;
    for (int i = 0; i < playlists.Count() && index < 0; ++i) {
        if (playlists.GetItem(i) == m_activePlaylist)
            index = i;
    }
    if (index < 0)
        return;
    // Searches only behind the active playlist and takes the first one with an existing file. Past
    // the end it falls back to the first playlist without checking its files: with three playlists
    // and index 2 active, the index goes to 3 and then to 0.
    for (;;) {
        ++index;
        if (index >= playlists.Count()) {
            index = 0;
            break;
        }
        if (playlists.GetItem(index)->HasExistingFile())
            break;
    }
    SetActive(index < playlists.Count() ? playlists.GetItem(index) : nullptr);
    m_playlistSwitched = true;
}

// Chooses shuffled or sequential from the Random setting at the moment of the call; a later change
// of the setting shows only after another rebuild. The reset flag is passed through unchanged.
void TOrsenDataModule::rebuildOrder(TPlaylistItem *playlist, bool reset)
{
    if (m_settings->Random)
        playlist->RebuildShuffledOrder(reset);
    else
        playlist->RebuildSequentialOrder(reset);
}

void TOrsenDataModule::RebuildActiveOrder(bool reset)
{
    if (!m_activePlaylist)
        return;
    const QString text =
        TTranslationEngine::Create()->GetTextDef("Orsen", 33, QStringLiteral("Building the play order..."));
    // The splash hook gets the text even when no playlist manager exists, so the message can be
    // shown without a main view.
    if (splashStatusHook())
        splashStatusHook()(text);
    IPlaylistManager *manager = FindPlaylistManager();
    if (manager) {
        manager->SetStatusText(text);
        // Lets the status text be painted before the rebuild occupies the GUI thread; without it
        // the text would be set and cleared again unseen. The second call below does the same for
        // the cleared text.
        QCoreApplication::processEvents();
    }
    rebuildOrder(m_activePlaylist, reset);
    if (manager) {
        manager->SetStatusText(QString());
        QCoreApplication::processEvents();
    }
}

// Rebuilds without status text or event processing, unlike RebuildActiveOrder, and does nothing
// when no playlist is selected.
void TOrsenDataModule::RebuildSelectedOrder(bool reset)
{
    if (m_selectedPlaylist)
        rebuildOrder(m_selectedPlaylist, reset);
}

// --- entries ---------------------------------------------------------------------

void TOrsenDataModule::addEntryNode(TPlaylistItem *playlist, const TPlaylistEntryItem *entry,
                                    bool hasChildren)
{
    if (!playlist)
        return;
    // Only the selected playlist has its entries on display, so only then is a node added and the
    // entry's index looked up. The entry must already be in the collection, or IndexOf has nothing
    // to find.
    const bool shown = playlist == m_selectedPlaylist;
    const int index = shown ? playlist->EntryCollection.IndexOf(entry) : -1;
    for (IPlaylistManager *manager : m_playlistManagers) {
        if (shown)
            manager->AddEntryNode(entry->ID(), index, true, hasChildren);
        // Its card counts the entries, selected or not.
        manager->RepaintPlaylists();
    }
}

// The last step of BuildEntry and of AddItemToPlaylist: makes the entry, attaches its subtracks,
// then shows it. Passing the reader that has already loaded the file as loaded saves opening it
// again. Returns null only for a null playlist.
TPlaylistEntryItem *TOrsenDataModule::AddEntryValues(TPlaylistItem *playlist, const TOrsenEntryValues &v,
                                                     bool hasSubtracks, const TMP3Object *loaded)
{
    if (!playlist)
        return nullptr;
    TPlaylistEntryItem *entry =
        playlist->AddEntry(v.FileName, v.Artist, v.Title, v.Album, v.Genre, v.Remix, v.Subtitle, v.Comment,
                           v.Rating, v.Year, v.Length, v.Bitrate, v.Track, 0);
    if (hasSubtracks) {
        // The name check guards against a reader that holds another file, as one reader serves a
        // whole batch. Without a match a reader of its own opens the file.
        if (loaded && loaded->FileName == v.FileName) {
            AppendMixTagSubtracks(*entry, loaded->GetMixTag(), *m_subtracks);
        } else {
            TMP3Object reader;
            // Unreadable subtracks cost only a warning; the entry stays in the playlist.
            if (!ReadEntrySubtracks(*entry, v.FileName, reader, *m_subtracks))
                Log(QStringLiteral("Subtracks unreadable: ") + v.FileName, LogLevel::Warning);
        }
    }
    // Comes after the subtracks are attached, so the managers find a complete entry when they make
    // its node.
    addEntryNode(playlist, entry, hasSubtracks);
    return entry;
}

TPlaylistEntryItem *
TOrsenDataModule::AddEntryValuesAt(int playlistIndex, const QString &fileName, const QString &artist,
                                   const QString &title, const QString &album, const QString &genre,
                                   int length, int year, const QString &remix, const QString &subtitle,
                                   int bitrate, const QString &comment, const QString &track, int rating)
{
    TPlaylistItem *playlist = m_playlistHandler->PlaylistCollection.GetItem(playlistIndex);
    // The rating keeps only its low byte, so 300 is stored as 44, whereas valuesFromTags clamps to
    // 255. Length and bitrate are converted to unsigned as they are, so callers should pass values
    // of 0 or more.
    TPlaylistEntryItem *entry =
        playlist->AddEntry(fileName, artist, title, album, genre, remix, subtitle, comment,
                           quint8(rating & 0xFF), year, quint32(length), quint32(bitrate), track, 0);
    addEntryNode(playlist, entry, false);
    return entry;
}

// Null means either that no playlist has this name or, with existCheck, that the file is already
// in it. No playlist is created here, and without existCheck duplicates are accepted.
TPlaylistEntryItem *TOrsenDataModule::AddItemToPlaylist(const QString &playlistName,
                                                        const TOrsenEntryValues &values, bool existCheck,
                                                        bool hasSubtracks)
{
    const int index = PlaylistIndexOf(playlistName);
    if (index < 0)
        return nullptr;
    TPlaylistItem *playlist = m_playlistHandler->PlaylistCollection.GetItem(index);
    if (existCheck && playlist->EntryCollection.IndexOfFile(values.FileName) >= 0)
        return nullptr;
    return AddEntryValues(playlist, values, hasSubtracks);
}

// For operations that cannot do without an active playlist: throws with the operation's name
// instead of returning null, so callers need no check of their own.
TPlaylistItem *TOrsenDataModule::requireActive(const char *operation) const
{
    if (!m_activePlaylist)
        throw std::runtime_error(std::string(operation) + ": there is no active playlist");
    return m_activePlaylist;
}

QUuid TOrsenDataModule::AddItemToActive(const TOrsenEntryValues &v)
{
    TPlaylistItem *playlist = requireActive("AddItemToActive");
    TPlaylistEntryItem *entry =
        playlist->AddEntry(v.FileName, v.Artist, v.Title, v.Album, v.Genre, v.Remix, v.Subtitle, v.Comment,
                           v.Rating, v.Year, v.Length, v.Bitrate, v.Track, 0);
    addEntryNode(playlist, entry, false);
    return entry->ID();
}

// False only when the tags cannot be read. True with nameParsed false means that the reader's own
// fields are to be used; true with nameParsed true means that parsed was filled from the file name
// of an untagged file.
bool TOrsenDataModule::readEntryTags(const QString &fileName, TMP3Object &reader, TFilenameTagFields &parsed,
                                     bool &nameParsed)
{
    nameParsed = false;
    // The reader is reused from file to file in a batch; without the reset, values of the previous
    // file could show up in this one.
    reader.ResetTags();
    if (!reader.LoadTags(fileName, true, true, true, true)) {
        Log(QStringLiteral("Cannot read the tags of ") + fileName + QStringLiteral(": ") + reader.LastError,
            LogLevel::Warning);
        return false;
    }
    if (reader.GetTagKind() != 0)
        return true;
    if (!m_filenameParser) {
        // The flag limits the warning to one per module, or a folder of untagged files would
        // journal it for each. The file still counts as read, so it gets its entry.
        if (!m_noParserJournaled) {
            m_noParserJournaled = true;
            Log(QStringLiteral("File-name-to-tag engine not available yet: untagged files keep what their "
                               "tags give"),
                LogLevel::Warning);
        }
        return true;
    }
    // Only the last part of the path goes to the parser, so folder names never take part in the
    // match. If no template is found, nameParsed stays false.
    const QString name = QFileInfo(fileName).fileName();
    const TFilenameTemplateSearch search = m_filenameParser->FindTemplate(name, false);
    if (search.Outcome == TFilenameTemplateSearch::Found)
        nameParsed = m_filenameParser->ParseWithTemplate(name, search.Template,
                                                         TFilenameMatchMode::Unanchored, parsed);
    return true;
}

// A null parsed selects the reader's tag fields. Rating, length and bitrate come from the reader
// in both cases, as a file name does not supply them here.
TOrsenEntryValues TOrsenDataModule::valuesFromTags(const QString &fileName, const TMP3Object &reader,
                                                   const TFilenameTagFields *parsed) const
{
    TOrsenEntryValues v;
    v.FileName = fileName;
    v.Rating = quint8(qBound(0, reader.GetRating(), 255));
    // Clamped before the conversion: a duration of -1 would otherwise become 4294967295 seconds.
    v.Length = quint32(qMax<qint64>(0, reader.GetDurationSeconds()));
    v.Bitrate = reader.GetBitRate();
    // The texts are taken from one source as a whole, never mixed: a field the file name lacks
    // stays as parsed left it and is not filled from the tags. Genre is not set on this path.
    if (parsed) {
        v.Artist = parsed->Artist;
        v.Title = parsed->Title;
        v.Album = parsed->Album;
        v.Remix = parsed->Remix;
        v.Subtitle = parsed->Subtitle;
        v.Comment = parsed->Comment;
        v.Year = parsed->ReleaseYear.toInt(); // 0 when not a number
        v.Track = parsed->Track;
        return v;
    }
    v.Artist = reader.GetArtist();
    v.Title = reader.GetTitle();
    v.Album = reader.GetAlbum();
    v.Genre = reader.GetGenre();
    v.Remix = reader.GetRemix();
    v.Subtitle = reader.GetSubtitle();
    v.Comment = reader.GetComment();
    v.Year = reader.GetYear();
    v.Track = reader.GetTrackText();
    return v;
}

// Goes from file to shown entry: existence check, tags or file name, values, then AddEntryValues.
// Null when the file is missing, its tags cannot be read or playlist is null. The play order is
// left alone, so callers rebuild it when they are done.
TPlaylistEntryItem *TOrsenDataModule::BuildEntry(const QString &fileName, TMP3Object &reader,
                                                 TPlaylistItem *playlist)
{
    if (!playlistFileExists(fileName))
        return nullptr;
    TFilenameTagFields parsed;
    bool nameParsed = false;
    if (!readEntryTags(fileName, reader, parsed, nameParsed))
        return nullptr;
    const TOrsenEntryValues values = valuesFromTags(fileName, reader, nameParsed ? &parsed : nullptr);
    return AddEntryValues(playlist, values, reader.HasMixTag(), &reader);
}

// The inserting counterpart of BuildEntry, working only on the selected playlist. It adds no node
// to the managers; InsertFolderToSelected refreshes the whole view at its end instead.
TPlaylistEntryItem *TOrsenDataModule::BuildEntryAt(const QString &fileName, TMP3Object &reader,
                                                   int entryIndex)
{
    if (!m_selectedPlaylist || !playlistFileExists(fileName))
        return nullptr;
    TFilenameTagFields parsed;
    bool nameParsed = false;
    if (!readEntryTags(fileName, reader, parsed, nameParsed))
        return nullptr;
    const TOrsenEntryValues v = valuesFromTags(fileName, reader, nameParsed ? &parsed : nullptr);
    TPlaylistEntryItem *entry = m_selectedPlaylist->InsertEntry(
        entryIndex, v.FileName, v.Artist, v.Title, v.Album, v.Genre, v.Remix, v.Subtitle, v.Comment, v.Rating,
        v.Year, v.Length, v.Bitrate, v.Track, 0);
    if (reader.HasMixTag())
        AppendMixTagSubtracks(*entry, reader.GetMixTag(), *m_subtracks);
    return entry;
}

void TOrsenDataModule::EnqueueFile(const QString &fileName, bool makeCurrent)
{
    // An existing default playlist is reused by name before a new one is made. This has to happen
    // before AddFileToActive, whose EnsureActivePlaylist would add another one without looking.
    if (!m_activePlaylist) {
        const int index = PlaylistIndexOf(DefaultPlaylistName());
        SetActive(index >= 0 ? m_playlistHandler->PlaylistCollection.GetItem(index)
                             : AddPlaylist(DefaultPlaylistName(), DefaultPlaylistComment(), QString()));
    }
    const TPlaylistEntryItem *added = AddFileToActive(fileName);
    // The new entry joins the order without every other file being looked at again:
    // a long playlist would otherwise check thousands of files per enqueued one.
    const bool ordered = added && m_activePlaylist->AddAppendedEntryToOrder(m_settings->Random);
    // Only the entry just made becomes current: a file that gave none leaves the playlist as it was.
    if (makeCurrent && added) {
        // The added entry was appended, so it is the last one: with 10 entries it is number 9.
        m_activePlaylist->SetCurrentEntry(
            m_activePlaylist->EntryCollection.GetEntry(m_activePlaylist->EntryCount() - 1));
        if (!m_selectedPlaylist) {
            if (IPlaylistManager *manager = FindPlaylistManager())
                manager->FocusPlaylist(m_activePlaylist->ID());
        }
    }
    // The full rebuild is the fallback when the entry could not simply join the order. It also
    // runs when the file gave no entry at all, and without a reset.
    if (!ordered)
        RebuildActiveOrder(false);
}

TPlaylistEntryItem *TOrsenDataModule::AddFileToActive(const QString &fileName)
{
    EnsureActivePlaylist();
    TMP3Object reader;
    return BuildEntry(fileName, reader, m_activePlaylist);
}

TPlaylistEntryItem *TOrsenDataModule::AddFileToPlaylist(const QString &playlistName, const QString &fileName)
{
    const int index = PlaylistIndexOf(playlistName);
    if (index < 0)
        return nullptr;
    TMP3Object reader;
    return BuildEntry(fileName, reader, m_playlistHandler->PlaylistCollection.GetItem(index));
}

// Takes one name or several separated by CR LF, so "a.mp3" CR LF "b.mp3" adds two entries. A
// trailing separator yields an empty last name, which BuildEntry skips.
void TOrsenDataModule::AddFilesToPlaylistAt(int playlistIndex, const QString &text)
{
    TPlaylistItem *playlist = m_playlistHandler->PlaylistCollection.GetItem(playlistIndex);
    const QStringList names =
        text.contains(QLatin1String("\r\n")) ? text.split(QStringLiteral("\r\n")) : QStringList{text};
    TMP3Object reader;
    for (const QString &name : names)
        BuildEntry(name, reader, playlist);
}

TPlaylistEntryItem *TOrsenDataModule::AddFileToSelected(const QString &fileName)
{
    // The type check comes first, so unsupported files are never opened. With no playlist selected
    // the file is still read, but AddEntryValues returns null.
    if (!IsSupportedAudioFile(fileName))
        return nullptr;
    TMP3Object reader;
    // The entry's node is added with the entry (AddEntryValues).
    return BuildEntry(fileName, reader, m_selectedPlaylist);
}

TPlaylistEntryItem *TOrsenDataModule::InsertFileToSelected(const QString &fileName, int entryIndex)
{
    if (!IsSupportedAudioFile(fileName))
        return nullptr;
    TMP3Object reader;
    return BuildEntryAt(fileName, reader, entryIndex);
}

QStringList TOrsenDataModule::scanFolder(const QString &folder) const
{
    TRecursiveScan scan;
    scan.Scan(folder, FolderScanMasks());
    return scan.Files;
}

void TOrsenDataModule::endOfBatch()
{
    if (IPlaylistManager *manager = FindPlaylistManager()) {
        manager->RefreshSelectedPlaylist();
        manager->EndProgress();
    }
}

// Returns the number of files the scan found, not of entries made: files whose tags cannot be read
// are counted too. Rebuilding the order and ending the batch are left to the callers.
int TOrsenDataModule::addFolderTo(TPlaylistItem *playlist, const QString &folder)
{
    const QStringList files = scanFolder(folder);
    const int count = int(files.size());
    IPlaylistManager *manager = FindPlaylistManager();
    if (manager)
        manager->StartProgress(count);
    TMP3Object reader;
    for (int i = 0; i < count; ++i) {
        BuildEntry(files.at(i), reader, playlist);
        // Reports at 0, 32, 64 and so on, so 100 files give four reports. The manager is checked
        // each time, as the batch also runs without one.
        if (i % kProgressStep == 0 && manager)
            manager->ShowProgress(i, count, files.at(i));
    }
    return count;
}

void TOrsenDataModule::AddFolderToSelected(const QString &folder)
{
    if (!m_selectedPlaylist) {
        Log(QStringLiteral("AddFolderToSelected: no playlist is selected"), LogLevel::Warning);
        return;
    }
    addFolderTo(m_selectedPlaylist, folder);
    // The order is rebuilt once after the whole folder, here with a reset; inserting a folder or
    // adding a list rebuilds without one.
    RebuildSelectedOrder(true);
    endOfBatch();
}

int TOrsenDataModule::AddFolderToActive(const QString &folder)
{
    TPlaylistItem *playlist = requireActive("AddFolderToActive");
    const int count = addFolderTo(playlist, folder);
    RebuildActiveOrder(false);
    return count;
}

void TOrsenDataModule::InsertFolderToSelected(const QString &folder, int entryIndex)
{
    if (!m_selectedPlaylist) {
        Log(QStringLiteral("InsertFolderToSelected: no playlist is selected"), LogLevel::Warning);
        return;
    }
    const QStringList files = scanFolder(folder);
    const int count = int(files.size());
    IPlaylistManager *manager = FindPlaylistManager();
    if (manager)
        manager->StartProgress(count);
    TMP3Object reader;
    for (int i = 0; i < count; ++i) {
        // Skipped files do not reach the report below either, so the progress can miss a step when
        // a skipped file falls on a multiple of 32.
        if (!IsSupportedAudioFile(files.at(i)))
            continue;
        BuildEntryAt(files.at(i), reader, entryIndex);
        if (i % kProgressStep == 0 && manager)
            manager->ShowProgress(i, count, files.at(i));
    }
    RebuildSelectedOrder(false);
    endOfBatch();
}

void TOrsenDataModule::AddFilesToSelected(const QStringList &fileNames, bool onlyExisting)
{
    if (!m_selectedPlaylist) {
        Log(QStringLiteral("AddFilesToSelected: no playlist is selected"), LogLevel::Warning);
        return;
    }
    const int count = int(fileNames.size());
    IPlaylistManager *manager = FindPlaylistManager();
    if (manager)
        manager->StartProgress(count);
    TMP3Object reader;
    for (int i = 0; i < count; ++i) {
        const QString &file = fileNames.at(i);
        // BuildEntry refuses missing files in any case, so onlyExisting does not change which
        // entries are made. It only keeps missing files out of the status text and progress.
        if (onlyExisting && !playlistFileExists(file))
            continue;
        BuildEntry(file, reader, m_selectedPlaylist);
        if (i % kProgressStep == 0 && manager) {
            manager->SetStatusText(file);
            manager->ShowProgress(i, count, file);
            // Handles pending events so that the window can show the new status text during a long
            // list.
            QCoreApplication::processEvents();
        }
    }
    RebuildSelectedOrder(false);
    endOfBatch();
}

// Reads the file again into an existing entry. Length and bitrate keep their old values, and if
// the file is missing or unreadable the entry stays entirely as it was. No view is repainted here.
void TOrsenDataModule::RefreshEntry(TMP3Object &reader, TPlaylistEntryItem *entry)
{
    if (!entry || !playlistFileExists(entry->Filename))
        return;
    TFilenameTagFields parsed;
    bool nameParsed = false;
    if (!readEntryTags(entry->Filename, reader, parsed, nameParsed))
        return;
    const TOrsenEntryValues v = valuesFromTags(entry->Filename, reader, nameParsed ? &parsed : nullptr);
    entry->Artist = v.Artist;
    entry->Title = v.Title;
    entry->Album = v.Album;
    entry->Subtitle = v.Subtitle;
    entry->Remix = v.Remix;
    entry->Comment = v.Comment;
    entry->Year = v.Year;
    entry->Track = v.Track;
    // Taken from the reader directly because valuesFromTags leaves the genre unset when the fields
    // came from the file name.
    entry->Genre = reader.GetGenre();
    entry->Rating = v.Rating;
}

void TOrsenDataModule::entriesTakeFileRating(const QString &fileName, quint8 rating)
{
    // A kind that keeps no rating (WMA) reads as none: its entries keep what they were given.
    if (fileName.isEmpty() || !KeepsRating(fileName))
        return;
    bool changed = false;
    const TPlaylistCollection &playlists = m_playlistHandler->PlaylistCollection;
    // Goes through all playlists and does not stop at the first match, since a file may have
    // entries in several of them or more than once in one. Names are compared exactly, including
    // case.
    for (int p = 0; p < playlists.Count(); ++p) {
        TPlaylistItem *playlist = playlists.GetItem(p);
        for (int i = 0; i < playlist->EntryCount(); ++i) {
            TPlaylistEntryItem *entry = playlist->EntryCollection.GetEntry(i);
            if (entry->Filename == fileName && entry->Rating != rating) {
                entry->Rating = rating;
                changed = true;
            }
        }
    }
    // One repaint after the loops, however many entries changed, and none if all had this rating
    // already.
    if (changed)
        RefreshPlaylistManagers();
}

// --- outside lists ---------------------------------------------------------------

TPlaylistFileNamesResult TOrsenDataModule::LoadPlaylistFileNames(const QString &playlistFile,
                                                                 QStringList &target)
{
    // The leading :: selects the free function; without it the name would resolve to this member.
    // The module adds the reader factory and the reporting.
    TPlaylistFileNamesResult result =
        ::LoadPlaylistFileNames(playlistFile, target, m_host.MakePlaylistReader);
    // Only these two outcomes are journaled and shown to the user. A file that is not a playlist
    // passes silently, so callers can offer any file and look at the outcome.
    if (result.Outcome == TPlaylistFileNamesResult::NoReader ||
        result.Outcome == TPlaylistFileNamesResult::Failed) {
        Log(result.Message, LogLevel::Warning);
        MessageService::Show(TMessageKind::Warning, result.Message, Caption());
    }
    return result;
}

void ReadDroppedFileNames(const QMimeData *data, QStringList &target)
{
    if (!data || !data->hasUrls())
        return;
    QStringList names;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            names << url.toLocalFile();
    }
    // The target is replaced only if at least one local file was dropped; otherwise the caller's
    // list is untouched. Other addresses among the URLs are left out.
    if (!names.isEmpty())
        target = names;
}

namespace {

// A name of the list as a full path: "\" read as a separator, a relative name taken
// against the playlist's own folder (not the process's current one).
QString fullPlaylistEntryName(const QString &name, const QDir &playlistFolder)
{
    QString path = name;
    // Done before the tests below, so that a name such as "..\Music\a.mp3" is recognised as a
    // relative path on systems where the backslash is an ordinary character.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive-absolute name of another system stays as written.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path;
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // With the playlist in /home/lists, "../Music/a.mp3" becomes /home/Music/a.mp3. The result
    // does not depend on whether the file exists.
    return QDir::cleanPath(playlistFolder.absoluteFilePath(path));
}

} // namespace

TPlaylistFileNamesResult LoadPlaylistFileNames(
    const QString &playlistFile, QStringList &target,
    const std::function<std::unique_ptr<IPlaylistFileReader>(const QString &extension)> &makeReader)
{
    TPlaylistFileNamesResult result;
    const QString suffix = QFileInfo(playlistFile).suffix();
    const QString upper = suffix.toUpper();
    // The extension is compared in upper case, so "list.m3u" is accepted. Any other file returns
    // the result in its initial state, with no message.
    if (upper != QLatin1String("M3U") && upper != QLatin1String("PLS") && upper != QLatin1String("BPL"))
        return result;
    // The factory gets the extension with its dot and in its original case, such as ".m3u". An
    // empty factory and one that returns null end alike, as NoReader.
    std::unique_ptr<IPlaylistFileReader> reader =
        makeReader ? makeReader(QLatin1Char('.') + suffix) : nullptr;
    if (!reader) {
        result.Outcome = TPlaylistFileNamesResult::NoReader;
        result.Message = QStringLiteral("Reading %1 playlists: not available yet.").arg(upper);
        return result;
    }
    // Collected in a local list, so a reader that throws while loading leaves the caller's target
    // as it was. The exception becomes a Failed outcome with its text as the message.
    QStringList names;
    try {
        reader->LoadFromFile(playlistFile);
        names = reader->GetFileNames();
    } catch (const std::exception &e) {
        result.Outcome = TPlaylistFileNamesResult::Failed;
        result.Message = QString::fromUtf8(e.what());
        return result;
    }
    const QDir folder = QFileInfo(playlistFile).absoluteDir();
    for (int i = 0; i < names.size(); ++i) {
        // A web stream is no path: it stays as written and gets the entry's title behind a "|", so
        // the title travels in the same string. The index must match the reader's entry order, so
        // names are changed in place and none is removed.
        if (names.at(i).contains(QLatin1String("http://")))
            names[i] = names.at(i) + QLatin1Char('|') + reader->GetEntryTitle(i);
        else
            names[i] = fullPlaylistEntryName(names.at(i), folder);
    }
    target = names;
    result.Outcome = TPlaylistFileNamesResult::Loaded;
    return result;
}
