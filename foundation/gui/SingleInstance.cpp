#include "SingleInstance.h"

#include "platform/LoggerUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <pwd.h>
#include <unistd.h>

namespace {

const QByteArray kRestore = QByteArrayLiteral("restore\n");
constexpr int kConnectTimeoutMs = 1000;

QString userName()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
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
    if (m_server)
        m_server->close(); // removes the socket file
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

bool TSingleInstanceGuard::IsListening() const
{
    return m_server && m_server->isListening();
}

bool TSingleInstanceGuard::Acquire()
{
    m_doNotStart = false;
    const QFileInfo socketFile(m_path);
    if (socketFile.exists()) {
        // In a shared temporary folder the name may be taken by someone else:
        // never hand our request to, nor step aside for, another user's socket.
        if (socketFile.ownerId() != ::getuid()) {
            Log(QStringLiteral("Single instance: ") + m_path + QStringLiteral(" belongs to another user"),
                LogLevel::Warning);
            return true;
        }
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(kConnectTimeoutMs)) {
            m_doNotStart = true;
            probe.write(kRestore);
            probe.waitForBytesWritten(kConnectTimeoutMs);
            probe.disconnectFromServer();
            if (probe.state() != QLocalSocket::UnconnectedState)
                probe.waitForDisconnected(kConnectTimeoutMs);
            return false;
        }
        // Left behind by an instance that ended without cleaning up.
        QLocalServer::removeServer(m_path);
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstanceGuard::onNewConnection);
    if (!m_server->listen(m_path)) {
        Log(QStringLiteral("Single instance: ") + m_server->errorString(), LogLevel::Warning);
        delete m_server;
        m_server = nullptr;
    }
    return true;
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
