// The data module's track operations: what plays next, the fades around stops and
// pauses, the now-playing values and the engine's tick and end signals.

#include "OrsenDataModule.h"

#include "FMODClass.h"
#include "OrsenVerbLines.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "platform/audio/AudioEngine.h"
#include "tagmodel/MP3Object.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace {

// Beyond this the entry's length is taken for wrong (a VBR file without its header, a
// truncated one) and the decoder's stands for the track.
constexpr quint32 kLengthTolerance = 2;
// The files continuous play holds ready in the engine after the playing one.
constexpr int kQueued = 2;

quint32 trackSeconds(quint32 entrySeconds, quint32 streamSeconds)
{
    if (entrySeconds == 0)
        return streamSeconds;
    const quint32 difference =
        entrySeconds > streamSeconds ? entrySeconds - streamSeconds : streamSeconds - entrySeconds;
    return streamSeconds != 0 && difference > kLengthTolerance ? streamSeconds : entrySeconds;
}

// The file of an entry index that Next would play, or empty.
QString existingFile(const TPlaylistItem &playlist, int index)
{
    const TPlaylistEntryItem *entry =
        index >= 0 && index < playlist.EntryCount() ? playlist.EntryCollection.GetEntry(index) : nullptr;
    return entry && !entry->Filename.isEmpty() && QFileInfo::exists(entry->Filename) ? entry->Filename
                                                                                     : QString();
}

// The files Next plays after the playing entry, one after another (`count` at most), found as
// Next finds them but without moving any play order; fewer, or none, where that is not plain (a
// shuffle still to be drawn, a changed playlist), which Next then decides as ever.
QStringList followingFiles(const TPlaylistCollection &playlists, const TPlaylistItem *playlist,
                           const QString &playing, bool repeat, bool random, int count)
{
    if (!playlist || !playlist->OrderFollowsEntries() || !playlist->CurrentEntry() ||
        playlist->CurrentEntry()->Filename != playing)
        return {};
    const TIntegerList &order = playlist->PlayOrder();
    int at = playlist->CurrentOrderPosition();
    if (at < 0 || at >= order.Count() ||
        order[at] != playlist->EntryCollection.IndexOf(playlist->CurrentEntry()))
        return {};
    QStringList files;
    // This playlist again from its first file, in order; false where it has none.
    const auto fromTheFirst = [&] {
        const int first = playlist->FirstExistingEntryIndex();
        const int firstAt = order.IndexOf(first);
        if (first < 0 || firstAt < 0)
            return false;
        files << existingFile(*playlist, first);
        at = firstAt;
        return true;
    };
    while (files.size() < count) {
        int position = at + 1;
        while (position < order.Count() && existingFile(*playlist, order[position]).isEmpty())
            ++position;
        if (position < order.Count()) {
            files << existingFile(*playlist, order[position]);
            at = position;
            continue;
        }
        if (repeat) {
            if (fromTheFirst())
                continue;
            break;
        }
        // The next playlist with files, or the first; its order is built anew when it stands at
        // none. What follows there is asked again once it plays; where that is this playlist
        // again, in order, what follows is known now (a first file shorter than the output holds
        // needs it before it is heard).
        int index = -1;
        for (int i = 0; i < playlists.Count() && index < 0; ++i)
            if (playlists.GetItem(i) == playlist)
                index = i;
        if (index < 0)
            break;
        do
            ++index;
        while (index < playlists.Count() && !playlists.GetItem(index)->HasExistingFile());
        const TPlaylistItem *next = playlists.GetItem(index < playlists.Count() ? index : 0);
        if (next == playlist) {
            if (!random && fromTheFirst())
                continue;
            break;
        }
        const int nextAt = next->CurrentOrderPosition();
        QString file;
        if (nextAt < 0)
            file = random ? QString() : existingFile(*next, next->FirstExistingEntryIndex());
        else if (nextAt < next->PlayOrder().Count())
            file = existingFile(*next, next->PlayOrder()[nextAt]);
        if (!file.isEmpty())
            files << file;
        break;
    }
    return files;
}

void trackLog(const QString &text, int level = LogLevel::Info)
{
    Log(text, level);
}

// A play error names its file: the reader's reason alone ("No such file or directory")
// does not say which one.
QString playErrorText(const QString &prefix, const QString &fileName, const std::exception &e)
{
    const QString reason = QString::fromUtf8(e.what());
    return prefix + (reason.contains(fileName) ? reason : QStringLiteral("\"%1\": %2").arg(fileName, reason));
}

