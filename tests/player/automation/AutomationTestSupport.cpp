/*
 * Runs the player's host program as a child process and speaks to it over D-Bus, while test
 * clients on connections of their own log what the player calls on them. OrsenHost::start must
 * succeed first: it finds the host's unique bus name, to which the control calls then go. Calls to
 * the player pass through playerCall, which blocks for up to ten seconds and hands back errors as
 * messages. Calls from the player come in as slots through the event loop and land in one list of
 * strings, so a test has to let events run before it reads count or lastOf.
 */
#include "AutomationTestSupport.h"

#include "platform/dbus/OrsenBusNames.h"

#include "player/SilentMpeg.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QProcessEnvironment>

namespace automationtest {

QByteArray silentMpeg1Frames(int count)
{
    return silentmpeg::mpeg1Frames(count);
}

QByteArray silentMpeg2Seconds(int seconds)
{
    return silentmpeg::mpeg2Seconds(seconds);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// --- the host --------------------------------------------------------------------

OrsenHost::~OrsenHost()
{
    // quit is tried first so that the host's exit steps run. It also answers false for a host that
    // ended with a nonzero exit code; kill then finds nothing to end.
    if (m_process.state() != QProcess::NotRunning && !quit()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool OrsenHost::start(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(OrsenBus::kServiceNameVariable), m_busName);
    env.insert(QStringLiteral("ZV_ORSEN_HOST_WATCH_PID"),
               QString::number(QCoreApplication::applicationPid()));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(ZV_ORSEN_HOST), arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const bool owned = waitFor(
        [&] {
            // A host that died ends the wait at once, with m_unique still empty; that is why owned
            // alone does not mean success below.
            if (m_process.state() == QProcess::NotRunning)
                return true;
            // While nobody owns the name the reply is an error and its value an empty string, so
            // the wait goes on.
            m_unique = bus->serviceOwner(m_busName).value();
            return !m_unique.isEmpty();
        },
        20000);
    if (!owned || m_unique.isEmpty())
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return owned && !m_unique.isEmpty();
}

bool OrsenHost::quit()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    // The reply to Quit is not looked at: what counts is that the process ends within 20 seconds
    // and with exit code 0.
    control(QStringLiteral("Quit"));
    const bool ended = waitFor([&] { return m_process.state() == QProcess::NotRunning; }, 20000) &&
                       m_process.exitCode() == 0;
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return ended;
}

QDBusMessage OrsenHost::control(const QString &member, const QVariantList &arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_unique, QStringLiteral("/Test"),
                                                       QStringLiteral("com.calverin.OrsenTest"), member);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QStringList OrsenHost::clients() const
{
    return control(QStringLiteral("Clients")).arguments().value(0).toStringList();
}

QDBusMessage playerCall(const QDBusConnection &bus, const QString &service, const char *interface,
                        const QString &member, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(OrsenBus::kPlayerPath),
                                                       QString::fromLatin1(interface), member);
    call.setArguments(arguments);
    return QDBusConnection(bus).call(call, QDBus::Block, 10000);
}

QVariant playerProperty(const QDBusConnection &bus, const QString &service, const QString &name)
{
    const QDBusMessage reply =
        playerCall(bus, service, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                   {QString::fromLatin1(OrsenBus::kPlayerInterface), name});
    // Get wraps the value in a D-Bus variant. A failed call holds none, so the caller gets an
    // invalid QVariant.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QDBusMessage setPlayerProperty(const QDBusConnection &bus, const QString &service, const QString &name,
                               const QVariant &value)
{
    // Set takes its value as a D-Bus variant; without the QDBusVariant wrapper a number would
    // travel as a plain integer and the signature would not match.
    return playerCall(
        bus, service, "org.freedesktop.DBus.Properties", QStringLiteral("Set"),
        {QString::fromLatin1(OrsenBus::kPlayerInterface), name, QVariant::fromValue(QDBusVariant(value))});
}

// --- a client --------------------------------------------------------------------

TestClient::TestClient(QString name, QString playerService)
    : m_name(std::move(name)), m_playerService(std::move(playerService)),
      m_connectionName(QStringLiteral("automation-client-") + uniqueBusName()),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    // Makes the slots callable under the interface name of the class info, at the path
    // registerClient gives the player. It is done before any registration, so the player can call
    // back at once.
    m_bus.registerObject(QStringLiteral("/Client"), this, QDBusConnection::ExportAllSlots);
}

TestClient::~TestClient()
{
    m_bus.unregisterObject(QStringLiteral("/Client"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

int TestClient::registerClient()
{
    const QDBusMessage reply =
        call(OrsenBus::kPlayerInterface, QStringLiteral("RegisterClient"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Client"))), m_name, false});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        lastError = reply.errorMessage();
        return -1;
    }
    return reply.arguments().value(0).toInt();
}

QDBusMessage TestClient::call(const char *interface, const QString &member, const QVariantList &arguments)
{
    // Sent on the client's own connection: members such as SetClientBusy take no id, so the sender
    // is all that tells the player which client is meant.
    return playerCall(m_bus, m_playerService, interface, member, arguments);
}

int TestClient::count(const QString &member) const
{
    int n = 0;
    // The name must fill the entry or be followed by its bracket: OnSetPosition(3|10) counts for
    // OnSetPosition but not for OnSet.
    for (const QString &c : m_calls)
        n += (c == member || c.startsWith(member + QLatin1Char('('))) ? 1 : 0;
    return n;
}

QString TestClient::lastOf(const QString &member) const
{
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
        if (*it == member || it->startsWith(member + QLatin1Char('(')))
            return *it;
    }
    return QString();
}

void TestClient::note(const QString &member, const QStringList &values)
{
    // count, lastOf and the tests rely on this form: three values give
    // OnStopTrack(01:01|01:01|01:01), none gives the bare name.
    m_calls << (values.isEmpty()
                    ? member
                    : member + QLatin1Char('(') + values.join(QLatin1Char('|')) + QLatin1Char(')'));
}

void TestClient::OnTimerNotification(const QString &elapsed, const QString &total, const QString &remaining)
{
    note(QStringLiteral("OnTimerNotification"), {elapsed, total, remaining});
}
void TestClient::OnPlaylistRebuildNotification()
{
    note(QStringLiteral("OnPlaylistRebuildNotification"));
}
void TestClient::OnCloseNotification()
{
    note(QStringLiteral("OnCloseNotification"));
}
void TestClient::OnUpdateGUINotification()
{
    note(QStringLiteral("OnUpdateGUINotification"));
}
void TestClient::OnNewTrack()
{
    note(QStringLiteral("OnNewTrack"));
}
void TestClient::OnSetPosition(int position, int maximum)
{
    note(QStringLiteral("OnSetPosition"), {QString::number(position), QString::number(maximum)});
}
void TestClient::OnBeginClose()
{
    note(QStringLiteral("OnBeginClose"));
}
void TestClient::OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining)
{
    note(QStringLiteral("OnStopTrack"), {elapsed, total, remaining});
}

} // namespace automationtest
