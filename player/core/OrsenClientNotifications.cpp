// The data module's client list and what its clients are told. Each notification
// walks the list as it stood when it began: a client may register, unregister or
// call the player back while it is told.
#include "OrsenDataModule.h"

#include "FMODClass.h"

#include "platform/LoggerUnit.h"

#include <typeinfo>

namespace {

// The bytes of what() carry no encoding of their own; they are read as UTF-8, and malformed
// sequences turn into replacement characters.
QString clientErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// Ids count upwards and are not handed out again after a client leaves, so an id kept in a running
// walk cannot match a later client. Registering the same object twice gives two slots with two
// ids, and it is then told twice.
int TOrsenDataModule::RegisterClient(std::shared_ptr<IOrsenClientCallback> client)
{
    const int id = m_nextClientId++;
    m_clients.push_back({id, std::move(client)});
    return id;
}

// Matches by object address, so a client registered more than once loses all its slots in one
// call.
void TOrsenDataModule::UnregisterClient(const IOrsenClientCallback *client)
{
    std::erase_if(m_clients, [client](const TOrsenClientSlot &slot) { return slot.Client.get() == client; });
}

bool TOrsenDataModule::UnregisterClientID(int id)
{
    return std::erase_if(m_clients, [id](const TOrsenClientSlot &slot) { return slot.Id == id; }) > 0;
}

// Takes out only the first slot with that name, in order of registration; a second client of the
// same name stays. Returns the id removed, or -1 when no name matches.
int TOrsenDataModule::UnregisterClientByName(const QString &name)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->Client->ClientName() == name) {
            // Read before the erase, which destroys the slot and invalidates the iterator.
            const int id = it->Id;
            m_clients.erase(it);
            return id;
        }
    }
    return -1;
}

bool TOrsenDataModule::isRegisteredClient(int id) const
{
    for (const TOrsenClientSlot &slot : m_clients) {
        if (slot.Id == id)
            return true;
    }
    return false;
}

void TOrsenDataModule::SetClientUpdates(bool on)
{
    // Silences the notifications that go through notifyEachClient and the GUI update; the two
    // close notifications do not ask this switch.
    m_clientUpdates = on;
    // The settings keep their own switch, which reads True whatever is put there.
    if (m_settings)
        m_settings->SetNotifyClients(on);
}

void TOrsenDataModule::notifyEachClient(const char *what,
                                        const std::function<void(IOrsenClientCallback &)> &call)
{
    if (!m_clientUpdates || m_clients.empty())
        return;
    // The copied slots share ownership, so a client that unregisters itself inside its callback
    // stays alive until the walk ends.
    const std::vector<TOrsenClientSlot> clients = m_clients;
    for (const TOrsenClientSlot &slot : clients) {
        // Asked anew before each call: if A's callback unregisters B, B is skipped although the
        // copy still holds it. A busy client misses this notification; it is not queued for later.
        if (!isRegisteredClient(slot.Id) || slot.Client->IsBusy())
            continue;
        // One client that cannot be told must not keep the others from hearing it.
        try {
            call(*slot.Client);
        } catch (const std::exception &e) {
            Log(QStringLiteral("A client failed at a %1 notification: %2")
                    .arg(QLatin1String(what), clientErrorText(e)),
                LogLevel::Error);
        }
    }
}

void TOrsenDataModule::NotifyClientsTimer()
{
    // There is no player before the constructor makes it, nor after the destructor has released
    // it.
    if (!m_player)
        return;
    const QString elapsed = m_player->ElapsedTimeText();
    const QString total = m_player->TotalTimeText();
    const QString remaining = m_player->RemainingTimeText();
    notifyEachClient("timer", [&](IOrsenClientCallback &c) { c.OnTimer(elapsed, total, remaining); });
}

void TOrsenDataModule::NotifyClientsStop()
{
    if (!m_player)
        return;
    // The total fills all three arguments, so what a client gets here does not depend on how far
    // the track had played.
    const QString total = m_player->TotalTimeText();
    notifyEachClient("stop", [&](IOrsenClientCallback &c) { c.OnStopTrack(total, total, total); });
}

void TOrsenDataModule::NotifyClientsPosition()
{
    if (!m_player)
        return;
    // Milliseconds whatever scale the window's slider runs in: a client's seek to what it
    // was told lands there.
    const qint64 lengthMs = TrackMilliseconds();
    const qint64 positionMs = MillisecondsAtPosition(m_player->StreamPosition());
    notifyEachClient("position", [&](IOrsenClientCallback &c) { c.OnSetPosition(positionMs, lengthMs); });
}

void TOrsenDataModule::NotifyClientsPlaylistRebuild()
{
    notifyEachClient("playlist rebuild", [](IOrsenClientCallback &c) { c.OnPlaylistRebuild(); });
}

// Walks the list itself instead of using notifyEachClient, because a client that throws here is
// unregistered, not just logged.
void TOrsenDataModule::NotifyClientsUpdateGUI()
{
    // Returning before the Begin entry keeps the log's Begin and End paired.
    if (!m_clientUpdates || m_clients.empty())
        return;
    Log(QStringLiteral("Notify::Update GUI"), LogLevel::Begin);
    const std::vector<TOrsenClientSlot> clients = m_clients;
    for (const TOrsenClientSlot &slot : clients) {
        if (!isRegisteredClient(slot.Id))
            continue;
        Log(QStringLiteral("Update client notification: ") + slot.Client->ClientName(), LogLevel::Info);
        // Tested after the log entry, so a busy client's name is logged although it is not told.
        if (slot.Client->IsBusy())
            continue;
        try {
            slot.Client->OnUpdateGUI();
        } catch (const std::exception &e) {
            // Only this client goes; the server and every other client stay as they are.
            Log(QStringLiteral("Handled exception (notify clients)"), LogLevel::Error);
            LogFmt(QStringLiteral("Msg: %s  Class: %s"),
                   {clientErrorText(e), QString::fromLatin1(typeid(e).name())}, LogLevel::Error);
            // Erases from the live list while the loop runs over the copy: with three clients and
            // the second failing, the third is still told.
            UnregisterClientID(slot.Id);
        }
    }
    Log(QStringLiteral("Notify::Update GUI"), LogLevel::End);
}

// Asks neither the update switch nor IsBusy: the close concerns busy clients and silenced ones
// too.
void TOrsenDataModule::NotifyClientsBeginClose()
{
    const std::vector<TOrsenClientSlot> clients = m_clients;
    for (const TOrsenClientSlot &slot : clients) {
        if (!isRegisteredClient(slot.Id))
            continue;
        try {
            slot.Client->OnBeginClose();
        } catch (const std::exception &e) {
            Log(QStringLiteral("A client failed at the begin of the close: ") + clientErrorText(e),
                LogLevel::Warning);
        }
    }
}

// Runs inside the module's destructor, before the player and the client list are released; the
// playlists are written again afterwards to keep what a client changed here.
void TOrsenDataModule::notifyClientsOfClose()
{
    const std::vector<TOrsenClientSlot> clients = m_clients;
    for (const TOrsenClientSlot &slot : clients) {
        if (!isRegisteredClient(slot.Id))
            continue;
        try {
            slot.Client->OnClose();
        } catch (const std::exception &e) {
            // The catch-all below matters because an exception that escapes a destructor ends the
            // program, and the rest of the exit would not run.
            Log(QStringLiteral("A client failed at close: ") + clientErrorText(e), LogLevel::Warning);
        } catch (...) {
            Log(QStringLiteral("A client failed at close"), LogLevel::Warning);
        }
    }
}