// The same for the file played: one that has gone (another program deleted it) is said in the
// user's words, not the module's.
QString playingFileErrorText(const QString &fileName, const std::exception &e)
{
    if (!QFileInfo::exists(fileName))
        return OrsenVerbs::CannotPlayText(fileName, OrsenVerbs::NotFoundReason());
    return playErrorText(QStringLiteral("OrsenDM: Play: Error: "), fileName, e);
}

QString orsenText(int number, const char *fallback)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), number, QLatin1String(fallback));
}

} // namespace

// --- fades -----------------------------------------------------------------------

// The engine runs the fades frame by frame, a volume step a millisecond, so however late this
// thread gets the processor they are heard whole and a pause or stop falls where they end.
void TOrsenDataModule::fadeOutForStop()
{
    if (m_faded)
        return;
    if (m_player->IsPlaying())
        m_player->FadeOut();
    m_fadeValue = 0;
    m_faded = true;
}

void TOrsenDataModule::prepareFadeIn()
{
    // Muted, nothing is heard to rise.
    m_player->SetFadeIn(m_muted ? quint8(255) : fadeStart());
    m_fadeValue = m_volume;
    m_faded = false;
}

// --- starting tracks -------------------------------------------------------------

void TOrsenDataModule::tellPlaylistSwitched()
{
    if (!m_playlistSwitched)
        return;
    RefreshPlaylistManagers();
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->ScrollToCurrentEntry();
    m_playlistSwitched = false;
}

void TOrsenDataModule::makeCurrentAndTell(TPlaylistItem *playlist, TPlaylistEntryItem *entry)
{
    playlist->SetCurrentEntry(entry);
    RefreshPlaylistManagers();
    if (IPlaylistManager *manager = FindPlaylistManager())
        manager->ScrollToCurrentEntry();
}

void TOrsenDataModule::Play(const QString &fileName, quint32 length, int, int)
{
    trackLog(QStringLiteral("OrsenDataModule::Play()"), LogLevel::Begin);
    syncHeardTrack();
    if (!m_player->AdoptionPending() && m_player->GetState() == TPlayerBaseClass::psPaused &&
        fileName == m_playingFile) {
        PauseResume();
        trackLog(QStringLiteral("OrsenDataModule::Play()"), LogLevel::End);
        return;
    }
    if (!m_activePlaylist) {
        trackLog(QStringLiteral("OrsenDataModule::Play()"), LogLevel::End);
        return;
    }
    if (fileName.isEmpty()) {
        orderFollowsActive();
        const int index = m_activePlaylist->CurrentOrderEntry();
        if (index < 0) {
            NextPlaylistWithFiles();
            PlayCurrent();
        } else {
            PlayEntryByID(m_activePlaylist->EntryCollection.GetEntry(index)->ID());
        }
        trackLog(QStringLiteral("OrsenDataModule::Play()"), LogLevel::End);
        return;
    }

    cancelPendingTrackEnd();
    m_changingTrack = true;
    m_player->UpdatePosition();
    // The new channel rises from where the fade-in starts, not at full volume for a moment; a
    // follower taken as it plays (or was paused) keeps the level, and the fade, it has.
    if (!m_player->AdoptionPending())
        prepareFadeIn();
    m_player->PlayFile(fileName);
    m_player->UpdateLength();
    m_playingFile = fileName;
    // A file of the active playlist played by its name while the playlist stands at no entry:
    // its entry is where the order stands now, so what follows it is the entry after it.
    if (!m_activePlaylist->CurrentEntry() && m_player->GetState() == TPlayerBaseClass::psPlaying) {
        const TPlaylistEntryCollection &entries = m_activePlaylist->EntryCollection;
        for (int i = 0; i < entries.Count(); ++i)
            if (entries.GetEntry(i)->Filename == fileName) {
                m_activePlaylist->SetCurrentEntryByID(entries.GetEntry(i)->ID());
                break;
            }
    }
    // A short track is mixed to its end at once: what follows it is there from its start.
    prepareFollower();
    tellPlaylistSwitched();
    // An entry without a known length, or with one the file contradicts, takes the stream's
    // own, never the previous track's.
    m_player->SetTotalSeconds(trackSeconds(length, m_player->StreamSeconds()));
    followTrackMilliseconds();
    m_changingTrack = false;

    try {
        readNowPlaying(fileName, true);
        ExtractMixText(fileName);
        if (m_mainForm)
            m_mainForm->ShowTrackInfo();
    } catch (const std::exception &e) {
        // A file the engine could not play was named with the reason already: once is enough.
        if (!m_player->PlayFailed())
            MessageService::Show(TMessageKind::Error, playingFileErrorText(fileName, e), Caption());
    }

    trackLog(QStringLiteral("Notify Clients Update GUI"));
    notifyClientsOfUpdate();
    trackLog(QStringLiteral("OrsenDataModule::Play()"), LogLevel::End);
}

