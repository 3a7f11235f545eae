/*
 * Lets other programs control the player over D-Bus and carries the player's notifications back to
 * them. Publish puts the server on the bus and Revoke takes it off; in between, calls arrive here,
 * are checked or converted where needed, and go on to the data module, which holds the playlists,
 * the engine and the list of clients. A registered program becomes a TOrsenBusClient in that list,
 * and the module's notifications reach it through send. The service watcher runs beside the list
 * and must stay in step with it, so that programs which vanish without signing off are dropped.
 * Refused arguments are reported by throwing EOrsenPlayerFailure.
 */
#include "OrsenPlayer3.h"

#include "FMODClass.h"
#include "OrsenDataModule.h"

#include "platform/LoggerUnit.h"

#include <QDBusConnectionInterface>
#include <QUuid>

#include <limits>

namespace {

void automationLog(const QString &text, int level = LogLevel::Info)
{
    Log(text, level);
}

// Positions are 64-bit in the player but leave for the clients as int. A value that does not fit
// stops at the limit instead of wrapping to a wrong sign: 3,000,000,000 is sent as 2,147,483,647.
int clampedToInt(qint64 value)
{
    return int(
        qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

// The common gate for entries that arrive as loose arguments: the three add calls that take tag
// values build their record here, so the conversions below are the same for each of them.
TOrsenEntryValues entryValues(const QString &fileName, const QString &artist, const QString &title,
                              const QString &album, const QString &genre, int length, const QString &year,
                              const QString &remix, const QString &subtitle, int bitrate,
                              const QString &comment, const QString &track, int rating)
{
    TOrsenEntryValues v;
    v.FileName = fileName;
    v.Artist = artist;
    v.Title = title;
    v.Album = album;
    v.Genre = genre;
    v.Remix = remix;
    v.Subtitle = subtitle;
    v.Comment = comment;
    // Keeps the low byte only: 5 stays 5, 256 becomes 0 and -1 becomes 255. The 0-5 range is not
    // checked at this point.
    v.Rating = quint8(rating & 0xFF);
    v.Year = year.trimmed().toInt(); // 0 when not a number
    // A negative length counts as 0; without the qMax, the unsigned conversion would turn -1 into
    // 4,294,967,295 seconds. The bitrate below is guarded in the same way.
    v.Length = quint32(qMax(0, length));
    v.Bitrate = quint32(qMax(0, bitrate));
    v.Track = track;
    return v;
}

} // namespace

// --- the client as the player calls it ------------------------------------------

TOrsenBusClient::TOrsenBusClient(QDBusConnection bus, QString service, QString path, QString name)
    : m_bus(std::move(bus)), m_service(std::move(service)), m_path(std::move(path)), m_name(std::move(name))
{
}

// Every notification of this class goes through here. A failed delivery becomes an exception,
// which is how a client callback reports trouble to the module; the text names the client and its
// service so that a journal line can be traced to one program.
void TOrsenBusClient::send(const char *member, const QVariantList &arguments)
{
    if (!OrsenBus::NotifyClient(m_bus, m_service, m_path, QString::fromLatin1(member), arguments))
        throw EOrsenPlayerFailure(QStringLiteral("The client %1 (%2) cannot be reached: %3")
                                      .arg(m_name, m_service, m_bus.lastError().message()));
}

void TOrsenBusClient::OnClose()
{
    send("OnCloseNotification");
}
void TOrsenBusClient::OnPlaylistRebuild()
{
    send("OnPlaylistRebuildNotification");
}
void TOrsenBusClient::OnUpdateGUI()
{
    send("OnUpdateGUINotification");
}
void TOrsenBusClient::OnTimer(const QString &elapsed, const QString &total, const QString &remaining)
{
    send("OnTimerNotification", {elapsed, total, remaining});
}
void TOrsenBusClient::OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining)
{
    send("OnStopTrack", {elapsed, total, remaining});
}
void TOrsenBusClient::OnSetPosition(qint64 position, qint64 length)
{
    // Both values are limited to the int range before sending, because the message's argument
    // types follow from the QVariant contents: passing the qint64 values as they are would change
    // the signature the client receives.
    send("OnSetPosition", {clampedToInt(position), clampedToInt(length)});
}
void TOrsenBusClient::OnBeginClose()
{
    send("OnBeginClose");
}

// --- the server --------------------------------------------------------------------

TOrsenPlayer3::TOrsenPlayer3(TOrsenDataModule &module, QDBusConnection bus)
    : m_module(module), m_bus(std::move(bus)), m_host(new TOrsenPlayerHost(this, this))
{
    m_watcher.setConnection(m_bus);
    // Only disappearances matter here. New services are not followed, as a client becomes known by
    // calling RegisterClient.
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString &service) { clientServiceGone(service); });
    // The event captures the module's address and not this server, so a timer call that comes
    // after the server is destroyed does not reach a dead object.
    TOrsenDataModule *target = &m_module;
    m_module.SetClientTimerEvent([target] { target->NotifyClientsTimer(); });
    automationLog(QStringLiteral("COM: Initialize(3)"));
    automationLog(QStringLiteral("COM: Initialize"));
}

