/*
 * Calls arriving over D-Bus are passed to one player service, and notices go back out to
 * registered clients. The host object carries three adaptors, one for each interface, and all of
 * them forward to the same service pointer. Each forwarded call runs inside guarded(), which turns
 * an exception into an error reply, so the members themselves hold no error handling. The host
 * must have its adaptors before it is exported, which its constructor sees to. Outgoing calls to
 * clients take a separate one-way path and do not pass through the service.
 */
#include "PlayerLinkContract.h"

#include "MessageService.h"

#include <QDBusMessage>

#include <exception>

// The host becomes the QObject parent, which both deletes the adaptor and lets Qt find it when the
// host is exported. The service is used without a null check, so it must be valid for as long as
// calls can arrive.
TOrsenAdaptorBase::TOrsenAdaptorBase(TOrsenPlayerHost *host, IOrsenPlayerService *service)
    : QDBusAbstractAdaptor(host), m_service(service), m_host(host)
{
}

// The sender's name on the bus, as stamped on the message being handled. The host is asked because
// it holds the call context, which is valid only while a bus call is being handled. A direct call
// from within the process has no message and gives an empty string.
QString TOrsenAdaptorBase::callerService() const
{
    return m_host->calledFromDBus() ? m_host->message().service() : QString();
}

void TOrsenAdaptorBase::fail(const QString &text) const
{
    // Without a bus call there is no one to reply to, so the text is dropped and a direct caller
    // sees only the default value that guarded() returns.
    if (m_host->calledFromDBus())
        m_host->sendErrorReply(QString::fromLatin1(OrsenBus::kErrorFailed), text);
}