void TOrsenDataModule::Preload(const QString &fileName, quint32 length)
{
    trackLog(QStringLiteral("OrsenDataModule::Preload()"), LogLevel::Begin);
    if (!m_activePlaylist) {
        trackLog(QStringLiteral("OrsenDataModule::Preload()"), LogLevel::End);
        return;
    }
    m_changingTrack = true;
    m_player->UpdatePosition();
    tellPlaylistSwitched();
    m_playingFile = fileName;
    m_player->SetTotalSeconds(length);
    m_changingTrack = false;
    if (m_activePlaylist->CurrentEntry()) {
        try {
            readNowPlaying(fileName, false);
            ExtractMixText(fileName);
            if (m_mainForm)
                m_mainForm->ShowTrackInfo();
        } catch (const std::exception &e) {
            MessageService::Show(TMessageKind::Error,
                                 playErrorText(QStringLiteral("Preload:error: "), fileName, e), Caption());
        }
        // Nothing of the file is open yet: an entry without a length takes what its tags read.
        if (length == 0)
            m_player->SetTotalSeconds(m_nowPlaying.Duration);
    }
    // The preloaded track stands at its start, with its length.
    if (m_mainForm) {
        const QString total = m_player->TotalTimeText();
        m_mainForm->UpdateTimeDisplay(TPlayerBaseClass::TimeText(0), total, QLatin1Char('-') + total);
    }
    notifyClientsOfUpdate();
    trackLog(QStringLiteral("OrsenDataModule::Preload()"), LogLevel::End);
}

void TOrsenDataModule::readNowPlaying(const QString &fileName, bool withMixFlag)
{
    TNowPlaying values;
    TMP3Object reader;
    // Lyrics3 never shows here: ID3v1, ID3v2 and the stream only.
    const bool loaded = reader.LoadTags(fileName, true, true, false, true);
    const QString readError = loaded ? QString() : reader.LastError;
    if (loaded) {
        values.VBR = reader.IsVBR();
        values.Rating = quint8(qBound(0, reader.GetRating(), 5));
        values.Artist = reader.GetArtist();
        values.Title = reader.GetTitle();
        values.Album = reader.GetAlbum();
        values.YearText = reader.GetYearText();
        values.Remix = reader.GetRemix();
        values.Genre = reader.GetGenre();
        values.Bitrate = reader.GetBitRate();
        values.Duration = quint32(qMax<qint64>(0, reader.GetDurationSeconds()));
        values.BitrateModeText = reader.GetBitRateModeText();
        values.TrackText = reader.GetTrackText();
        if (withMixFlag)
            values.HasMix = reader.HasMixTag();
    }
    if (m_activePlaylist) {
        if (const TPlaylistEntryItem *entry = m_activePlaylist->CurrentEntry()) {
            auto fill = [](QString &value, const QString &fromEntry) {
                if (value.isEmpty())
                    value = fromEntry;
            };
            fill(values.Artist, entry->Artist);
            fill(values.Title, entry->Title);
            fill(values.Album, entry->Album);
            fill(values.Remix, entry->Remix);
            fill(values.Genre, entry->Genre);
        }
    }
    if (values.Artist.isEmpty())
        values.Artist = orsenText(29, "Unknown artist");
    if (values.Title.isEmpty())
        values.Title = orsenText(31, "Unknown title");
    if (values.Album.isEmpty())
        values.Album = orsenText(30, "Unknown album");

    if (loaded) {
        const int pictures = reader.GetPictureCount();
        const int located = reader.FindPictureByType(m_settings->PictureType);
        trackLog(QStringLiteral("Num pics: %1").arg(pictures));
        trackLog(QStringLiteral("PicType: %1").arg(m_settings->PictureType));
        trackLog(QStringLiteral("LocatedPicType: %1").arg(located));
        if (located >= 0)
            values.PictureFile =
                reader.ExtractPictureToFolder(OrsenFolders::GetOrsenTempFolder(), QString(), located);
    }
    // The cover of the track before is no longer shown: it goes, so the temp
    // folder does not fill up over a long session.
    if (!m_nowPlaying.PictureFile.isEmpty() && m_nowPlaying.PictureFile != values.PictureFile)
        QFile::remove(m_nowPlaying.PictureFile);
    m_nowPlaying = values;
    if (loaded)
        entriesTakeFileRating(fileName, values.Rating);
    if (!loaded)
        throw std::runtime_error(readError.toStdString());
    // A damaged tag still gives what could be read; the user hears of the rest.
    if (reader.HasTagErrors())
        throw std::runtime_error(reader.ID32->ErrorTexts.join(QLatin1Char('\r')).toStdString());
}

