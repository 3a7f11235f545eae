#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Only one main program runs per user: the first instance listens on a local
// socket named after the program and the user; a later start asks it to restore
// its window and then ends without starting.
class TSingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // "Calverin.Zelvar 2"
    static QString DefaultName();

    explicit TSingleInstanceGuard(const QString &name = DefaultName(), QObject *parent = nullptr);
    ~TSingleInstanceGuard() override;

    // The socket of a name for this user: in $XDG_RUNTIME_DIR when set, else in
    // the temporary folder.
    static QString SocketPath(const QString &name);

    // True for the first instance (also when no socket could be made: the
    // program then starts unguarded). False when another instance runs; it has
    // been asked to restore its window.
    bool Acquire();
    bool DoNotStart() const { return m_doNotStart; }
    bool IsListening() const;

signals:
    // A later start asked this instance to show its window.
    void restoreRequested();

private:
    void onNewConnection();

    QString m_name;
    QString m_path;
    QLocalServer *m_server = nullptr;
    bool m_doNotStart = false;
};
