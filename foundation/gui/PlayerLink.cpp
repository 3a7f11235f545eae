/*
 * Keeps one player on the session bus registered with this program, passes calls to it and turns
 * its callbacks into broadcast events. A timer retries Connect, which finds the owner of the
 * player's bus name, registers the exported client object and stores that owner as the held
 * player; a watcher on the name notices when it leaves. Calls go through PlayerCall and
 * CheckReply, and a reply that shows the player gone drops it before the exception is thrown.
 * Signals, broadcasts and the nested loop in Pause can run foreign code that deletes the link,
 * hence the QPointer checks after them. Once closed, a link does not connect again.
 */
#include "PlayerLink.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/RegZelvar.h"

#include "platform/KeyStore.h"
#include "platform/LoggerUnit.h"
#include "platform/dbus/OrsenBusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <atomic>
#include <cerrno>

#include <signal.h>

namespace {

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// The first link in the process gets /Zelvar2/OrsenClient1, the next one /Zelvar2/OrsenClient2.
// Distinct paths let several links export their objects on the same connection.
QString nextClientPath()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("/Zelvar2/OrsenClient%1").arg(++counter);
}

// A slow answer (NoReply) is not a departure: dropping the player then would
// register this client a second time once the timer reconnects.
bool meansPlayerGone(const QDBusError::ErrorType type)
{
    // ServiceUnknown is the answer when the called name has no owner; Disconnected means the bus
    // connection itself is down.
    return type == QDBusError::ServiceUnknown || type == QDBusError::Disconnected;
}

} // namespace

// ---------------------------------------------------------------- TOrsenClientObject

TOrsenClientObject::TOrsenClientObject(TPlayerLink *link) : QObject(nullptr), m_link(link) {}

// message() holds a caller only while a bus call is being delivered, so calledFromDBus has to be
// tested first. After release the link is null and the callback is ignored.
bool TOrsenClientObject::fromPlayer() const
{
    return m_link && calledFromDBus() && m_link->IsFromPlayer(message().service());
}

// Runs a callback against the link, or silently ignores it when it does not come from the held
// name's owner. The depth counts callbacks in progress, also nested ones, and tells release that
// this object is still on the stack.
template <typename F> void TOrsenClientObject::dispatch(F &&handler)
{
    if (!fromPlayer())
        return;
    ++m_depth;
    handler(m_link);
    // The handler may have destroyed the link, but this object still exists here because release
    // only schedules its deletion while the depth is above zero.
    --m_depth;
}

void TOrsenClientObject::release()
{
    // Cleared first, so a callback that still arrives before a deferred deletion finds no link.
    m_link = nullptr;
    // A listener may drop the link from inside a callback; the bus still holds
    // this object until that call returns.
    if (m_depth > 0)
        deleteLater();
    else
        delete this;
}

QString TOrsenClientObject::Name() const
{
    return latin(TPlayerLink::kClientName);
}

// Does not ask who is calling, unlike the notifications; without a link the answer is false.
bool TOrsenClientObject::IsBusy() const
{
    return m_link && m_link->IsBusy();
}

void TOrsenClientObject::SetIsBusy(bool value)
{
    dispatch([&](TPlayerLink *link) { link->SetBusy(value); });
}

void TOrsenClientObject::OnTimerNotification(const QString &AElapsedTime, const QString &ATotalTime,
                                             const QString &ARemainingTime)
{
    dispatch([&](TPlayerLink *link) { link->OnTimerNotification(AElapsedTime, ATotalTime, ARemainingTime); });
}

QString TOrsenClientObject::GetNextFilename()
{
    return QString();
}

int TOrsenClientObject::GetNextTime()
{
    return 0;
}

void TOrsenClientObject::OnPlaylistRebuildNotification()
{
    dispatch([&](TPlayerLink *link) { link->OnPlaylistRebuildNotification(); });
}

void TOrsenClientObject::OnCloseNotification()
{
    dispatch([&](TPlayerLink *link) { link->OnCloseNotification(); });
}