void TOrsenDataModule::notifyClientsOfUpdate()
{
    NotifyClientsUpdateGUI();
}

void TOrsenDataModule::ExtractMixText(const QString &fileName)
{
    trackLog(QStringLiteral("ExtractCUE"), LogLevel::Begin);
    m_mixText.clear();
    TMP3Object reader;
    if (reader.LoadTagsChecked(fileName, false, true, false, true) && reader.HasMixTag())
        m_mixText = reader.GetMixTag();
    if (m_mainForm)
        m_mainForm->SetupSubtracks();
    trackLog(QStringLiteral("ExtractCUE"), LogLevel::End);
}

void TOrsenDataModule::orderFollowsActive()
{
    // Entries added, inserted or moved since the order was built (a playlist filled
    // while it was active, a sorted list) are not where the order says: rebuild it,
    // keeping the current entry. Removals keep the order in step themselves.
    if (m_activePlaylist && !m_activePlaylist->OrderFollowsEntries())
        RebuildActiveOrder(false);
}

void TOrsenDataModule::PlayCurrent()
{
    if (!m_activePlaylist || m_activePlaylist->EntryCount() == 0)
        return;
    orderFollowsActive();
    const int index = m_activePlaylist->CurrentOrderEntry();
    if (index < 0)
        return;
    TPlaylistEntryItem *entry = m_activePlaylist->EntryCollection.GetEntry(index);
    makeCurrentAndTell(m_activePlaylist, entry);
    Play(entry->Filename, entry->Length);
}

void TOrsenDataModule::Next()
{
    syncHeardTrack();
    cancelPendingTrackEnd();
    const IPlaylistManager *manager = FindPlaylistManager();
    const bool repeat = manager && manager->GetRepeatPlaylist();
    m_changingTrack = true;
    m_player->UpdatePosition();
    if (!m_activePlaylist) {
        if (!m_selectedPlaylist)
            return; // changing track stays set until something plays
        SetActive(m_selectedPlaylist);
    }
    orderFollowsActive();
    int index = m_activePlaylist->NextOrderEntry();
    QString fileName;
    quint32 length = 0;
    if (index < 0 && !repeat) {
        NextPlaylistWithFiles();
    } else {
        if (index < 0) {
            index = m_activePlaylist->FirstExistingEntryIndex();
            if (index < 0)
                return;
        }
        TPlaylistEntryItem *entry = m_activePlaylist->EntryCollection.GetEntry(index);
        makeCurrentAndTell(m_activePlaylist, entry);
        fileName = entry->Filename;
        length = entry->Length;
    }
    Play(fileName, length);
    m_trackEndedByStream = false;
    m_changingTrack = false;
}

void TOrsenDataModule::Previous()
{
    if (!m_activePlaylist)
        return;
    syncHeardTrack();
    cancelPendingTrackEnd();
    m_changingTrack = true;
    m_player->UpdatePosition();
    orderFollowsActive();
    const int index = m_activePlaylist->PreviousOrderEntry();
    QString fileName;
    quint32 length = 0;
    if (index >= 0) {
        TPlaylistEntryItem *entry = m_activePlaylist->EntryCollection.GetEntry(index);
        makeCurrentAndTell(m_activePlaylist, entry);
        fileName = entry->Filename;
        length = entry->Length;
    }
    Play(fileName, length);
    m_changingTrack = false;
}

void TOrsenDataModule::PlayEntryByID(const QUuid &id)
{
    if (!m_activePlaylist)
        return;
    trackLog(QStringLiteral("-------------------SetCurrentEntryAndPlay()"), LogLevel::Begin);
    syncHeardTrack();
    const int index = m_activePlaylist->EntryCollection.IndexOfID(id);
    trackLog(QStringLiteral("PLSID: %1").arg(index));
    TPlaylistEntryItem *entry = nullptr;
    if (index >= 0)
        entry = m_activePlaylist->EntryCollection.GetEntry(index);
    else if (m_activePlaylist->EntryCount() > 0)
        entry = m_activePlaylist->EntryCollection.GetEntry(0);
    m_activePlaylist->SetCurrentEntry(entry);
    if (entry) {
        Play(entry->Filename, entry->Length);
        RefreshPlaylistManagers();
    }
    trackLog(QStringLiteral("-------------------SetCurrentEntryAndPlay()"), LogLevel::End);
}