TOrsenPlayer3::~TOrsenPlayer3()
{
    // Nobody is left to receive the reason, so it is dropped. After an explicit Revoke this second
    // call does nothing, because both flags are already cleared.
    QString ignored;
    Revoke(&ignored);
}

// Can be called again after a failure: export and name claim each have their own flag, so a repeat
// tries only the step that is still missing. A failure of the first step does not keep the second
// from being tried, and both reasons are then joined into one text. On success the error text is
// set to empty.
bool TOrsenPlayer3::Publish(QString *error)
{
    if (!m_bus.isConnected()) {
        if (error)
            *error = QStringLiteral("No session bus: ") + m_bus.lastError().message();
        return false;
    }
    QStringList failures;
    // The object is exported before the name is claimed, so a program that sees the name appear
    // finds the object already there to answer its first call.
    if (!m_exported) {
        m_exported = m_host->exportOn(m_bus);
        if (!m_exported)
            failures << QStringLiteral("the object %1 cannot be exported: %2")
                            .arg(QLatin1String(OrsenBus::kPlayerPath), m_bus.lastError().message());
    }
    if (!m_claimed) {
        // Kept in a member because Revoke has to release exactly the name that was claimed here.
        m_claimedName = OrsenBus::serviceName();
        m_claimed = m_bus.registerService(m_claimedName);
        if (!m_claimed)
            failures << QStringLiteral("the name %1 cannot be claimed: %2")
                            .arg(m_claimedName, m_bus.lastError().message());
    }
    if (error)
        *error = failures.join(QStringLiteral("; "));
    return failures.isEmpty();
}

// No counter of its own is kept: the module's client list is the count, so it falls when a client
// signs off and also when clientServiceGone drops one.
int TOrsenPlayer3::ReferenceCount() const
{
    return int(m_module.Clients().size());
}

bool TOrsenPlayer3::Revoke(QString *error)
{
    bool ok = true;
    if (m_claimed) {
        // Cleared before the attempt, so a release that fails is reported once and not tried again
        // by the destructor. The object is taken off the bus below even then; the result only
        // remembers that the name was not released.
        m_claimed = false;
        // A bus that has gone (the session ended first) took the name with it.
        if (!m_bus.unregisterService(m_claimedName) && m_bus.isConnected()) {
            ok = false;
            if (error)
                *error = QStringLiteral("The name %1 cannot be released: %2")
                             .arg(m_claimedName, m_bus.lastError().message());
        }
    }
    if (m_exported) {
        m_bus.unregisterObject(QString::fromLatin1(OrsenBus::kPlayerPath));
        m_exported = false;
    }
    return ok;
}

// Reads "hh:mm:ss" (8 characters) or "mm:ss" (5 characters) by fixed places; the separators are
// not looked at, and a text of another length gives 0. "01:02:03" is 3600 + 120 + 3 = 3723
// seconds, so 3,723,000; "04:05" is 245,000.
uint TOrsenPlayer3::TimeTextMilliseconds(const QString &timeText)
{
    // A pair that is not a number, or is negative, counts as 0 and leaves the other pairs in
    // force: "xx:05" gives 5 seconds.
    auto part = [&timeText](int from) {
        bool ok = false;
        const int value = timeText.mid(from, 2).toInt(&ok);
        return ok && value >= 0 ? uint(value) : 0u;
    };
    uint seconds = 0;
    if (timeText.size() == 8)
        seconds = part(0) * 3600 + part(3) * 60 + part(6);
    else if (timeText.size() == 5)
        seconds = part(0) * 60 + part(3);
    // Two digits per pair keep the sum at 362,439 seconds or less, so the product fits in 32 bits.
    return seconds * 1000;
}

