#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// Only one main program runs per user. The first instance is the one that holds
// an exclusive lock on a lock file beside its socket; it listens on a local socket
// named after the program and the user. A later start asks it to restore its window
// and then ends without starting, or, when it was given a message, hands it the
// message's lines instead and waits for the answer that they were taken. Taking the
// lock is atomic, so of several starts at once exactly one goes on.
class TSingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // "Calverin.Zelvar 2"
    static QString DefaultName();
    // How long a later start keeps trying to reach the first instance, which may
    // hold the lock before it listens.
    static constexpr int kDefaultConnectBound = 5000;
    // How long a later start waits for the running instance to take a message; it
    // may be busy with its own start meanwhile.
    static constexpr int kDefaultAnswerBound = 30000;
    // The most a message may take on the socket.
    static constexpr int kMaxMessageBytes = 4 * 1024 * 1024;

    explicit TSingleInstanceGuard(const QString &name = DefaultName(), QObject *parent = nullptr);
    ~TSingleInstanceGuard() override;

    // The socket of a name for this user: in $XDG_RUNTIME_DIR when set, else in
    // the temporary folder.
    static QString SocketPath(const QString &name);
    // The lock file beside the socket. It stays in place; only its lock comes and goes.
    static QString LockPath(const QString &name);

    // True for the first instance (also when the lock file cannot be used: the
    // program then starts unguarded). False when another instance holds the lock;
    // it has been asked to restore its window (or handed the message) when it could
    // be reached within the connect bound.
    bool Acquire();
    // Lines a later start hands over instead of the restore request; set before
    // Acquire. Empty (the default) is the plain restore.
    void SetMessage(const QStringList &lines) { m_message = lines; }
    // After Acquire answered false: whether the running instance took the message.
    bool MessageDelivered() const { return m_messageDelivered; }
    bool DoNotStart() const { return m_doNotStart; }
    bool IsListening() const;
    bool HoldsLock() const { return m_lockFd >= 0; }

    void SetConnectBound(int milliseconds) { m_connectBound = milliseconds; }
    void SetAnswerBound(int milliseconds) { m_answerBound = milliseconds; }

signals:
    // A later start asked this instance to show its window.
    void restoreRequested();
    // A later start handed over these lines; the connection is answered once the
    // receivers have run.
    void messageReceived(const QStringList &lines);

private:
    enum class Lock { Taken, Held, Unusable };
    Lock TakeLock();
    enum class Sent { Done, Unreachable, NotTaken };
    Sent SendRestore();
    Sent SendMessage();
    void Listen();
    void onNewConnection();

    QString m_name;
    QString m_path;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;
    int m_connectBound = kDefaultConnectBound;
    int m_answerBound = kDefaultAnswerBound;
    bool m_doNotStart = false;
    QStringList m_message;
    bool m_messageDelivered = false;
};