// A member that throws answers with an error; the value returned alongside is
// ignored by the bus once an error reply was sent. A box the member shows comes after
// the answer: the caller (the main program's link, with its own deadline) is not held
// until the user closes it.
template <typename F> auto TOrsenAdaptorBase::guarded(F &&body) -> decltype(body())
{
    using R = decltype(body());
    // Declared outside the try block so that it still lives while a handler below sends the error
    // reply. Inside the block it would be destroyed before the handler runs.
    const MessageService::TPostponedBoxes boxesAfterTheAnswer;
    try {
        // Returning the call works for void bodies as well, so one template serves getters and
        // plain commands.
        return body();
    } catch (const EOrsenPlayerFailure &e) {
        // This handler stands first so that the service's own failure text is used as it is,
        // without a conversion from the local 8-bit encoding.
        fail(e.message());
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a handler ran. A void body has nothing to return, and R{} would not
    // compile as its result, hence the compile-time test. Other types give their empty value: 0,
    // false or an empty string.
    if constexpr (!std::is_void_v<R>)
        return R{};
}

// ---- IOrsenPlayer

QString TOrsenPlayerAdaptor::PlayingFilename()
{
    // The pattern for the members that follow: the lambda's return type sets R, here a string, so
    // a failure yields an empty string beside the error reply.
    return guarded([&] { return m_service->PlayingFilename(); });
}
int TOrsenPlayerAdaptor::Volume()
{
    return guarded([&] { return m_service->Volume(); });
}
// The value is passed on unchecked. Limits are the service's business, and it can refuse a value
// by throwing, which reaches the caller as an error reply.
void TOrsenPlayerAdaptor::SetVolume(int value)
{
    guarded([&] { m_service->SetVolume(value); });
}
bool TOrsenPlayerAdaptor::UseClientPlaylist()
{
    return guarded([&] { return m_service->UseClientPlaylist(); });
}
void TOrsenPlayerAdaptor::SetUseClientPlaylist(bool value)
{
    guarded([&] { m_service->SetUseClientPlaylist(value); });
}
// A result of 0 can mean no playlists or a failure; on the bus the error reply tells them apart,
// while a direct caller cannot.
int TOrsenPlayerAdaptor::PlaylistCount()
{
    return guarded([&] { return m_service->PlaylistCount(); });
}

// Of the object path only the text is passed on; the service name comes from the message. Together
// they form the address that NotifyClient needs for calling the client back.
int TOrsenPlayerAdaptor::RegisterClient(const QDBusObjectPath &AClient, const QString &AClientName,
                                        bool AUseClientPlaylist)
{
    return guarded([&] {
        const QString caller = callerService();
        // Callbacks go back to whoever registered, never to a third party named in the call.
        if (caller.isEmpty())
            throw EOrsenPlayerFailure(QStringLiteral("Clients register over the bus only"));
        return m_service->RegisterClient(caller, AClient.path(), AClientName, AUseClientPlaylist);
    });
}
void TOrsenPlayerAdaptor::Play(const QString &AFilename, int ATime)
{
    guarded([&] { m_service->Play(AFilename, ATime); });
}
void TOrsenPlayerAdaptor::Pause()
{
    guarded([&] { m_service->Pause(); });
}
void TOrsenPlayerAdaptor::Stop()
{
    guarded([&] { m_service->Stop(); });
}
// The types and order of the parameters make up the method's signature on the bus, so changing
// them breaks existing callers. Many neighbours are strings, and two swapped ones would still
// compile: compare the order with the service's method when editing.
QString TOrsenPlayerAdaptor::AddItemToInternalPlaylist(
    const QString &AFilename, const QString &AArtist, const QString &ATitle, const QString &AAlbum,
    const QString &AGenre, int ALength, const QString &AYear, const QString &ARemix, const QString &ASubtitle,
    const QString &APlaylistName, const QString &AInternalPlaylistName, int ABitrate, const QString &AComment,
    const QString &ATrack, int ARating)
{
    return guarded([&] {
        return m_service->AddItemToInternalPlaylist(
            AFilename, AArtist, ATitle, AAlbum, AGenre, ALength, AYear, ARemix, ASubtitle, APlaylistName,
            AInternalPlaylistName, ABitrate, AComment, ATrack, ARating);
    });
}
int TOrsenPlayerAdaptor::AddPlaylist(const QString &AName, const QString &AInternalName,
                                     const QString &AComment, bool ARemovable, const QString &APicture)
{
    return guarded(
        [&] { return m_service->AddPlaylist(AName, AInternalName, AComment, ARemovable, APicture); });
}
QString TOrsenPlayerAdaptor::PlaylistName(int AIndex)
{
    return guarded([&] { return m_service->PlaylistName(AIndex); });
}
void TOrsenPlayerAdaptor::Next()
{
    guarded([&] { m_service->Next(); });
}
void TOrsenPlayerAdaptor::Previous()
{
    guarded([&] { m_service->Previous(); });
}
void TOrsenPlayerAdaptor::SetCurrentEntryAndPlay(const QString &AID)
{
    guarded([&] { m_service->SetCurrentEntryAndPlay(AID); });
}
void TOrsenPlayerAdaptor::SetActivePlaylist(const QString &APlaylistName, const QString &AInternalName)
{
    guarded([&] { m_service->SetActivePlaylist(APlaylistName, AInternalName); });
}
void TOrsenPlayerAdaptor::UnregisterClient(int AClientID)
{
    guarded([&] { m_service->UnregisterClient(AClientID); });
}
// Not the same order as AddItemToInternalPlaylist: the playlist comes first here, no playlist
// names stand before the bitrate, and two flags close the list.
void TOrsenPlayerAdaptor::AddItemToPlaylist(const QString &APlaylist, const QString &AFilename,
                                            const QString &AArtist, const QString &ATitle,
                                            const QString &AAlbum, const QString &AGenre, int ALength,
                                            const QString &AYear, const QString &ARemix,
                                            const QString &ASubtitle, int ABitrate, const QString &AComment,
                                            const QString &ATrack, int ARating, bool AExistCheck,
                                            bool AHasSubtracks)
{
    guarded([&] {
        m_service->AddItemToPlaylist(APlaylist, AFilename, AArtist, ATitle, AAlbum, AGenre, ALength, AYear,
                                     ARemix, ASubtitle, ABitrate, AComment, ATrack, ARating, AExistCheck,
                                     AHasSubtracks);
    });
}
void TOrsenPlayerAdaptor::PlayLastEntryInInternalList(const QString &AName)
{
    guarded([&] { m_service->PlayLastEntryInInternalList(AName); });
}
void TOrsenPlayerAdaptor::ReInitActivePlaylist()
{
    guarded([&] { m_service->ReInitActivePlaylist(); });
}
// The items travel as one string, whose layout is set by the service and passed on untouched.
QString TOrsenPlayerAdaptor::GetNextItems()
{
    return guarded([&] { return m_service->GetNextItems(); });
}
QString TOrsenPlayerAdaptor::GetPreviousItems()
{
    return guarded([&] { return m_service->GetPreviousItems(); });
}
// Qt sends the non-const reference parameters back as further results after the return value, so
// the reply holds file name, artist, title, length, rating and track, in that order.
QString TOrsenPlayerAdaptor::GetItemInfo(const QString &AGUID, QString &AArtist, QString &ATitle,
                                         int &ALength, int &ARating, QString &ATrack)
{
    return guarded([&] {
        // The whole record is fetched before any output is set. If the service throws, the outputs
        // keep the values they came in with.
        const IOrsenPlayerService::ItemInfo info = m_service->GetItemInfo(AGUID);
        AArtist = info.artist;
        ATitle = info.title;
        ALength = info.length;
        ARating = info.rating;
        ATrack = info.track;
        return info.fileName;
    });
}
// Unsigned on the bus as well; a client that reads the reply as a signed number meets a different
// type.
uint TOrsenPlayerAdaptor::GetTimeAsCardinal()
{
    return guarded([&] { return m_service->GetTimeAsCardinal(); });
}
void TOrsenPlayerAdaptor::SkipBackWards()
{
    guarded([&] { m_service->SkipBackWards(); });
}
void TOrsenPlayerAdaptor::SkipForwards()
{
    guarded([&] { m_service->SkipForwards(); });
}
void TOrsenPlayerAdaptor::PlayItemByID(const QString &AID)
{
    guarded([&] { m_service->PlayItemByID(AID); });
}
QString TOrsenPlayerAdaptor::GetPlayerMode()
{
    return guarded([&] { return m_service->GetPlayerMode(); });
}
void TOrsenPlayerAdaptor::RefreshSelectedPlaylist()
{
    guarded([&] { m_service->RefreshSelectedPlaylist(); });
}
void TOrsenPlayerAdaptor::EnqueueToActivePlaylist(const QString &AFilename)
{
    guarded([&] { m_service->EnqueueToActivePlaylist(AFilename); });
}
void TOrsenPlayerAdaptor::AddFileToPlaylist(const QString &APlaylist, const QString &AFilename)
{
    guarded([&] { m_service->AddFileToPlaylist(APlaylist, AFilename); });
}
QString TOrsenPlayerAdaptor::ActivePlaylistName()
{
    return guarded([&] { return m_service->ActivePlaylistName(); });
}
// The state is passed through as a plain number. A failure also yields 0 here, so callers on the
// bus must look for the error reply before they read the value.
int TOrsenPlayerAdaptor::GetPlaylistLockState(const QString &APlaylistName)
{
    return guarded([&] { return m_service->GetPlaylistLockState(APlaylistName); });
}
void TOrsenPlayerAdaptor::StopAndStore()
{
    guarded([&] { m_service->StopAndStore(); });
}
void TOrsenPlayerAdaptor::ResumeStopped()
{
    guarded([&] { m_service->ResumeStopped(); });
}
void TOrsenPlayerAdaptor::JumpToPosition(int APosition)
{
    guarded([&] { m_service->JumpToPosition(APosition); });
}

// ---- IOrsenPlayer2

int TOrsenPlayer2Adaptor::GetPlaylistIndex(const QString &AName)
{
    // The second interface works on the same service object as the first, so both see the same
    // playlists and a change made through one shows in the other.
    return guarded([&] { return m_service->GetPlaylistIndex(AName); });
}
// An index stands where AddItemToPlaylist has a name, and the two flags at its end are absent
// here. The other fields keep the same order.
void TOrsenPlayer2Adaptor::AddToPlaylistByIndex(int AIndex, const QString &AFilename, const QString &AArtist,
                                                const QString &ATitle, const QString &AAlbum,
                                                const QString &AGenre, int ALength, const QString &AYear,
                                                const QString &ARemix, const QString &ASubtitle, int ABitrate,
                                                const QString &AComment, const QString &ATrack, int ARating)
{
    guarded([&] {
        m_service->AddToPlaylistByIndex(AIndex, AFilename, AArtist, ATitle, AAlbum, AGenre, ALength, AYear,
                                        ARemix, ASubtitle, ABitrate, AComment, ATrack, ARating);
    });
}
QString TOrsenPlayer2Adaptor::SelectedPlaylistName()
{
    return guarded([&] { return m_service->SelectedPlaylistName(); });
}
// Passed on as it arrives, like EnableUpdates. Nothing here counts or pairs the two, so what
// repeated calls mean is decided by the service.
void TOrsenPlayer2Adaptor::DisableUpdates()
{
    guarded([&] { m_service->DisableUpdates(); });
}
void TOrsenPlayer2Adaptor::EnableUpdates()
{
    guarded([&] { m_service->EnableUpdates(); });
}
void TOrsenPlayer2Adaptor::AddFileToPlaylistByIndex(int AIndex, const QString &AFile)
{
    guarded([&] { m_service->AddFileToPlaylistByIndex(AIndex, AFile); });
}
QString TOrsenPlayer2Adaptor::GetUniquePlaylistName(const QString &AName)
{
    return guarded([&] { return m_service->GetUniquePlaylistName(AName); });
}
int TOrsenPlayer2Adaptor::GetNumberOfEntries(int APLIndex)
{
    return guarded([&] { return m_service->GetNumberOfEntries(APLIndex); });
}
// Twelve outputs follow the two indexes, and the file name is the return value, which comes first
// in the reply. The order of the parameters, not that of the assignments below, fixes the order on
// the bus.
QString TOrsenPlayer2Adaptor::GetEntry(int APLIndex, int AIndex, QString &AArtist, QString &ATitle,
                                       QString &AAlbum, QString &AGenre, QString &ARemix, QString &ASubtitle,
                                       QString &AComment, int &ARating, QString &AYear, int &ALength,
                                       int &ABitrate, QString &ATrack)
{
    return guarded([&] {
        // One call fetches the complete entry, so all the fields belong to the same moment and
        // none is set when the service throws.
        const IOrsenPlayerService::Entry e = m_service->GetEntry(APLIndex, AIndex);
        AArtist = e.artist;
        ATitle = e.title;
        AAlbum = e.album;
        AGenre = e.genre;
        ARemix = e.remix;
        ASubtitle = e.subtitle;
        AComment = e.comment;
        ARating = e.rating;
        AYear = e.year;
        ALength = e.length;
        ABitrate = e.bitrate;
        ATrack = e.track;
        return e.fileName;
    });
}
void TOrsenPlayer2Adaptor::SetActivePlaylistByNameEx(const QString &APlaylistName,
                                                     const QString &AInternalName, const QString &APicture)
{
    guarded([&] { m_service->SetActivePlaylistByNameEx(APlaylistName, AInternalName, APicture); });
}
void TOrsenPlayer2Adaptor::PlayPlaylist(const QString &AName)
{
    guarded([&] { m_service->PlayPlaylist(AName); });
}
int TOrsenPlayer2Adaptor::GetPlaylistLockStateByIndex(int AIndex)
{
    return guarded([&] { return m_service->GetPlaylistLockStateByIndex(AIndex); });
}

// ---- IOrsenPlayer3

void TOrsenPlayer3Adaptor::GotoSongPosition(int APosition)
{
    guarded([&] { m_service->GotoSongPosition(APosition); });
}
void TOrsenPlayer3Adaptor::UnregisterClientByName(const QString &AClientName)
{
    guarded([&] { m_service->UnregisterClientByName(AClientName); });
}
void TOrsenPlayer3Adaptor::ShowOrsenWindow()
{
    guarded([&] { m_service->ShowOrsenWindow(); });
}
QString TOrsenPlayer3Adaptor::GetTimeForPosition(int APosition)
{
    return guarded([&] { return m_service->GetTimeForPosition(APosition); });
}
void TOrsenPlayer3Adaptor::SetClientUpdates(bool AValue)
{
    guarded([&] { m_service->SetClientUpdates(AValue); });
}
// The client is identified by the sender of the message and not by an argument. Unlike
// RegisterClient, this accepts an empty name, which is what a direct call within the process
// gives.
void TOrsenPlayer3Adaptor::SetClientBusy(bool ABusy)
{
    guarded([&] { m_service->SetClientBusy(callerService(), ABusy); });
}
// Old name first, new name second; both are strings, so a swapped pair would compile.
void TOrsenPlayer3Adaptor::FollowRenamedFile(const QString &AOldFilename, const QString &ANewFilename)
{
    guarded([&] { m_service->FollowRenamedFile(AOldFilename, ANewFilename); });
}

TOrsenPlayerHost::TOrsenPlayerHost(IOrsenPlayerService *service, QObject *parent) : QObject(parent)
{
    // The bus finds slot argument types by name: a type never registered in this
    // process would leave RegisterClient off the exported interface.
    qRegisterMetaType<QDBusObjectPath>();
    // The pointers need not be kept, since each adaptor is a child of the host and is deleted with
    // it. All three exist before exportOn() can be called, so the exported object offers the full
    // set of interfaces.
    new TOrsenPlayerAdaptor(this, service);
    new TOrsenPlayer2Adaptor(this, service);
    new TOrsenPlayer3Adaptor(this, service);
}

// Only the adaptors' members become visible, not the host's own. False means that the path could
// not be registered, for instance because another object already holds it. No service name is
// requested here.
bool TOrsenPlayerHost::exportOn(QDBusConnection connection)
{
    return connection.registerObject(QString::fromLatin1(OrsenBus::kPlayerPath), this,
                                     QDBusConnection::ExportAdaptors);
}

namespace OrsenBus {

// One-way notice to a client. True means that the message was queued for sending, not that the
// client received or understood it; an error on the client's side is not reported back. The caller
// therefore never waits for a slow client.
bool NotifyClient(const QDBusConnection &connection, const QString &clientService, const QString &clientPath,
                  const QString &member, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(clientService, clientPath,
                                                       QString::fromLatin1(kClientInterface), member);
    // The type held in each QVariant sets the type on the bus: an int goes out as a signed number
    // and does not match a client method that expects an unsigned one.
    call.setArguments(arguments);
    // A client that left must not be started again by the bus.
    call.setAutoStartService(false);
    // send() marks a method call as wanting no reply.
    return connection.send(call);
}

} // namespace OrsenBus