// --- clients -------------------------------------------------------------------------

int TOrsenPlayer3::RegisterClient(const QString &clientService, const QString &clientPath,
                                  const QString &clientName, bool useClientPlaylist)
{
    // The service name is the address for notifications and the key for the watcher; a client
    // without one could neither be told anything nor be noticed leaving.
    if (clientService.isEmpty())
        throw EOrsenPlayerFailure(QStringLiteral("Clients register over the bus only"));
    // Watched before it is listed: a client that is gone by now is dropped at once.
    m_watcher.addWatchedService(clientService);
    const int id = m_module.RegisterClient(
        std::make_shared<TOrsenBusClient>(m_bus, clientService, clientPath, clientName));
    // The switch is one for the whole module and carries no client id, so the latest registration
    // sets it for all clients.
    m_module.SetUseClientPlaylist(useClientPlaylist);
    automationLog(QStringLiteral("Connected client: %1 %2").arg(id).arg(clientName));
    // Covers a program that left before the watch took effect, for which no signal would come. The
    // check has to follow the registration, since clientServiceGone finds its clients in the
    // module's list. The id is returned even if the client was dropped here. A query that fails
    // also reads as not registered.
    if (m_bus.interface() && !m_bus.interface()->isServiceRegistered(clientService).value())
        clientServiceGone(clientService);
    return id;
}

void TOrsenPlayer3::UnregisterClient(int clientId)
{
    automationLog(QStringLiteral("Unregister client: %1").arg(clientId));
    // The shared pointer keeps the client alive past its removal from the list, because its
    // service name is still needed for the watcher afterwards.
    std::shared_ptr<IOrsenClientCallback> leaving;
    for (const TOrsenClientSlot &slot : m_module.Clients()) {
        if (slot.Id == clientId)
            leaving = slot.Client;
    }
    // An unknown id is an error for the caller, unlike an unknown name in UnregisterClientByName,
    // which is passed over in silence.
    if (!leaving)
        throw EOrsenPlayerFailure(QStringLiteral("Unknown client id (%1)").arg(clientId));
    m_module.UnregisterClientID(clientId);
    // The list holds clients through their interface, so one that did not come over the bus is
    // possible; it has no watched service and needs no clean-up.
    if (auto *busClient = dynamic_cast<TOrsenBusClient *>(leaving.get()))
        forgetServiceUnlessUsed(busClient->Service());
}

void TOrsenPlayer3::UnregisterClientByName(const QString &clientName)
{
    // Looked up before the removal: the module answers with an id only, and by then the client can
    // no longer be found in the list to ask for its service. The first client of that name is
    // taken.
    std::shared_ptr<IOrsenClientCallback> leaving;
    for (const TOrsenClientSlot &slot : m_module.Clients()) {
        if (slot.Client->ClientName() == clientName) {
            leaving = slot.Client;
            break;
        }
    }
    const int id = m_module.UnregisterClientByName(clientName);
    if (id < 0)
        return;
    automationLog(QStringLiteral("Unreg client: %1 Name%2").arg(id).arg(clientName));
    if (auto *busClient = dynamic_cast<TOrsenBusClient *>(leaving.get()))
        forgetServiceUnlessUsed(busClient->Service());
}

void TOrsenPlayer3::SetClientBusy(const QString &clientService, bool busy)
{
    if (clientService.isEmpty())
        throw EOrsenPlayerFailure(QStringLiteral("Clients say they are busy over the bus only"));
    // The loop does not stop at a match, so a program that registered several clients from one
    // service has all of them marked. A service with no client in the list changes nothing.
    for (const TOrsenClientSlot &slot : m_module.Clients()) {
        if (auto *busClient = dynamic_cast<TOrsenBusClient *>(slot.Client.get());
            busClient && busClient->Service() == clientService)
            busClient->SetBusy(busy);
    }
}

void TOrsenPlayer3::SetClientUpdates(bool value)
{
    m_module.SetClientUpdates(value);
}

void TOrsenPlayer3::FollowRenamedFile(const QString &oldName, const QString &newName)
{
    m_module.FollowRenamedFile(oldName, newName);
}