void TOrsenDataModule::PlayEntryByIDText(const QString &idText)
{
    if (!m_activePlaylist)
        return;
    const QUuid id = QUuid::fromString(idText.trimmed());
    if (id.isNull())
        return;
    if (m_activePlaylist->EntryCollection.IndexOfID(id) >= 0)
        PlayEntryByID(id);
}

void TOrsenDataModule::PlayLastEntry()
{
    if (!m_activePlaylist || m_activePlaylist->EntryCount() == 0)
        return;
    TPlaylistEntryItem *entry =
        m_activePlaylist->EntryCollection.GetEntry(m_activePlaylist->EntryCount() - 1);
    makeCurrentAndTell(m_activePlaylist, entry);
    Play(entry->Filename, entry->Length);
}

void TOrsenDataModule::PlayEntryAt(int index)
{
    if (!m_activePlaylist)
        return;
    index = qMax(0, index);
    if (index >= m_activePlaylist->EntryCount())
        return;
    TPlaylistEntryItem *entry = m_activePlaylist->EntryCollection.GetEntry(index);
    makeCurrentAndTell(m_activePlaylist, entry);
    Play(entry->Filename, entry->Length);
}

void TOrsenDataModule::PlayCurrentEntry()
{
    EnsureActivePlaylist();
    if (const TPlaylistEntryItem *entry = m_activePlaylist->CurrentEntry())
        Play(entry->Filename, entry->Length);
    else
        Play(QString(), 0);
}

void TOrsenDataModule::PlayLastEntryOf(const QString &playlistName)
{
    RebuildActiveOrder(false);
    TPlaylistItem *playlist = m_activePlaylist;
    if (!playlistName.isEmpty()) {
        const int index = PlaylistIndexOf(playlistName);
        playlist = index >= 0 ? m_playlistHandler->PlaylistCollection.GetItem(index) : nullptr;
    }
    if (!playlist || playlist->EntryCount() == 0)
        return;
    TPlaylistEntryItem *entry = playlist->EntryCollection.GetEntry(playlist->EntryCount() - 1);
    playlist->SetCurrentEntry(entry);
    Play(entry->Filename, entry->Length);
}

void TOrsenDataModule::PlayPlaylist(const QString &playlistName)
{
    const int index = PlaylistIndexOf(playlistName);
    if (index < 0)
        return;
    SetActive(m_playlistHandler->PlaylistCollection.GetItem(index));
    PlayCurrent();
}

// --- stopping and pausing --------------------------------------------------------

void TOrsenDataModule::cancelPendingTrackEnd()
{
    if (!m_player->IsEndTimerActive())
        return;
    m_player->StopEndTimer();
    m_changingTrack = false;
    m_trackEndedByStream = false;
}

void TOrsenDataModule::Stop()
{
    cancelPendingTrackEnd();
    // A paused track has faded out already: fading again would take its silence
    // for the volume to come back to.
    if (m_player->GetState() != TPlayerBaseClass::psPaused)
        m_faded = false;
    fadeOutForStop();
    m_player->Stop();
    m_player->StopAndClose();
    m_player->SetVolume(m_muted ? 0 : m_volume);
    // Whatever ended it (the user, or the track's own end), the next start fades in.
    m_fadeValue = 0;
    PositionTick();
    m_player->UpdateLength();
}

void TOrsenDataModule::PauseResume()
{
    switch (m_player->GetState()) {
    case TPlayerBaseClass::psPlaying:
        // Paused once the fade is heard, at the frame where it falls silent; the engine holds
        // the user's volume meanwhile (the bus and the slider read it there). The pause is of what
        // is heard, at once: a follower heard by now is taken as the track only after it.
        fadeOutForStop();
        m_player->PauseToggle();
        syncHeardTrack();
        break;
    case TPlayerBaseClass::psPaused:
        syncHeardTrack();
        // Heard to its end as it paused, the track goes on to what follows, as its end would have;
        // the fade the pause left it at is the one the next track rises from.
        if (m_player->TakeHeldEnd()) {
            m_player->ResumeAfterHeldEnd();
            m_changingTrack = true;
            m_trackEndedByStream = true;
            TrackFinished();
            break;
        }
        if (m_player->IsPlaying())
            prepareFadeIn();
        m_player->PauseToggle();
        break;
    default:
        break;
    }
}