void TOrsenClientObject::OnUpdateGUINotification() {}

void TOrsenClientObject::OnNewTrack() {}

void TOrsenClientObject::OnSetPosition(int APosition, int AMax)
{
    dispatch([&](TPlayerLink *link) { link->OnSetPosition(APosition, AMax); });
}

void TOrsenClientObject::OnBeginClose()
{
    dispatch([&](TPlayerLink *link) { link->OnBeginClose(); });
}

void TOrsenClientObject::OnStopTrack(const QString &AElapsedTime, const QString &ATotalTime,
                                     const QString &ARemainingTime)
{
    dispatch([&](TPlayerLink *link) { link->OnStopTrack(AElapsedTime, ATotalTime, ARemainingTime); });
}

// ---------------------------------------------------------------- TPlayerLink

TPlayerLink::TPlayerLink(TRegZelvar *settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_serviceName(OrsenBus::serviceName()),
      m_clientPath(nextClientPath()), m_client(new TOrsenClientObject(this)), m_watcher(nullptr),
      m_player(std::make_unique<TOrsenPlayer3Proxy>(*this))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is exported and the watcher stays null. The timer below still
    // runs, and Connect returns false at each attempt.
    if (bus.isConnected()) {
        if (!bus.registerObject(m_clientPath, m_client,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
            Log(QStringLiteral("Player link: could not export the client object"), LogLevel::Error);
        // Owner changes of the well-known name cover a player that appears, leaves or is replaced
        // by another process.
        m_watcher =
            new QDBusServiceWatcher(m_serviceName, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TPlayerLink::OnOwnerChanged);
    }
    // The constructor does not connect: the first automatic attempt comes one interval later. The
    // watcher only records a new owner, so it is this timer that picks up a player started
    // afterwards.
    m_timer.setInterval(kReconnectInterval);
    connect(&m_timer, &QTimer::timeout, this, &TPlayerLink::TryConnect);
    m_timer.start();
}

// Tells the player nothing; Finalize is the one that unregisters. After Finalize the Close here
// returns at once.
TPlayerLink::~TPlayerLink()
{
    Close();
    // The client object has no QObject parent, so it is freed here, or later if one of its
    // callbacks is still running.
    m_client->release();
}

// The bus stamps a message with the sender's unique name, for example ":1.42", and m_nameOwner
// holds such a name too, not the well-known one. The test for an empty sender matters because
// m_nameOwner is empty while nobody owns the name.
bool TPlayerLink::IsFromPlayer(const QString &sender) const
{
    return !m_closed && !sender.isEmpty() && sender == m_nameOwner;
}

// If ":1.42" is held and the name becomes free or passes to ":1.57", the names differ and the
// player counts as gone. A late report of the owner that Connect has just registered with matches
// and changes nothing.
void TPlayerLink::OnOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    m_nameOwner = newOwner;
    if (m_closed)
        return;
    // A player that left the bus (or was replaced) has closed, whether its close
    // notification came or not; it is never called again.
    if (IsConnected() && m_playerService != newOwner) {
        Log(QStringLiteral("Player link: the player left the bus"), LogLevel::Info);
        PlayerGone();
    } else if (newOwner.isEmpty()) {
        // No player is held and the name is free, so a close that was under way has finished.
        m_playerClosing = false;
    }
}

// Forgets the player before it signals, so listeners already find the link disconnected. The
// signal comes last because a listener may delete the link, and it is sent only if a player was
// held, which makes repeated calls quiet.
void TPlayerLink::DropPlayer()
{
    const bool was = IsConnected();
    m_playerService.clear();
    m_clientId = -1;
    m_stoppedByLink = false;
    if (was)
        emit ConnectionChanged(false);
}

void TPlayerLink::PlayerGone()
{
    m_playerClosing = false;
    // Has to be read before DropPlayer, which clears it. A departure seen both by a failed call
    // and by the watcher is thus broadcast only once from here.
    const bool was = IsConnected();
    const QPointer<TPlayerLink> alive(this);
    DropPlayer();
    if (was && alive)
        EventManager().Broadcast(ZvEvent::PlayerClosed);
}

// Waits without blocking the program: timers, bus messages and other events are still handled,
// only user input is held back. Anything may therefore have changed on return, including the
// link's own existence, so callers test for that before they touch a member. Pausing the music is
// PlayerPause.
void TPlayerLink::Pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Blocks without running an event loop, for at most m_callTimeout, so no callback is handled
// during the wait. Throws when no player is held or when the reply is an error.
QDBusMessage TPlayerLink::Call(const char *interface, const QString &member, const QVariantList &arguments)
{
    if (!IsConnected())
        throw EPlayerLinkError(QStringLiteral("No player"));
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(PlayerCall(interface, member, arguments), QDBus::Block, m_callTimeout);
    CheckReply(reply);
    return reply;
}

QList<QDBusMessage> TPlayerLink::CallAll(const char *interface, const QString &member,
                                         const QList<QVariantList> &arguments)
{
    if (!IsConnected())
        throw EPlayerLinkError(QStringLiteral("No player"));
    QList<QDBusPendingCall> pending;
    pending.reserve(arguments.size());
    // Every call is sent before the first wait, so the timeouts run side by side and do not add
    // up.
    for (const QVariantList &values : arguments)
        pending << QDBusConnection::sessionBus().asyncCall(PlayerCall(interface, member, values), m_callTimeout);
    QList<QDBusMessage> replies;
    replies.reserve(pending.size());
    for (QDBusPendingCall &call : pending) {
        call.waitForFinished();
        replies << call.reply();
    }
    // Checked only once all calls have finished, so none is still open when the first error is
    // thrown. The calls after the failed one have been sent all the same.
    for (const QDBusMessage &reply : replies)
        CheckReply(reply);
    return replies;
}

QDBusMessage TPlayerLink::PlayerCall(const char *interface, const QString &member,
                                     const QVariantList &arguments) const
{
    // Addressed to the unique name of the process that took the registration. A successor under
    // the same well-known name does not know this client and must not get its calls.
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_playerService, latin(OrsenBus::kPlayerPath), latin(interface), member);
    call.setArguments(arguments);
    // A call is meant for the running player and must not make the bus launch one.
    call.setAutoStartService(false);
    return call;
}