void TOrsenPlayer3::clientServiceGone(const QString &service)
{
    // Ids are gathered first and removed in a second loop, so the list is not altered while it is
    // being walked. They stay valid throughout, since removing one client never changes the id of
    // another.
    std::vector<int> gone;
    for (const TOrsenClientSlot &slot : m_module.Clients()) {
        if (auto *busClient = dynamic_cast<TOrsenBusClient *>(slot.Client.get());
            busClient && busClient->Service() == service)
            gone.push_back(slot.Id);
    }
    for (int id : gone) {
        automationLog(QStringLiteral("Client %1 left the bus (%2)").arg(id).arg(service));
        m_module.UnregisterClientID(id);
    }
    // Unconditional, because the loop above has just removed each client of this service.
    m_watcher.removeWatchedService(service);
}

// Several clients can share one service and therefore one watch; dropping it while another is
// still listed would let that one vanish unnoticed. Call this only after the module has removed
// the leaving client, otherwise the loop finds that very client and keeps the watch.
void TOrsenPlayer3::forgetServiceUnlessUsed(const QString &service)
{
    for (const TOrsenClientSlot &slot : m_module.Clients()) {
        if (auto *busClient = dynamic_cast<TOrsenBusClient *>(slot.Client.get());
            busClient && busClient->Service() == service)
            return;
    }
    m_watcher.removeWatchedService(service);
}

// --- state ---------------------------------------------------------------------------

QString TOrsenPlayer3::PlayingFilename()
{
    return m_module.Player()->GetFileName();
}

int TOrsenPlayer3::Volume()
{
    return m_module.Player()->GetVolume();
}

bool TOrsenPlayer3::UseClientPlaylist()
{
    return m_module.UseClientPlaylist();
}

void TOrsenPlayer3::SetUseClientPlaylist(bool value)
{
    m_module.SetUseClientPlaylist(value);
}

uint TOrsenPlayer3::GetTimeAsCardinal()
{
    // The time is read back from the elapsed text, so it moves in whole seconds: "01:05" gives
    // 65,000.
    return TimeTextMilliseconds(m_module.Player()->ElapsedTimeText());
}

QString TOrsenPlayer3::GetPlayerMode()
{
    switch (m_module.Player()->GetState()) {
    case TPlayerBaseClass::psPlaying:
        return QStringLiteral("Playing: ");
    case TPlayerBaseClass::psStopped:
        return QStringLiteral("Stopped: ");
    case TPlayerBaseClass::psPaused:
        return QStringLiteral("Paused: ");
    // Any state other than the three above reads as waiting, so the caller gets a text in every
    // case.
    default:
        return QStringLiteral("Waiting: ");
    }
}

QString TOrsenPlayer3::GetTimeForPosition(int position)
{
    if (position < 0)
        throw EOrsenPlayerFailure(QStringLiteral("Position out of range (%1)").arg(position));
    // The division drops the fraction and does not round: 61,999 hands 61 to TimeText.
    return TPlayerBaseClass::TimeText(position / 1000);
}

// --- playlists -------------------------------------------------------------------------

QString TOrsenPlayer3::AddItemToInternalPlaylist(const QString &fileName, const QString &artist,
                                                 const QString &title, const QString &album,
                                                 const QString &genre, int length, const QString &year,
                                                 const QString &remix, const QString &subtitle,
                                                 const QString &, const QString &, int bitrate,
                                                 const QString &comment, const QString &track, int rating)
{
    // Checked before the record is built, so the caller gets a plain reason. The two unnamed texts
    // in the argument list are accepted but not used; the result is the new entry's id as text.
    if (!m_module.ActivePlaylist())
        throw EOrsenPlayerFailure(QStringLiteral("No active playlist"));
    return GuidText(m_module.AddItemToActive(entryValues(fileName, artist, title, album, genre, length, year,
                                                         remix, subtitle, bitrate, comment, track, rating)));
}

int TOrsenPlayer3::AddPlaylist(const QString &name, const QString &, const QString &comment, bool,
                               const QString &picture)
{
    automationLog(QStringLiteral("COM: Add Playlist"));
    m_module.AddPlaylist(name, comment, picture);
    // The new playlist is taken to be the last one: with three present before, the result is 3.
    // This holds as long as the module adds exactly one and puts it at the end.
    return m_module.PlaylistCount() - 1;
}

