#include "SingleInstance.h"

#include "platform/LoggerUnit.h"

#include <QDataStream>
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
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kRestore = QByteArrayLiteral("restore\n");
// "lines <size>\n" and then <size> bytes: the lines as a QDataStream list, so a
// line may hold any character.
const QByteArray kLinesHeader = QByteArrayLiteral("lines ");
const QByteArray kTaken = QByteArrayLiteral("ok\n");
constexpr int kHeaderLimit = 64;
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

TSingleInstanceGuard::Sent TSingleInstanceGuard::SendRestore()
{
    // Never hand the request to another user's socket.
    const QFileInfo socketFile(m_path);
    if (socketFile.exists() && socketFile.ownerId() != ::getuid())
        return Sent::Unreachable;
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (!probe.waitForConnected(kConnectTimeoutMs))
        return Sent::Unreachable;
    probe.write(kRestore);
    const bool sent = probe.waitForBytesWritten(kConnectTimeoutMs) || probe.bytesToWrite() == 0;
    probe.disconnectFromServer();
    if (probe.state() != QLocalSocket::UnconnectedState)
        probe.waitForDisconnected(kConnectTimeoutMs);
    return sent ? Sent::Done : Sent::Unreachable;
}

TSingleInstanceGuard::Sent TSingleInstanceGuard::SendMessage()
{
    const QFileInfo socketFile(m_path);
    if (socketFile.exists() && socketFile.ownerId() != ::getuid())
        return Sent::Unreachable;
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << m_message;
    }
    if (payload.size() > kMaxMessageBytes) {
        logWarning(QStringLiteral("the message is too long to hand over"));
        return Sent::NotTaken;
    }
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (!probe.waitForConnected(kConnectTimeoutMs))
        return Sent::Unreachable;
    probe.write(kLinesHeader + QByteArray::number(payload.size()) + '\n' + payload);
    // Once connected the message is on its way: it is never sent twice, so a missing
    // answer is a failure, not a reason to try again.
    const QDeadlineTimer deadline(m_answerBound);
    while (probe.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!probe.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (probe.bytesAvailable() == 0 &&
            !probe.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        answer += probe.read(kHeaderLimit);
    }
    probe.disconnectFromServer();
    if (probe.state() != QLocalSocket::UnconnectedState)
        probe.waitForDisconnected(kConnectTimeoutMs);
    if (answer == kTaken)
        return Sent::Done;
    logWarning(QStringLiteral("the running instance did not take the message"));
    return Sent::NotTaken;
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
    m_messageDelivered = false;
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
        const Sent sent = m_message.isEmpty() ? SendRestore() : SendMessage();
        m_messageDelivered = sent == Sent::Done && !m_message.isEmpty();
        if (sent != Sent::Unreachable)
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
        // One request per connection: the restore line, or a message's header line and
        // its bytes. Anything else, a longer header or a larger message closes it.
        struct Request {
            bool Done = false;
            qint64 Expected = -1;
        };
        auto request = std::make_shared<Request>();
        auto handle = [this, peer, request] {
            if (request->Done)
                return;
            if (request->Expected < 0) {
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > kHeaderLimit) {
                        request->Done = true;
                        peer->abort();
                    }
                    return;
                }
                const QByteArray header = peer->readLine(kHeaderLimit + 1);
                if (header == kRestore) {
                    request->Done = true;
                    emit restoreRequested();
                    peer->disconnectFromServer();
                    return;
                }
                bool ok = false;
                const qint64 size = header.startsWith(kLinesHeader) && header.endsWith('\n')
                                        ? header.mid(kLinesHeader.size()).chopped(1).toLongLong(&ok)
                                        : -1;
                if (!ok || size < 0 || size > kMaxMessageBytes) {
                    request->Done = true;
                    peer->abort();
                    return;
                }
                request->Expected = size;
            }
            if (peer->bytesAvailable() < request->Expected)
                return;
            request->Done = true;
            QStringList lines;
            QDataStream stream(peer->read(request->Expected));
            stream.setVersion(QDataStream::Qt_6_0);
            stream >> lines;
            if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
                peer->abort();
                return;
            }
            emit messageReceived(lines);
            if (peer->state() == QLocalSocket::ConnectedState) {
                peer->write(kTaken);
                peer->flush();
                peer->disconnectFromServer();
            }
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