// A timeout or an error raised by the player itself is thrown but keeps the player; only the two
// errors that mean it has left drop it first.
void TPlayerLink::CheckReply(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return;
    const QDBusError error(reply);
    if (meansPlayerGone(error.type())) {
        Log(QStringLiteral("Player link: the player is gone (%1)").arg(error.message()), LogLevel::Info);
        PlayerGone();
    }
    // PlayerGone may have led a listener to delete the link, so from here on only the local error
    // is used. The error's name stands in when it has no message.
    throw EPlayerLinkError(error.message().isEmpty() ? error.name() : error.message());
}

// Expects no answer: nothing is waited for and no failure is reported. For moments when the player
// may no longer reply.
void TPlayerLink::Send(const char *interface, const QString &member, const QVariantList &arguments)
{
    if (!IsConnected())
        return;
    QDBusConnection::sessionBus().send(PlayerCall(interface, member, arguments));
}

QVariant TPlayerLink::Property(const QString &name)
{
    const QDBusMessage reply = Call("org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                                    {latin(OrsenBus::kPlayerInterface), name});
    // constFirst needs a non-empty list.
    if (reply.arguments().isEmpty())
        throw EPlayerLinkError(QStringLiteral("Empty answer for %1").arg(name));
    // The standard Get method wraps its result in a bus variant, which has to be opened before the
    // caller can convert the value.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// Set expects a variant as its third argument. A bare int would change the call's signature and it
// would not match.
void TPlayerLink::SetProperty(const QString &name, const QVariant &value)
{
    Call("org.freedesktop.DBus.Properties", QStringLiteral("Set"),
         {latin(OrsenBus::kPlayerInterface), name, QVariant::fromValue(QDBusVariant(value))});
}

// Returns true only while a player is held. Failures give false and are not thrown, so the timer
// can call it as it is.
bool TPlayerLink::Connect()
{
    if (m_closed)
        return false;
    if (IsConnected())
        return true;
    // A listener called further down may come back here; a second registration must not start
    // inside the first.
    if (m_inConnect)
        return false;
    m_inConnect = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_inConnect};

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The watcher reports changes only, so the owner is asked for directly; a player that was
    // running before this link is found this way.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(m_serviceName);
    if (!owner.isValid() || owner.value().isEmpty())
        return false;
    m_nameOwner = owner.value();

    QDBusMessage call =
        QDBusMessage::createMethodCall(m_nameOwner, latin(OrsenBus::kPlayerPath),
                                       latin(OrsenBus::kPlayerInterface), QStringLiteral("RegisterClient"));
    // The path is sent as an object path, which on the bus is another type than a string.
    call.setArguments({QVariant::fromValue(QDBusObjectPath(m_clientPath)), latin(kClientName), true});
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_callTimeout);
    // A failed registration leaves no player held, and the next timer tick tries again.
    if (reply.type() != QDBusMessage::MessageType::ReplyMessage || reply.arguments().isEmpty()) {
        Log(QStringLiteral("Player link: registration failed: %1").arg(reply.errorMessage()),
            LogLevel::Error);
        return false;
    }
    m_clientId = reply.arguments().constFirst().toInt();
    // From here on PlayerCall has its destination. This must come before the signal and TellBusy,
    // as both may lead to calls.
    m_playerService = m_nameOwner;
    m_stoppedByLink = false;
    LogFmt(QStringLiteral("Player link: registered as client %d"), {m_clientId}, LogLevel::Info);
    const QPointer<TPlayerLink> alive(this);
    emit ConnectionChanged(true);
    if (!alive)
        return false;
    // The state may have changed while no player was there; a new player knows nothing of it.
    TellBusy();
    // Asked afresh because a listener, or a failed busy call, may have dropped the player again.
    return IsConnected();
}