int TOrsenPlayer3::PlaylistCount()
{
    return m_module.PlaylistCount();
}

QString TOrsenPlayer3::PlaylistName(int index)
{
    return m_module.PlaylistNameAt(index);
}

void TOrsenPlayer3::SetActivePlaylist(const QString &playlistName, const QString &internalName)
{
    m_module.SetActivePlaylist(playlistName, internalName, true);
}

void TOrsenPlayer3::AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                                      const QString &title, const QString &album, const QString &genre,
                                      int length, const QString &year, const QString &remix,
                                      const QString &subtitle, int bitrate, const QString &comment,
                                      const QString &track, int rating, bool existCheck, bool hasSubtracks)
{
    m_module.AddItemToPlaylist(playlist,
                               entryValues(fileName, artist, title, album, genre, length, year, remix,
                                           subtitle, bitrate, comment, track, rating),
                               existCheck, hasSubtracks);
}

void TOrsenPlayer3::ReInitActivePlaylist()
{
    m_module.RebuildActiveOrder(false);
}

QString TOrsenPlayer3::GetNextItems()
{
    const TPlaylistItem *active = m_module.ActivePlaylist();
    // Without an active playlist the answer is an empty text and not an exception.
    // GetPreviousItems, ActivePlaylistName and SelectedPlaylistName treat a missing playlist in
    // the same way.
    return active ? active->GetNextItems() : QString();
}

QString TOrsenPlayer3::GetPreviousItems()
{
    const TPlaylistItem *active = m_module.ActivePlaylist();
    return active ? active->GetPreviousItems() : QString();
}

IOrsenPlayerService::ItemInfo TOrsenPlayer3::GetItemInfo(const QString &guid)
{
    const TPlaylistItem *active = m_module.ActivePlaylist();
    if (!active)
        throw EOrsenPlayerFailure(QStringLiteral("No active playlist"));
    const TPlaylistEntryItem *entry = nullptr;
    // One agreed GUID text stands for whatever entry is current, so it is compared before the
    // argument is parsed as an ordinary id. The comparison is exact, including letter case.
    if (guid == QLatin1String(OrsenBus::kCurrentEntryGuid)) {
        entry = active->CurrentEntry();
        if (!entry)
            throw EOrsenPlayerFailure(QStringLiteral("No current entry"));
    } else {
        // Two kinds of miss are kept apart: text that is no GUID throws, while a proper GUID that
        // the active playlist does not hold returns an empty record. Other playlists are not
        // searched.
        const QUuid id = QUuid::fromString(guid);
        if (id.isNull())
            throw EOrsenPlayerFailure(QStringLiteral("Not a GUID: %1").arg(guid));
        const int index = active->EntryCollection.IndexOfID(id);
        if (index < 0)
            return {};
        entry = active->EntryCollection.GetEntry(index);
    }
    ItemInfo info;
    info.fileName = entry->Filename;
    info.artist = entry->Artist;
    info.title = entry->Title;
    info.length = int(entry->Length);
    info.rating = entry->Rating;
    return info;
}

void TOrsenPlayer3::RefreshSelectedPlaylist()
{
    m_module.RefreshSelected();
}

void TOrsenPlayer3::EnqueueToActivePlaylist(const QString &fileName)
{
    m_module.EnqueueFile(fileName, false);
}

void TOrsenPlayer3::AddFileToPlaylist(const QString &playlist, const QString &fileName)
{
    m_module.AddFileToPlaylist(playlist, fileName);
}

QString TOrsenPlayer3::ActivePlaylistName()
{
    const TPlaylistItem *active = m_module.ActivePlaylist();
    return active ? active->DisplayName : QString();
}

int TOrsenPlayer3::GetPlaylistLockState(const QString &playlistName)
{
    return m_module.GetLockState(playlistName);
}

int TOrsenPlayer3::GetPlaylistIndex(const QString &name)
{
    return m_module.PlaylistIndexOf(name);
}