void TOrsenDataModule::StopAndStore()
{
    syncHeardTrack();
    m_player->UpdatePosition();
    m_storedPosition = m_player->StreamPosition();
    Stop();
}

void TOrsenDataModule::ResumeStopped()
{
    if (m_playingFile.isEmpty())
        return;
    m_changingTrack = true;
    prepareFadeIn();
    m_player->PlayFileAt(m_playingFile, m_storedPosition);
    m_player->UpdateLength();
    m_changingTrack = false;
    prepareFollower();
}

void TOrsenDataModule::RereadPlayingFile()
{
    if (m_activePlaylist) {
        TMP3Object reader;
        bool changed = false;
        for (int i = 0; i < m_activePlaylist->EntryCount(); ++i) {
            TPlaylistEntryItem *entry = m_activePlaylist->EntryCollection.GetEntry(i);
            if (entry && entry->Filename == m_playingFile) {
                RefreshEntry(reader, entry);
                changed = true;
            }
        }
        if (changed)
            RefreshPlaylistManagers();
    }
    try {
        readNowPlaying(m_playingFile, true);
        ExtractMixText(m_playingFile);
        if (m_mainForm)
            m_mainForm->ShowTrackInfo();
    } catch (const std::exception &e) {
        MessageService::Show(TMessageKind::Error, playingFileErrorText(m_playingFile, e), Caption());
    }
    notifyClientsOfUpdate();
}

void TOrsenDataModule::FollowRenamedFile(const QString &oldName, const QString &newName)
{
    const auto withoutEndSlash = [](QString path) {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    };
    const QString from = withoutEndSlash(oldName);
    const QString to = withoutEndSlash(newName);
    if (from.isEmpty() || to.isEmpty() || from == to)
        return;
    // A folder takes everything below it along: "/a/b" moves "/a/b/x.mp3", never "/a/bc/x.mp3".
    // Names are compared exactly, as the file system tells them apart.
    const auto followed = [&from, &to](const QString &name) {
        if (name == from)
            return to;
        if (name.size() > from.size() && name.at(from.size()) == QLatin1Char('/') && name.startsWith(from))
            return to + name.mid(from.size());
        return QString();
    };
    trackLog(QStringLiteral("Renamed: %1 -> %2").arg(from, to));
    bool entriesFollowed = false;
    const TPlaylistCollection &playlists = m_playlistHandler->PlaylistCollection;
    for (int p = 0; p < playlists.Count(); ++p) {
        TPlaylistItem *playlist = playlists.GetItem(p);
        for (int i = 0; i < playlist->EntryCount(); ++i) {
            TPlaylistEntryItem *entry = playlist->EntryCollection.GetEntry(i);
            const QString moved = followed(entry->Filename);
            if (!moved.isEmpty()) {
                entry->Filename = moved;
                entriesFollowed = true;
            }
        }
    }
    const QString engineFile = m_player->GetFileName();
    const QString engineMoved = followed(engineFile);
    if (!engineMoved.isEmpty())
        m_player->FollowRenamedFile(engineFile, engineMoved);
    // The followers continuous play holds ready are the same files under their new names: a
    // play of such a name takes its follower, and no play of an old one is tried.
    m_player->FollowRenamedFiles(followed);
    const QString playingMoved = followed(m_playingFile);
    if (!playingMoved.isEmpty())
        m_playingFile = playingMoved;
    if (entriesFollowed)
        RefreshPlaylistManagers();
    if (entriesFollowed || !playingMoved.isEmpty() || !engineMoved.isEmpty())
        notifyClientsOfUpdate();
}

// --- volume ----------------------------------------------------------------------

void TOrsenDataModule::SetVolume(int sliderValue)
{
    const auto value =
        quint8(m_volumeInverted ? 255 - qBound(0, sliderValue, 255) : qBound(0, sliderValue, 255));
    // Muted, the volume heard changes for now, and unmuting returns to the one of mute time.
    if (!m_muted) {
        // The user's volume: every fade returns to it and the exit saves it, whatever the state.
        m_volume = value;
        if (m_player->GetState() == TPlayerBaseClass::psPlaying && !m_faded)
            m_fadeValue = value;
    }
    m_player->SetVolume(value);
}

quint8 TOrsenDataModule::fadeStart() const
{
    return quint8(std::min<int>({m_fadeValue, m_volume, m_player->GetVolume()}));
}

