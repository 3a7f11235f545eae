/*
 * Gives tests a way to wait on asynchronous D-Bus work, to compare introspection data, to record
 * dispatched events and to drive a player in a separate process. Waits go through one polling
 * helper that keeps the calling thread's event loop running, so replies and signals can arrive
 * meanwhile. The process wrapper must be started or attached before its control calls, because
 * attaching stores the unique bus address they are sent to. The recorder registers itself on
 * construction and appends to a list that its query methods read.
 */
#include "PlayerLinkTestSupport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QThread>
#include <QXmlStreamReader>

#include <atomic>

namespace playerlinktest {

// The predicate runs before the deadline is looked at, so it is tested even with a timeout of 0,
// and once more after expiry to catch a change made during the last pass. Events are processed on
// the calling thread, so handlers can run inside this call. Qt treats -1 as a deadline that never
// expires.
bool waitFor(const std::function<bool()> &pred, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void spin(int milliseconds)
{
    // A predicate that never holds makes the wait last the full time while events are still
    // delivered.
    waitFor([] { return false; }, milliseconds);
}

QString uniqueBusName()
{
    // The process id separates parallel test processes and the counter separates calls within one:
    // process 4321 gets p4321_1, then p4321_2. The leading letter matters because an element of a
    // D-Bus name may not begin with a digit.
    static std::atomic<int> counter{0};
    return QStringLiteral("com.calverin.OrsenTest.p%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// Reduces introspection XML to sets of text signatures, so order and formatting do not affect a
// comparison. A method taking s and u and returning b becomes "method Name(s,u)->(b)"; a property
// becomes "property Name:d:read". Parsing stops at the first XML error and returns what was
// gathered until then; empty input yields an empty map.
QMap<QString, QSet<QString>> interfaceMembers(const QString &xml)
{
    QMap<QString, QSet<QString>> result;
    QXmlStreamReader reader(xml);
    QString iface, kind, name, access, type;
    QStringList ins, outs;
    bool noReply = false;
    auto finish = [&] {
        QString text = kind + QLatin1Char(' ') + name;
        if (kind == QLatin1String("property"))
            text += QLatin1Char(':') + type + QLatin1Char(':') + access;
        else
            text += QLatin1Char('(') + ins.join(QLatin1Char(',')) + QStringLiteral(")->(") +
                    outs.join(QLatin1Char(',')) + QLatin1Char(')') +
                    (noReply ? QStringLiteral(" noreply") : QString());
        result[iface].insert(text);
        // A non-empty kind means the reader is inside a member; clearing it keeps later stray arg
        // or annotation elements from being counted.
        kind.clear();
    };
    while (!reader.atEnd()) {
        reader.readNext();
        const auto attrs = reader.attributes();
        if (reader.isStartElement()) {
            const auto el = reader.name();
            if (el == QLatin1String("interface")) {
                iface = attrs.value(QLatin1String("name")).toString();
                // Indexing creates the entry, so an interface without members still appears, with
                // an empty set.
                result[iface];
            } else if (el == QLatin1String("method") || el == QLatin1String("signal") ||
                       el == QLatin1String("property")) {
                kind = el.toString();
                name = attrs.value(QLatin1String("name")).toString();
                type = attrs.value(QLatin1String("type")).toString();
                access = attrs.value(QLatin1String("access")).toString();
                ins.clear();
                outs.clear();
                noReply = false;
            } else if (el == QLatin1String("arg") && !kind.isEmpty()) {
                const QString dir = attrs.value(QLatin1String("direction")).toString();
                const QString argType = attrs.value(QLatin1String("type")).toString();
                // Signal arguments usually carry no direction, so they land among the inputs:
                // "signal Name(s)->()".
                if (dir == QLatin1String("out"))
                    outs << argType;
                else
                    ins << argType;
            } else if (el == QLatin1String("annotation") && !kind.isEmpty() &&
                       attrs.value(QLatin1String("name")) ==
                           QLatin1String("org.freedesktop.DBus.Method.NoReply")) {
                noReply = attrs.value(QLatin1String("value")) == QLatin1String("true");
            }
        } else if (reader.isEndElement()) {
            const auto el = reader.name();
            if ((el == QLatin1String("method") || el == QLatin1String("signal") ||
                 el == QLatin1String("property")) &&
                !kind.isEmpty())
                finish();
        }
    }
    return result;
}

QString introspect(const QString &service, const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    QDBusPendingReply<QString> reply = QDBusConnection::sessionBus().asyncCall(call, 10000);
    // Waits longer than the call's own 10 s timeout, so an unanswered call finishes with an error
    // before the wait gives up. Processing events here also lets an object served by this same
    // thread answer.
    waitFor([&] { return reply.isFinished(); }, 12000);
    return reply.isValid() ? reply.value() : QString();
}

// ---------------------------------------------------------------- Recorder

Recorder::Recorder() : m_name(uniqueBusName())
{
    EventManager().AddListener(this);
}

Recorder::~Recorder()
{
    EventManager().RemoveListener(m_name);
}

void Recorder::HandleEvent(quint8 event, QObject *sender)
{
    EventRecord r;
    r.event = event;
    // Fields are copied instead of keeping the pointer, so a record stays readable after the
    // sender changes or is destroyed. Other senders, or null, leave hasItem unset here.
    if (auto *item = qobject_cast<TPlayerUpdateItem *>(sender)) {
        r.hasItem = true;
        r.item.PlayerMode = item->PlayerMode;
        r.item.ActivePlaylist = item->ActivePlaylist;
        r.item.PlayingFile = item->PlayingFile;
        r.item.ElapsedTime = item->ElapsedTime;
        r.item.RemainingTime = item->RemainingTime;
        r.item.TotalTime = item->TotalTime;
        r.item.Position = item->Position;
        r.item.Length = item->Length;
        r.item.Artist = item->Artist;
        r.item.Title = item->Title;
    }
    // Stored before the callback runs, so onEvent can already find this event through last() or
    // count().
    records.push_back(std::move(r));
    if (onEvent)
        onEvent(event);
}

std::vector<quint8> Recorder::numbers() const
{
    std::vector<quint8> out;
    for (const EventRecord &r : records)
        out.push_back(r.event);
    return out;
}

int Recorder::count(quint8 event) const
{
    int n = 0;
    for (const EventRecord &r : records)
        n += r.event == event ? 1 : 0;
    return n;
}

// Searches from the newest record backwards and returns null if there is no match. The pointer
// refers into records, so do not keep it across changes to that list.
const EventRecord *Recorder::last(quint8 event) const
{
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->event == event)
            return &*it;
    }
    return nullptr;
}

// ---------------------------------------------------------------- FakePlayer

FakePlayer::~FakePlayer()
{
    // Quit is sent without awaiting a reply; a process started here then gets 5 s to exit before
    // it is killed. With an attached player that this object did not start, there is no process to
    // wait for.
    if (!m_unique.isEmpty())
        QDBusConnection::sessionBus().send(
            QDBusMessage::createMethodCall(m_unique, QStringLiteral("/Test"),
                                           QStringLiteral("com.calverin.OrsenTest"), QStringLiteral("Quit")));
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FakePlayer::start(int delayMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_PLAYER_BUS_NAME"), m_busName);
    env.insert(QStringLiteral("ZV_FAKE_ORSEN_DELAY_MS"), QString::number(delayMs));
    // The environment must be set before start(), since the child receives it at launch.
    m_process.setProcessEnvironment(env);
    // Its output must not hold the test runner's pipes open should it linger.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral(ZV_FAKE_ORSEN), {});
    if (!m_process.waitForStarted(10000))
        return false;
    // A started process has not necessarily claimed its bus name yet, so success also requires
    // finding an owner for it.
    return attach(15000);
}

bool FakePlayer::attach(int timeoutMs)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    waitFor([&] { return bus->isServiceRegistered(m_busName).value(); }, timeoutMs);
    // The unique name ties later calls to this one connection, even if the well-known name changes
    // hands. It is empty when nobody owns the name, which also covers a timed-out wait.
    m_unique = bus->serviceOwner(m_busName).value();
    return !m_unique.isEmpty();
}

void FakePlayer::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QDBusMessage FakePlayer::control(const QString &member, const QVariantList &args) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_unique, QStringLiteral("/Test"),
                                                       QStringLiteral("com.calverin.OrsenTest"), member);
    call.setArguments(args);
    // Blocks without running the event loop, so events queued for the test are not handled until a
    // later wait.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QStringList FakePlayer::calls() const
{
    return control(QStringLiteral("Calls")).arguments().value(0).toStringList();
}

QStringList FakePlayer::callsNamed(const QString &member) const
{
    QStringList out;
    for (const QString &c : calls()) {
        // The opening bracket keeps longer names out: "Play" matches "Play" and "Play(1)" but not
        // "PlayPause".
        if (c == member || c.startsWith(member + QLatin1Char('(')))
            out << c;
    }
    return out;
}

QStringList FakePlayer::clients() const
{
    return control(QStringLiteral("Clients")).arguments().value(0).toStringList();
}

} // namespace playerlinktest