void TOrsenPlayer3::AddToPlaylistByIndex(int index, const QString &fileName, const QString &artist,
                                         const QString &title, const QString &album, const QString &genre,
                                         int length, const QString &year, const QString &remix,
                                         const QString &subtitle, int bitrate, const QString &comment,
                                         const QString &track, int rating)
{
    // Sent through entryValues although the module's call below takes single values, so that this
    // path shares its limits: a length of -5 arrives as 0, and the year text "1999" as the number
    // 1999.
    const TOrsenEntryValues v = entryValues(fileName, artist, title, album, genre, length, year, remix,
                                            subtitle, bitrate, comment, track, rating);
    m_module.AddEntryValuesAt(index, v.FileName, v.Artist, v.Title, v.Album, v.Genre, int(v.Length), v.Year,
                              v.Remix, v.Subtitle, int(v.Bitrate), v.Comment, v.Track, v.Rating);
}

QString TOrsenPlayer3::SelectedPlaylistName()
{
    const TPlaylistItem *selected = m_module.SelectedPlaylist();
    return selected ? selected->DisplayName : QString();
}

void TOrsenPlayer3::DisableUpdates()
{
    m_module.DisableUpdates();
}

void TOrsenPlayer3::EnableUpdates()
{
    m_module.EnableUpdates();
}

void TOrsenPlayer3::AddFileToPlaylistByIndex(int index, const QString &file)
{
    m_module.AddFilesToPlaylistAt(index, file);
}

QString TOrsenPlayer3::GetUniquePlaylistName(const QString &name)
{
    return m_module.GetUniquePlaylistName(name);
}

int TOrsenPlayer3::GetNumberOfEntries(int playlistIndex)
{
    return m_module.PlaylistHandler().PlaylistCollection.GetItem(playlistIndex)->EntryCount();
}

IOrsenPlayerService::Entry TOrsenPlayer3::GetEntry(int playlistIndex, int index)
{
    const TPlaylistEntryItem *e =
        m_module.PlaylistHandler().PlaylistCollection.GetItem(playlistIndex)->EntryCollection.GetEntry(index);
    Entry entry;
    entry.fileName = e->Filename;
    entry.artist = e->Artist;
    entry.title = e->Title;
    entry.album = e->Album;
    entry.genre = e->Genre;
    entry.remix = e->Remix;
    entry.subtitle = e->Subtitle;
    entry.comment = e->Comment;
    entry.rating = e->Rating;
    // The reverse of entryValues, where a year that cannot be read is stored as 0: "1999" comes
    // back as "1999", while "abc" comes back as an empty text and not as "0".
    entry.year = e->Year == 0 ? QString() : QString::number(e->Year);
    entry.length = int(e->Length);
    entry.bitrate = int(e->Bitrate);
    entry.track = e->Track;
    return entry;
}

void TOrsenPlayer3::SetActivePlaylistByNameEx(const QString &playlistName, const QString &internalName,
                                              const QString &picture)
{
    m_module.SetActivePlaylistEx(playlistName, internalName, picture);
}

int TOrsenPlayer3::GetPlaylistLockStateByIndex(int index)
{
    return m_module.GetLockStateAt(index);
}

// --- the windows -----------------------------------------------------------------------

void TOrsenPlayer3::ShowOrsenWindow()
{
    // The window may be absent while the player runs; the call then leaves a warning in the
    // journal and the caller sees no error.
    if (IOrsenMainFormInterface *form = m_module.MainForm())
        form->ShowAndActivate();
    else
        automationLog(QStringLiteral("MainForm is NULL"), LogLevel::Warning);
}

// --- track control -----------------------------------------------------------------------

void TOrsenPlayer3::Play(const QString &fileName, int time)
{
    // Rejected before the cast, which would turn -1 into 4,294,967,295. Zero is let through.
    if (time < 0)
        throw EOrsenPlayerFailure(QStringLiteral("Track length out of range (%1)").arg(time));
    m_module.Play(fileName, quint32(time));
}

void TOrsenPlayer3::Pause()
{
    m_module.PauseResume();
}

void TOrsenPlayer3::Stop()
{
    m_module.Stop();
    if (IOrsenMainFormInterface *form = m_module.MainForm())
        form->ResetPosition();
    else
        m_module.ResetPosition();
    // Clients are told last, so the time they are given is taken after the stop and the reset, not
    // before.
    m_module.NotifyClientsStop();
}

void TOrsenPlayer3::SetVolume(int value)
{
    // Out-of-range values are limited and not refused: 300 becomes 255 and -5 becomes 0. The
    // slider is updated afterwards because it takes its place from the engine's volume, which must
    // already be the new one.
    m_module.SetVolume(qBound(0, value, 255));
    if (IOrsenMainFormInterface *form = m_module.MainForm())
        form->UpdateVolumeSlider();
}