quint8 TOrsenDataModule::GetVolume() const
{
    return m_player->GetVolume();
}

void TOrsenDataModule::ToggleMute()
{
    if (m_muted) {
        m_muted = false;
        m_player->SetVolume(m_volume);
        return;
    }
    m_muted = true;
    m_volume = m_player->GetVolume();
    m_player->SetVolume(0);
}

// --- position --------------------------------------------------------------------

void TOrsenDataModule::Seek(qint64 position)
{
    // A position of the track heard: one that followed without a gap is that track by now.
    syncHeardTrack();
    m_player->SetPosition(position, false);
}

void TOrsenDataModule::SeekScaled(qint64 sliderPosition)
{
    syncHeardTrack();
    Seek(TPlayerBaseClass::PositionFromSlider(sliderPosition, m_player->StreamLength()));
}

QString TOrsenDataModule::TimeTextForPosition(qint64 sliderPosition) const
{
    return m_player->TimeTextAt(
        TPlayerBaseClass::PositionFromSlider(sliderPosition, m_player->StreamLength()));
}

void TOrsenDataModule::JumpToPosition(qint64 milliseconds)
{
    syncHeardTrack();
    // A stopped file starts first: a seek into a closed stream would be lost, and its
    // length is known only once it is open again.
    if (!m_player->IsPlaying())
        Play(m_playingFile, 0);
    const qint64 position = PositionAtMilliseconds(milliseconds);
    Seek(position);
    if (m_mainForm)
        m_mainForm->SetPosition(position);
}

void TOrsenDataModule::ResetPosition()
{
    m_player->SetPosition(0, true);
    if (m_mainForm) {
        const QString total = m_player->TotalTimeText();
        m_mainForm->UpdateTimeDisplay(QStringLiteral("00:00:00"), total, total);
    }
}

void TOrsenDataModule::ReinitSound()
{
    const quint8 state = m_player->GetState();
    if (state == TPlayerBaseClass::psPlaying || state == TPlayerBaseClass::psPaused) {
        Stop();
        if (m_mainForm)
            m_mainForm->ResetPosition();
        else
            ResetPosition();
    }
    const TOrsenSettings &s = *m_settings;
    m_player->InitSound(s.OutputType, s.DriverIndex, s.Mixer, s.OutputRate, s.BufferSize);
}

void TOrsenDataModule::SkipForwards()
{
    if (m_mainForm)
        m_mainForm->SkipForwards();
}

void TOrsenDataModule::SkipBackwards()
{
    if (m_mainForm)
        m_mainForm->SkipBackwards();
}

// --- state -----------------------------------------------------------------------

quint8 TOrsenDataModule::GetPlayerState() const
{
    return m_player->GetState();
}

bool TOrsenDataModule::IsPlaying() const
{
    return m_player->IsPlaying();
}

bool TOrsenDataModule::IsPlayingFile(const QString &fileName) const
{
    return fileName == m_playingFile;
}

qint64 TOrsenDataModule::TrackMilliseconds() const
{
    const qint64 total = qint64(m_player->TotalSeconds()) * 1000;
    const int stream = m_player->Stream();
    const TAudioEngine &engine = m_host.Engine ? *m_host.Engine : TAudioEngine::instance();
    const qint64 own = stream != 0 ? engine.lengthMs(stream) : 0;
    if (own <= 0)
        return total;
    // Whole seconds that are the stream's own length, cut or rounded, lose its fraction:
    // 7 s of an 11.5 s track would land at 7.33 s. An entry's other length stands, as it
    // does for the times shown.
    const qint64 cut = own / 1000 * 1000;
    const qint64 rounded = (own + 500) / 1000 * 1000;
    return total == 0 || total == cut || total == rounded ? own : total;
}

void TOrsenDataModule::followTrackMilliseconds()
{
    const qint64 milliseconds = TrackMilliseconds();
    m_player->SetTrackMilliseconds(milliseconds == qint64(m_player->TotalSeconds()) * 1000 ? 0
                                                                                           : milliseconds);
}

qint64 TOrsenDataModule::PositionAtMilliseconds(qint64 milliseconds) const
{
    return TPlayerBaseClass::PositionAt(milliseconds, TrackMilliseconds(), m_player->StreamLength());
}

qint64 TOrsenDataModule::MillisecondsAtPosition(qint64 position) const
{
    return TPlayerBaseClass::MillisecondsAt(position, TrackMilliseconds(), m_player->StreamLength());
}

qint64 TOrsenDataModule::StreamLength() const
{
    return m_player->StreamLength();
}

