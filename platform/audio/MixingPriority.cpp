/*
 * Tries ever weaker ways to get the calling thread ahead of the others and stops at the first that
 * works: real-time from the kernel, real-time from RealtimeKit over the system bus, a better nice
 * level from the kit, then the same directly. The true result is kept for real-time alone; a
 * raised nice level shows in the text but still returns false.
 */
#include "MixingPriority.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Below the sound server's own threads (PulseAudio takes 5), above every ordinary thread.
constexpr int kRealTimePriority = 4;
constexpr int kRaisedNice = -11;

const QString kKitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kKitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString kKitInterface = QStringLiteral("org.freedesktop.RealtimeKit1");

// The kernel's id of this one thread, which the scheduler calls and the kit take; a process id
// would name the main thread.
pid_t threadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

bool systemBusThere()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        return true;
    return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket")) ||
           QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

// A property of the kit; false when it does not answer.
bool kitProperty(QDBusConnection &bus, const char *name, qlonglong *value)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kKitService, kKitPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << kKitInterface << QString::fromLatin1(name);
    // Blocks the caller for up to two seconds. A kit that never answers can cost that for each
    // call made in turn, so this belongs before the mixing starts.
    const QDBusMessage answer = bus.call(ask, QDBus::Block, 2000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    bool ok = false;
    *value = answer.arguments().first().value<QDBusVariant>().variant().toLongLong(&ok);
    return ok;
}

// Through the desktop's RealtimeKit, which grants real-time to a process whose limit on
// real-time CPU time without a pause is within its own.
bool kitRealTime(pid_t tid, bool *raised)
{
    *raised = false;
    // Without a bus socket or an application object the kit is skipped at once, rather than after
    // a failed connection.
    if (!QCoreApplication::instance() || !systemBusThere())
        return false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    qlonglong maxPriority = 0, rtTime = 0, minNice = 0;
    if (kitProperty(bus, "MaxRealtimePriority", &maxPriority) && kitProperty(bus, "RTTimeUSecMax", &rtTime) &&
        maxPriority > 0 && rtTime > 0) {
        // Sets the soft and the hard limit, in microseconds, for the whole process. It has to come
        // before the request, and it stays in place even if the kit then refuses.
        const rlimit limit{static_cast<rlim_t>(rtTime), static_cast<rlim_t>(rtTime)};
        if (setrlimit(RLIMIT_RTTIME, &limit) == 0) {
            QDBusMessage make = QDBusMessage::createMethodCall(kKitService, kKitPath, kKitInterface,
                                                               QStringLiteral("MakeThreadRealtime"));
            // The integer widths are part of the D-Bus signature, so plain ints would not match
            // the method. A kit maximum of 3 gives priority 3, one of 20 gives 4.
            make << quint64(tid) << quint32(std::min<qlonglong>(kRealTimePriority, maxPriority));
            if (bus.call(make, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage)
                return true;
        }
    }
    if (kitProperty(bus, "MinNiceLevel", &minNice)) {
        QDBusMessage make = QDBusMessage::createMethodCall(kKitService, kKitPath, kKitInterface,
                                                           QStringLiteral("MakeThreadHighPriority"));
        // A lower nice value is stronger, so max keeps within the kit's bound: -15 allows the full
        // -11, while -8 gives -8.
        make << quint64(tid) << qint32(std::max<qlonglong>(kRaisedNice, minNice));
        *raised = bus.call(make, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

} // namespace

namespace MixingPriority {

bool raiseCallingThread(QString *got)
{
    const pid_t tid = threadId();
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    // A process this one starts does not inherit it.
    if (sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) {
        *got = QStringLiteral("real-time (round robin, priority %1)").arg(kRealTimePriority);
        return true;
    }
    bool raised = false;
    if (kitRealTime(tid, &raised)) {
        *got = QStringLiteral("real-time, through RealtimeKit");
        return true;
    }
    if (raised) {
        *got = QStringLiteral("raised, through RealtimeKit");
        return false;
    }
    // On Linux a thread id here changes that thread alone, not the whole process.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kRaisedNice) == 0) {
        *got = QStringLiteral("raised (nice %1)").arg(kRaisedNice);
        return false;
    }
    *got = QStringLiteral("the plain one (the system allows no other)");
    return false;
}

} // namespace MixingPriority