void TOrsenPlayer3::Next()
{
    m_module.Next();
}

void TOrsenPlayer3::Previous()
{
    m_module.Previous();
}

void TOrsenPlayer3::SetCurrentEntryAndPlay(const QString &id)
{
    // Surrounding blanks are tolerated. QUuid::fromString returns a null id for text it cannot
    // read, so the one test below refuses malformed text and the null GUID alike.
    const QUuid uuid = QUuid::fromString(id.trimmed());
    if (uuid.isNull())
        throw EOrsenPlayerFailure(QStringLiteral("Not a GUID: %1").arg(id));
    m_module.PlayEntryByID(uuid);
}

void TOrsenPlayer3::PlayLastEntryInInternalList(const QString &name)
{
    m_module.PlayLastEntryOf(name);
}

void TOrsenPlayer3::SkipBackWards()
{
    // A missing window is only noted: the skip runs through the module and goes ahead either way.
    if (!m_module.MainForm())
        automationLog(QStringLiteral("MainForm is NULL"), LogLevel::Warning);
    m_module.SkipBackwards();
}

void TOrsenPlayer3::SkipForwards()
{
    automationLog(QStringLiteral("SkipFFW"), LogLevel::Begin);
    if (!m_module.MainForm())
        automationLog(QStringLiteral("MainForm is NULL"), LogLevel::Warning);
    m_module.SkipForwards();
    automationLog(QStringLiteral("SkipFFW"), LogLevel::End);
}

void TOrsenPlayer3::PlayItemByID(const QString &id)
{
    // The text goes on unparsed, so what counts as a valid id is decided by the module here,
    // whereas SetCurrentEntryAndPlay parses and refuses on its own.
    m_module.PlayEntryByIDText(id);
}

void TOrsenPlayer3::StopAndStore()
{
    m_module.StopAndStore();
}

void TOrsenPlayer3::ResumeStopped()
{
    m_module.ResumeStopped();
    // A client had the player let go of the file to write its tags into it.
    m_module.RereadPlayingFile();
}

void TOrsenPlayer3::JumpToPosition(int position)
{
    // Zero, the start of the track, is accepted. The value goes to the module as it came, and no
    // window is told from here; GotoSongPosition converts its position and moves the slider
    // itself.
    if (position < 0)
        throw EOrsenPlayerFailure(QStringLiteral("Position out of range (%1)").arg(position));
    m_module.JumpToPosition(position);
}

void TOrsenPlayer3::PlayPlaylist(const QString &name)
{
    m_module.PlayPlaylist(name);
}

void TOrsenPlayer3::GotoSongPosition(int position)
{
    if (position < 0)
        throw EOrsenPlayerFailure(QStringLiteral("Position out of range (%1)").arg(position));
    // Milliseconds are converted to engine units once, and the same value goes to the engine and
    // to the slider, so the two cannot differ. The seek comes first because the window's
    // SetPosition expects a position that the module has already sought to.
    const qint64 target = m_module.PositionAtMilliseconds(position);
    m_module.Seek(target);
    if (IOrsenMainFormInterface *form = m_module.MainForm())
        form->SetPosition(target);
}

// --- the program's maker ---------------------------------------------------------------

namespace OrsenAutomation {

// Produces the function that TOrsenHost::MakeAutomationObject expects. Nothing touches the bus
// until the module calls it; each call builds a new server, which the caller then owns.
std::function<std::unique_ptr<IOrsenAutomationObject>(TOrsenDataModule &module)> SessionBusMaker()
{
    return [](TOrsenDataModule &module) -> std::unique_ptr<IOrsenAutomationObject> {
        auto server = std::make_unique<TOrsenPlayer3>(module, QDBusConnection::sessionBus());
        QString error;
        // A failed Publish is logged but does not yield a null pointer: the player goes on with a
        // server that is not, or only partly, on the bus. Its flags remember what succeeded, so
        // Publish can be called on it again later.
        if (!server->Publish(&error))
            Log(QStringLiteral("The player runs without the bus: ") + error, LogLevel::Error);
        return server;
    };
}

} // namespace OrsenAutomation