void TPlayerLink::TryConnect()
{
    if (!IsConnected())
        Connect();
}

// Returns an empty string when no program is registered or the registry cannot be read. If the
// first value is empty, the program path is put together from the key's Path folder.
QString TPlayerLink::PlayerProgram()
{
    try {
        RegistryKey key(RegistryHive::LocalMachine, true);
        if (!key.openKeyReadOnly(
                QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orsen.exe")))
            return QString();
        QString program = key.readString(QString());
        if (program.isEmpty()) {
            const QString folder = key.readString(QStringLiteral("Path"));
            if (!folder.isEmpty())
                program = TRegZelvar::AddTrailingBackslash(folder) + QStringLiteral("orsen");
        }
        return program;
    } catch (const ERegistryException &e) {
        Log(QStringLiteral("Player link: ") + e.message(), LogLevel::Error);
        return QString();
    }
}

// Starts the player and polls until it is registered or the deadline passes. The deadline is a
// point in time and not a duration, so GetPlayer can go on waiting with the same one.
bool TPlayerLink::StartPlayerUntil(qint64 deadline)
{
    // A player that is already running is used and not started a second time.
    if (Connect())
        return true;
    if (m_closed)
        return false;
    const QString program = PlayerProgram();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        Log(QStringLiteral("Player link: no player program (%1)").arg(program), LogLevel::Error);
        return false;
    }
    // An argument list, never a command line: the path may hold anything.
    auto start = [&] {
        // Reset first, so that after a failed start StartedProgramEnded does not look at the
        // previous process.
        m_startedPid = 0;
        if (QProcess::startDetached(program, QStringList(), QString(), &m_startedPid))
            return true;
        Log(QStringLiteral("Player link: could not start ") + program, LogLevel::Error);
        return false;
    };
    if (!start())
        return false;
    QDeadlineTimer restartSpacing(kRestartSpacing);
    // Counts the first launch too, so kMostStarts limits launches, not repeats.
    int starts = 1;
    const QPointer<TPlayerLink> alive(this);
    while (QDeadlineTimer::current().deadline() < deadline) {
        if (Connect())
            return true;
        // A player closed a moment ago may still hold its single-instance lock: the
        // new start then hands over to it and ends. The program is started again,
        // a few times and not in a hurry, so that one of them comes after it.
        if (starts < kMostStarts && restartSpacing.hasExpired() && StartedProgramEnded()) {
            Log(QStringLiteral("Player link: the started player ended at once; starting it again"),
                LogLevel::Info);
            if (!start())
                return false;
            ++starts;
            restartSpacing.setRemainingTime(kRestartSpacing);
        }
        Pause(kStartPollInterval);
        // The order matters: m_closed may be read only if the link still exists.
        if (!alive || m_closed)
            return false;
    }
    // One last attempt, as the player may have come up during the final pause.
    return Connect();
}

bool TPlayerLink::StartedProgramEnded() const
{
    if (m_startedPid <= 0)
        return false;
    // Signal 0 is not delivered, it only tests whether the process exists. ESRCH means there is
    // none; another error, such as missing permission, means it is there.
    if (::kill(pid_t(m_startedPid), 0) != 0)
        return errno == ESRCH;
    // A process nobody has reaped yet has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_startedPid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The line reads like "1234 (orsen) Z 1 ...", with the state after the name in brackets. The
    // name may itself contain spaces and brackets, so the last closing one is searched for; Z
    // marks a process that has ended but is not reaped.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 1).trimmed().startsWith('Z');
}

// The result is dropped, so callers check IsConnected afterwards.
void TPlayerLink::StartPlayer()
{
    StartPlayerUntil(QDeadlineTimer(m_startupBound).deadline());
}

bool TPlayerLink::GetPlayer()
{
    if (IsConnected())
        return true;
    // One deadline covers both phases, so the whole wait stays near one startup bound and not two.
    const qint64 deadline = QDeadlineTimer(m_startupBound).deadline();
    if (StartPlayerUntil(deadline))
        return true;
    const QPointer<TPlayerLink> alive(this);
    // StartPlayerUntil can fail early, for instance when no program is found. Polling still goes
    // on to the deadline, because a player started by other means may yet appear.
    while (!Connect()) {
        if (m_closed || QDeadlineTimer::current().deadline() >= deadline)
            return false;
        Pause(kGetPollInterval);
        if (!alive)
            return false;
    }
    return true;
}

bool TPlayerLink::WaitForPlayer()
{
    return GetPlayer();
}

void TPlayerLink::EnsurePlayer()
{
    if (!IsConnected())
        StartPlayer();
}

// A player that had to be started is not asked to show its window as well.
void TPlayerLink::ShowPlayer()
{
    if (IsConnected())
        Call(OrsenBus::kPlayer3Interface, QStringLiteral("ShowOrsenWindow"));
    else
        StartPlayer();
}

void TPlayerLink::StopIfPlaying()
{
    if (!IsConnected())
        return;
    // Set again only after StopAndStore has succeeded, so an exception leaves no claim that there
    // is something to resume.
    m_stoppedByLink = false;
    const QDBusMessage mode = Call(OrsenBus::kPlayerInterface, QStringLiteral("GetPlayerMode"));
    if (mode.arguments().value(0).toString() == latin(kPlayingMode)) {
        Call(OrsenBus::kPlayerInterface, QStringLiteral("StopAndStore"));
        m_stoppedByLink = true;
    }
}

void TPlayerLink::ResumeIfStopped()
{
    if (!IsConnected() || !m_stoppedByLink)
        return;
    Call(OrsenBus::kPlayerInterface, QStringLiteral("ResumeStopped"));
    // Cleared after the call: if it fails while the player stays, a later attempt can still
    // resume.
    m_stoppedByLink = false;
}

void TPlayerLink::Disconnect()
{
    // Tells Finalize that unregistering has been dealt with here. The player stays held until
    // Close or until it leaves the bus.
    m_leaving = true;
    SetBusy(true);
    if (!IsConnected())
        return;
    try {
        Call(OrsenBus::kPlayer3Interface, QStringLiteral("UnregisterClientByName"), {latin(kClientName)});
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: unregister: ") + e.message(), LogLevel::Info);
    }
}

void TPlayerLink::Close()
{
    if (m_closed)
        return;
    // Stopped first so that no tick reconnects during the close.
    m_timer.stop();
    DropPlayer();
    // Final: Connect refuses from now on, and a further Close does nothing.
    m_closed = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.unregisterObject(m_clientPath);
}

void TPlayerLink::Finalize()
{
    if (IsConnected() && !m_leaving) {
        try {
            Call(OrsenBus::kPlayer3Interface, QStringLiteral("UnregisterClientByName"), {latin(kClientName)});
        } catch (const EPlayerLinkError &e) {
            Log(QStringLiteral("Player link: unregister: ") + e.message(), LogLevel::Info);
        }
    }
    // Reached also when unregistering failed, which is only logged.
    Close();
}

void TPlayerLink::UnregisterFromPlayer()
{
    if (!IsConnected())
        return;
    Disconnect();
}

void TPlayerLink::SetBusy(bool busy)
{
    // Kept even with no player held; Connect passes it on after the next registration.
    m_busy = busy;
    TellBusy();
}

// Only this client is marked: the player's own "notify clients" switch
// (SetClientUpdates) is persisted and player-wide, so a program that ended while
// busy would leave the player silent towards every client, also after a restart.
void TPlayerLink::TellBusy()
{
    if (!IsConnected())
        return;
    try {
        Call(OrsenBus::kPlayer3Interface, QStringLiteral("SetClientBusy"), {m_busy});
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: SetClientBusy: ") + e.message(), LogLevel::Error);
    }
}

void TPlayerLink::PlayFileInAutoPlaylist(const QString &fileName)
{
    // May start the player and wait for it. It can still be missing afterwards, hence the later
    // IsConnected test.
    EnsurePlayer();
    QString picture;
    if (m_settings) {
        try {
            // A fresh GUID gives each call its own picture file. Trouble with the picture is
            // logged and the file is played regardless.
            picture = m_settings->GetPLSPicsPath() +
                      QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + QStringLiteral(".bmp");
            if (m_pictureWriter)
                m_pictureWriter(picture);
        } catch (const std::exception &e) {
            Log(QStringLiteral("Player link: playlist picture: ") + QString::fromLocal8Bit(e.what()),
                LogLevel::Error);
        }
    }
    if (!IsConnected())
        return;
    const QString playlist = latin(kAutoPlaylistName);
    // The last of these calls names no file, it plays the list's last entry, so the file has to be
    // added right before it.
    Call(OrsenBus::kPlayer2Interface, QStringLiteral("SetActivePlaylistByNameEx"),
         {playlist, latin(kAutoPlaylistComment), picture});
    Call(OrsenBus::kPlayerInterface, QStringLiteral("AddFileToPlaylist"), {playlist, fileName});
    Call(OrsenBus::kPlayerInterface, QStringLiteral("PlayLastEntryInInternalList"), {playlist});
}

void TPlayerLink::PlayerPause()
{
    if (IsConnected())
        Call(OrsenBus::kPlayerInterface, QStringLiteral("Pause"));
}

void TPlayerLink::PlayerStop()
{
    if (IsConnected())
        Call(OrsenBus::kPlayerInterface, QStringLiteral("Stop"));
    // Sent without a player as well, but not when the Stop call throws.
    EventManager().Broadcast(ZvEvent::PlayerStopped);
}

QString TPlayerLink::GetPlayingFileName()
{
    if (!IsConnected())
        return QString();
    return Property(QStringLiteral("PlayingFilename")).toString();
}

void TPlayerLink::PlayerVolumeDown()
{
    // Two calls, one to read and one to write: a volume of 50 is set to 46.
    if (IsConnected())
        SetProperty(QStringLiteral("Volume"), Property(QStringLiteral("Volume")).toInt() - 4);
}

void TPlayerLink::PlayerVolumeUp()
{
    if (IsConnected())
        SetProperty(QStringLiteral("Volume"), Property(QStringLiteral("Volume")).toInt() + 4);
}

void TPlayerLink::PlayerSkipBackwards()
{
    if (IsConnected())
        Call(OrsenBus::kPlayerInterface, QStringLiteral("SkipBackWards"));
}

void TPlayerLink::PlayerSkipForwards()
{
    if (IsConnected())
        Call(OrsenBus::kPlayerInterface, QStringLiteral("SkipForwards"));
}

void TPlayerLink::PlayerFileRenamed(const QString &oldName, const QString &newName)
{
    if (IsConnected())
        Call(OrsenBus::kPlayer3Interface, QStringLiteral("FollowRenamedFile"), {oldName, newName});
}

// Silences the player, waits until it plays the given file, jumps and puts the volume back. If the
// file does not start within the startup bound there is no jump, only the restored volume. The
// waits run the event loop, so the link may be gone after each.
void TPlayerLink::PlayerJumpToPosition(int position, const QString &fileName)
{
    if (!IsConnected())
        return;
    // Must be read before the volume is set to 0, or there would be nothing to restore.
    const int volume = Property(QStringLiteral("Volume")).toInt();
    const QPointer<TPlayerLink> alive(this);
    // The volume comes back on every path, also when the jump fails.
    auto restoreVolume = [&] {
        if (!alive || !IsConnected())
            return;
        try {
            SetProperty(QStringLiteral("Volume"), volume);
        } catch (const EPlayerLinkError &e) {
            Log(QStringLiteral("Player link: restoring the volume: ") + e.message(), LogLevel::Error);
        }
    };
    try {
        SetProperty(QStringLiteral("Volume"), 0);
        Pause(1000);
        if (!alive)
            return;
        const QDeadlineTimer bound(m_startupBound);
        bool playing = false;
        while (IsConnected() && !bound.hasExpired()) {
            if (GetPlayingFileName() == fileName) {
                playing = true;
                break;
            }
            Pause(kStartPollInterval);
            if (!alive)
                return;
        }
        if (playing) {
            try {
                Call(OrsenBus::kPlayerInterface, QStringLiteral("JumpToPosition"), {position});
            } catch (const EPlayerLinkError &) {
                // The first jump failed, so the player is started again if it has gone, and the
                // jump is tried once more. A second failure leaves through the outer handler.
                EnsurePlayer();
                Pause(1000);
                if (!alive)
                    return;
                Call(OrsenBus::kPlayerInterface, QStringLiteral("JumpToPosition"), {position});
            }
        }
    } catch (...) {
        // Logs its own player errors and does not throw them, so the exception passed on is the
        // one from the jump.
        restoreVolume();
        throw;
    }
    restoreVolume();
}

// The form for callers that must not see a player error: it is logged and the name comes back
// empty. The next three methods wrap their counterparts likewise.
QString TPlayerLink::playingFileName()
{
    try {
        return GetPlayingFileName();
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: playing file: ") + e.message(), LogLevel::Error);
        return QString();
    }
}

void TPlayerLink::stop()
{
    try {
        PlayerStop();
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: stop: ") + e.message(), LogLevel::Error);
    }
}

bool TPlayerLink::storeIfPlaying()
{
    // StopIfPlaying would clear the mark of a track already stored. Returning false also tells
    // this caller that the stop was not its own, so only the one that got true has something to
    // resume.
    if (m_stoppedByLink)
        return false;
    try {
        StopIfPlaying();
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: storing the playing track: ") + e.message(), LogLevel::Error);
    }
    return m_stoppedByLink;
}

void TPlayerLink::resumeStored()
{
    try {
        ResumeIfStopped();
    } catch (const EPlayerLinkError &e) {
        Log(QStringLiteral("Player link: resuming the stored track: ") + e.message(), LogLevel::Error);
    }
}

// ---- callbacks

void TPlayerLink::OnTimerNotification(const QString &elapsed, const QString &total, const QString &remaining)
{
    // A query that fails leaves its fields empty; the times still go out.
    auto ask = [this](auto &&query) {
        try {
            query();
        } catch (const EPlayerLinkError &e) {
            Log(QStringLiteral("Player link: status: ") + e.message(), LogLevel::Error);
        }
    };
    // Cleared up front so that a failed query shows as empty and not as the value from the
    // previous tick.
    m_updateItem.PlayerMode.clear();
    m_updateItem.ActivePlaylist.clear();
    m_updateItem.PlayingFile.clear();
    m_updateItem.Artist.clear();
    m_updateItem.Title.clear();
    // Each query is guarded on its own, so one that fails does not keep the others from being
    // asked.
    ask([&] {
        m_updateItem.PlayerMode =
            Call(OrsenBus::kPlayerInterface, QStringLiteral("GetPlayerMode")).arguments().value(0).toString();
    });
    ask([&] {
        m_updateItem.ActivePlaylist = Call(OrsenBus::kPlayerInterface, QStringLiteral("ActivePlaylistName"))
                                          .arguments()
                                          .value(0)
                                          .toString();
    });
    ask([&] { m_updateItem.PlayingFile = GetPlayingFileName(); });
    m_updateItem.ElapsedTime = elapsed;
    m_updateItem.RemainingTime = remaining;
    m_updateItem.TotalTime = total;
    ask([&] {
        const QVariantList out = Call(OrsenBus::kPlayerInterface, QStringLiteral("GetItemInfo"),
                                      {latin(OrsenBus::kCurrentEntryGuid)})
                                     .arguments();
        // Artist and title are the second and third values of the reply; value() yields an empty
        // text if the reply is shorter.
        m_updateItem.Artist = out.value(1).toString();
        m_updateItem.Title = out.value(2).toString();
    });
    // Listeners get a pointer to the member itself, which the next notification overwrites.
    // Position and Length in it come from the last OnSetPosition.
    EventManager().Broadcast(ZvEvent::PlayerStatus, &m_updateItem);
}

void TPlayerLink::OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining)
{
    const QPointer<TPlayerLink> alive(this);
    // A remaining time of "3:20" goes out as "-3:20". The status comes before the stop event, and
    // its listeners may delete the link.
    OnTimerNotification(elapsed, total, QStringLiteral("-") + remaining);
    if (alive)
        EventManager().Broadcast(ZvEvent::PlayerStopped);
}

void TPlayerLink::OnSetPosition(int position, int maximum)
{
    m_updateItem.Position = position;
    m_updateItem.Length = maximum;
    EventManager().Broadcast(ZvEvent::PlayerPosition, &m_updateItem);
}

void TPlayerLink::OnPlaylistRebuildNotification()
{
    // Connecting first decides which event goes out: the player's variant if one is held now, the
    // object variant otherwise.
    if (!IsConnected())
        Connect();
    EventManager().Broadcast(IsConnected() ? ZvEvent::PlaylistsChangedPlayer
                                           : ZvEvent::PlaylistsChangedObject);
}

void TPlayerLink::OnCloseNotification()
{
    // The player is on its way out: nobody waits for its answer.
    Send(OrsenBus::kPlayer3Interface, QStringLiteral("UnregisterClientByName"), {latin(kClientName)});
    m_playerClosing = false;
    const QPointer<TPlayerLink> alive(this);
    // Has to follow the Send, which needs the player's address. The later owner change then finds
    // no player held and does not broadcast the closing again.
    DropPlayer();
    if (alive)
        EventManager().Broadcast(ZvEvent::PlayerClosed);
}
