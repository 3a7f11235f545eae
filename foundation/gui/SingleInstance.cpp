#include "SingleInstance.h"

#include "platform/LoggerUnit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kRestore = QByteArrayLiteral("restore\n");
constexpr int kConnectTimeoutMs = 1000;
constexpr int kRetryPauseMs = 50;

QString userName()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

void logWarning(const QString &text)
{
    Log(QStringLiteral("Single instance: ") + text, LogLevel::Warning);
}

} // namespace

QString TSingleInstanceGuard::DefaultName()
{
    return QStringLiteral("Calverin.Zelvar 2");
}

TSingleInstanceGuard::TSingleInstanceGuard(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_path(SocketPath(name))
{
}

TSingleInstanceGuard::~TSingleInstanceGuard()
{
    // The socket goes first (closing removes its file), while the lock still says
    // that it is ours to remove.
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString TSingleInstanceGuard::SocketPath(const QString &name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    QString safeName = name;
    safeName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(safeName + QLatin1Char('-') + userName());
}

QString TSingleInstanceGuard::LockPath(const QString &name)
{
    return SocketPath(name) + QStringLiteral(".lock");
}

bool TSingleInstanceGuard::IsListening() const
{
    return m_server && m_server->isListening();
}

TSingleInstanceGuard::Lock TSingleInstanceGuard::TakeLock()
{
    if (m_lockFd < 0) {
        const QByteArray path = QFile::encodeName(LockPath(m_name));
        // Close-on-exec: a program started from here (the player) must not keep the
        // lock after this instance ended.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            logWarning(QStringLiteral("cannot open %1: %2")
                           .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
            return Lock::Unusable;
        }
        // In a shared temporary folder the name may be taken by someone else: never
        // step aside for another user's lock.
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
            logWarning(QFile::decodeName(path) + QStringLiteral(" belongs to another user"));
            ::close(fd);
            return Lock::Unusable;
        }
        m_lockFd = fd;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return Lock::Taken;
    const int error = errno;
    if (error == EWOULDBLOCK || error == EINTR)
        return Lock::Held;
    logWarning(QStringLiteral("cannot lock: ") + QString::fromLocal8Bit(std::strerror(error)));
    ::close(m_lockFd);
    m_lockFd = -1;
    return Lock::Unusable;
}

bool TSingleInstanceGuard::SendRestore()
{
    // Never hand the request to another user's socket.
    const QFileInfo socketFile(m_path);
    if (socketFile.exists() && socketFile.ownerId() != ::getuid())
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (!probe.waitForConnected(kConnectTimeoutMs))
        return false;
    probe.write(kRestore);
    const bool sent = probe.waitForBytesWritten(kConnectTimeoutMs) || probe.bytesToWrite() == 0;
    probe.disconnectFromServer();
    if (probe.state() != QLocalSocket::UnconnectedState)
        probe.waitForDisconnected(kConnectTimeoutMs);
    return sent;
}

void TSingleInstanceGuard::Listen()
{
    // Whatever lies at the socket's place was left by an instance that ended
    // without cleaning up: only the holder of the lock ever listens there.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstanceGuard::onNewConnection);
    if (!m_server->listen(m_path)) {
        // Still the only instance (the lock says so); later starts just cannot
        // reach it and end without starting.
        logWarning(m_server->errorString());
        delete m_server;
        m_server = nullptr;
    }
}

bool TSingleInstanceGuard::Acquire()
{
    m_doNotStart = false;
    if (HoldsLock())
        return true;
    const QDeadlineTimer deadline(m_connectBound);
    for (;;) {
        switch (TakeLock()) {
        case Lock::Taken:
            Listen();
            return true;
        case Lock::Unusable:
            return true;
        case Lock::Held:
            break;
        }
        // Another instance holds the lock; it may not be listening yet, or may be
        // on its way out (then the lock comes free and this start goes on).
        m_doNotStart = true;
        if (SendRestore())
            break;
        if (deadline.hasExpired()) {
            logWarning(QStringLiteral("the running instance did not answer"));
            break;
        }
        QThread::msleep(kRetryPauseMs);
    }
    ::close(m_lockFd);
    m_lockFd = -1;
    return false;
}

void TSingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        // Only the one fixed request is understood; anything else, or more than a
        // line of it, closes the connection.
        auto handle = [this, peer] {
            if (peer->property("zvHandled").toBool())
                return;
            if (peer->bytesAvailable() > 64) {
                peer->setProperty("zvHandled", true);
                peer->abort();
                return;
            }
            if (!peer->canReadLine())
                return;
            peer->setProperty("zvHandled", true);
            if (peer->readLine(64) == kRestore)
                emit restoreRequested();
            peer->disconnectFromServer();
        };
        connect(peer, &QLocalSocket::readyRead, this, handle);
        connect(peer, &QLocalSocket::disconnected, this, [peer, handle] {
            handle();
            peer->deleteLater();
        });
        if (peer->bytesAvailable() > 0)
            handle();
    }
}