qint64 TOrsenDataModule::StreamPosition() const
{
    return m_player->StreamPosition();
}

quint32 TOrsenDataModule::TotalSeconds() const
{
    return m_player->TotalSeconds();
}

qint64 TOrsenDataModule::ElapsedSeconds() const
{
    return m_player->ElapsedSeconds();
}

// --- the engine's calls ----------------------------------------------------------

void TOrsenDataModule::HandleStreamEnd(int stream)
{
    if (m_closing || !m_player)
        return;
    TFMODClass *player = m_player.get();
    const bool onThisThread = QThread::currentThread() == player->thread();
    // The follower the engine queued took over and is heard: it is the track now, at once (no
    // end timer: nothing ended for the listener).
    if (onThisThread && stream == player->Stream() && !player->IsStopped() && syncHeardTrack())
        return;
    // The flags are atomics: the signal may be raised on the engine's thread. The end of a
    // stream that a stop or another track has replaced since is no end of this one.
    if (m_changingTrack || player->IsStopped() || stream != player->Stream())
        return;
    m_endedStream = stream;
    m_changingTrack = true;
    m_trackEndedByStream = true;
    // The timer belongs to the GUI thread: from any other thread it is armed there.
    if (onThisThread)
        player->EnableEndTimer();
    else
        QMetaObject::invokeMethod(
            player, [player] { player->EnableEndTimer(); }, Qt::QueuedConnection);
}

bool TOrsenDataModule::syncHeardTrack()
{
    if (m_syncingHeard || m_closing || !m_player || m_player->IsStopped())
        return false;
    m_syncingHeard = true;
    bool took = false;
    while (m_player->TakeHeardFollower()) {
        took = true;
        // The play order moves on as Next moves it; Next's play of the file heard keeps it as it
        // plays (or is paused), and reads its values and what follows it.
        m_trackEndedByStream = true;
        Next();
        m_player->DropAdoption();
        m_trackEndedByStream = false;
    }
    m_syncingHeard = false;
    return took;
}

void TOrsenDataModule::TrackFinished()
{
    if (m_skipNextTrackFinished) {
        m_skipNextTrackFinished = false;
        return;
    }
    // Stopped or replaced since its end came: the user's choice stands. Paused as it ended (the
    // pause came during its last fade), it stays paused, and the resume goes on from here.
    const bool paused = m_player->GetState() == TPlayerBaseClass::psPaused;
    if (m_player->IsStopped() || m_endedStream != m_player->Stream() || paused) {
        if (paused && m_endedStream == m_player->Stream())
            m_player->HoldEnd();
        m_changingTrack = false;
        m_trackEndedByStream = false;
        return;
    }
    if (m_settings->Continious) {
        Next();
        // The play order led nowhere (the file was played from outside the playlist, every
        // file has gone): the player stops rather than say it plays.
        if (m_player->IsPlaying())
            return;
    }
    // Changing track stays set: the next end signal is ignored until something plays.
    if (m_mainForm)
        m_mainForm->StopAndReset();
    else
        Stop();
}

void TOrsenDataModule::prepareFollower()
{
    // Continuous play's next files wait in the engine, the next and the one after it, and each
    // follows the end of the one before without a gap.
    const IPlaylistManager *manager = FindPlaylistManager();
    m_player->SetQueue(m_settings->Continious && !m_closing && !m_skipNextTrackFinished
                           ? followingFiles(m_playlistHandler->PlaylistCollection, m_activePlaylist,
                                            m_playingFile, manager && manager->GetRepeatPlaylist(),
                                            m_settings->Random, kQueued)
                           : QStringList());
}

void TOrsenDataModule::PositionTick()
{
    syncHeardTrack();
    m_player->UpdatePosition();
    m_player->UpdateLength();
    // The playlist may have changed under the playing track: what follows it follows that.
    prepareFollower();
    followTrackMilliseconds();
    if (m_clientTimerEvent)
        m_clientTimerEvent();
    if (m_mainForm)
        m_mainForm->UpdateTimeDisplay(m_player->ElapsedTimeText(), m_player->TotalTimeText(),
                                      m_player->RemainingTimeText());
    const quint32 total = m_player->TotalSeconds();
    const qint64 length = m_player->StreamLength();
    m_bytesPerSecond = total == 0 ? 0 : quint32(length / total);
    m_bytesPerSecondDiv100 = total == 0 ? 0 : quint32((length / 100) / total);
    if (!m_changingTrack && !m_closing && m_mainForm)
        m_mainForm->UpdatePositionSlider();
}
