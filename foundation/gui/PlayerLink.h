#pragma once

#include "OrsenPlayer3.h"
#include "ZvGlobal.h"

#include "foundation/core/PlayerUpdateItem.h"

#include "tagmodel/TagModelServices.h"

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <stdexcept>

class QDBusMessage;
class QDBusServiceWatcher;
class TRegZelvar;
class TPlayerLink;

// A player call that failed; the message is the player's or the bus's.
class EPlayerLinkError : public std::runtime_error {
public:
    explicit EPlayerLinkError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The link's callback object as the player sees it (IOrsenClient). Calls that
// do not come from the current owner of the player's name are ignored.
class TOrsenClientObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenClient")
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(bool IsBusy READ IsBusy WRITE SetIsBusy)
public:
    explicit TOrsenClientObject(TPlayerLink *link);

    QString Name() const;
    bool IsBusy() const;
    void SetIsBusy(bool value);

public slots:
    Q_NOREPLY void OnTimerNotification(const QString &AElapsedTime, const QString &ATotalTime,
                                       const QString &ARemainingTime);
    QString GetNextFilename();
    int GetNextTime();
    Q_NOREPLY void OnPlaylistRebuildNotification();
    Q_NOREPLY void OnCloseNotification();
    Q_NOREPLY void OnUpdateGUINotification();
    Q_NOREPLY void OnNewTrack();
    Q_NOREPLY void OnSetPosition(int APosition, int AMax);
    Q_NOREPLY void OnBeginClose();
    Q_NOREPLY void OnStopTrack(const QString &AElapsedTime, const QString &ATotalTime,
                               const QString &ARemainingTime);

public:
    // The link is going away: forget it, and go as soon as no call is running.
    void release();

private:
    bool fromPlayer() const;
    template <typename F> void dispatch(F &&handler);

    TPlayerLink *m_link;
    int m_depth = 0;
};

// The main program's link to the player: finds the running player on the
// session bus, registers as its client, starts it when a command needs it and
// turns its callbacks into events. Everything runs on the GUI thread.
//
// Operations that reach the player throw EPlayerLinkError when the player
// answers with an error, except where noted. Without a player they do nothing.
class TPlayerLink : public QObject, public IZvPlayerLink, public TagModelServices::IPlayerControl {
    Q_OBJECT
public:
    static constexpr const char *kClientName = "{741D190E-1815-4749-8980-6C8BBC059A74}";
    static constexpr const char *kAutoPlaylistName = "Zelvar 2";
    static constexpr const char *kAutoPlaylistComment = "Zelvar 2 auto created playlist";
    static constexpr const char *kPlayingMode = "Playing: ";
    static constexpr int kReconnectInterval = 1000;
    static constexpr int kStartPollInterval = 50;
    static constexpr int kGetPollInterval = 100;
    static constexpr int kDefaultStartupBound = 15000;
    // A started player that ended without coming on the bus is started again, at
    // most this often in one start and not sooner than this after the last one.
    static constexpr int kMostStarts = 5;
    static constexpr int kRestartSpacing = 1000;

    // settings: where the auto playlist's picture goes (PLSPicsPath); may be null.
    explicit TPlayerLink(TRegZelvar *settings = nullptr, QObject *parent = nullptr);
    ~TPlayerLink() override;

    // ---- the link
    // Registers with a running player when none is held; never starts one.
    // A failed look-up or registration is silent (logged).
    bool Connect();
    bool IsConnected() const { return !m_playerService.isEmpty(); }
    // Connects, else starts the player program and waits for it within the
    // start-up bound; errors are swallowed and leave the link unconnected.
    void StartPlayer();
    // The player, starting it when needed; false at the bound.
    bool GetPlayer();
    void TryConnect();
    void EnsurePlayer();
    void ShowPlayer();
    void StopIfPlaying();
    void ResumeIfStopped();
    // The main program leaves: closing flag, busy on, unregister (errors ignored).
    void Disconnect();
    // No player call is made after this; the reconnect timer stops.
    void Close();
    bool IsClosed() const { return m_closed; }

    // ---- the global object's player operations
    bool WaitForPlayer();
    void PlayFileInAutoPlaylist(const QString &fileName);
    void PausePlayerIfPlaying() { StopIfPlaying(); }
    void ResumePausedPlayer() { ResumeIfStopped(); }
    void PlayerPause();
    void PlayerStop();
    QString GetPlayingFileName();
    void PlayerVolumeDown();
    void PlayerVolumeUp();
    void PlayerSkipBackwards();
    void PlayerSkipForwards();
    // position in milliseconds; waits until the player plays fileName.
    void PlayerJumpToPosition(int position, const QString &fileName);
    void PlayerFileRenamed(const QString &oldName, const QString &newName) override;
    // Errors ignored.
    void UnregisterFromPlayer();
    // The player announced its close and has not gone yet, or the main program leaves.
    bool IsPlayerClosing() const { return m_playerClosing || m_leaving; }
    // Kept also while no player is connected; a connected player is told at once
    // (SetClientBusy, for this client only), a player that registers later right
    // after its registration. A player error is only logged, so a long job never
    // fails on it.
    void SetBusy(bool busy) override;
    bool IsBusy() const override { return m_busy; }

    // ---- what the global object holds the link by
    bool HasPlayer() const override { return IsConnected(); }
    // Unregisters when the main window has not done so, then closes the link.
    void Finalize() override;
    IOrsenPlayer3 *ConnectedPlayer() override { return IsConnected() ? m_player.get() : nullptr; }

    // ---- the tag model's player control (errors logged, never thrown)
    QString playingFileName() override;
    void stop() override;
    // StopIfPlaying, unless this link holds a stopped player already (an outer
    // write let go of the file): true when it stopped it now.
    bool storeIfPlaying() override;
    void resumeStored() override;

    int ClientId() const { return m_clientId; }
    // The process id of the player program this link started last; 0 when none.
    qint64 StartedPlayerPid() const { return m_startedPid; }
    // The unique bus name of the connected player; empty when not connected.
    QString PlayerService() const { return m_playerService; }
    QString ClientPath() const { return m_clientPath; }
    const TPlayerUpdateItem &UpdateItem() const { return m_updateItem; }
    bool IsReconnectTimerActive() const { return m_timer.isActive(); }

    void SetStartupBound(int milliseconds) { m_startupBound = milliseconds; }
    int StartupBound() const { return m_startupBound; }
    // Writes the main window's playlist picture into the given file.
    using PictureWriter = std::function<void(const QString &fileName)>;
    void SetPlaylistPictureWriter(PictureWriter writer) { m_pictureWriter = std::move(writer); }

    // The player program named by its App Paths entry; empty when none.
    static QString PlayerProgram();

signals:
    void ConnectionChanged(bool connected);

private:
    friend class TOrsenClientObject;
    friend class TOrsenPlayer3Proxy;

    // Callbacks, already checked to come from the player.
    void OnTimerNotification(const QString &elapsed, const QString &total, const QString &remaining);
    void OnPlaylistRebuildNotification();
    void OnCloseNotification();
    void OnSetPosition(int position, int maximum);
    void OnBeginClose() { m_playerClosing = true; }
    void OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining);
    bool IsFromPlayer(const QString &sender) const;

    bool StartPlayerUntil(qint64 deadline);
    void TellBusy();
    void OnOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void DropPlayer();
    // The player is gone, told or not: nothing is closing any more, and when it
    // was this link's player the listeners hear of its close.
    void PlayerGone();
    // Whether the program started last has ended (handed over to another start).
    bool StartedProgramEnded() const;
    // Waits with the event loop running (bus traffic, timers), user input held back.
    void Pause(int milliseconds);

    QDBusMessage Call(const char *interface, const QString &member, const QVariantList &arguments = {});
    // The calls sent one after another before any answer is read; the answers in
    // order. The first failed one is thrown as by Call, once all are answered.
    QList<QDBusMessage> CallAll(const char *interface, const QString &member, const QList<QVariantList> &arguments);
    QDBusMessage PlayerCall(const char *interface, const QString &member, const QVariantList &arguments) const;
    // Throws for an error answer; an answer saying the player is gone drops it first.
    void CheckReply(const QDBusMessage &reply);
    QVariant Property(const QString &name);
    void SetProperty(const QString &name, const QVariant &value);
    // A no-reply call, for a player that may be on its way out.
    void Send(const char *interface, const QString &member, const QVariantList &arguments = {});

    TRegZelvar *m_settings;
    TPlayerUpdateItem m_updateItem;
    QString m_serviceName;
    QString m_playerService; // unique name of the registered player
    QString m_nameOwner;     // current owner of the player's name, as last seen
    QString m_clientPath;
    TOrsenClientObject *m_client;
    QDBusServiceWatcher *m_watcher;
    QTimer m_timer;
    int m_clientId = -1;
    bool m_playerClosing = false;
    bool m_leaving = false;
    bool m_stoppedByLink = false;
    bool m_busy = false;
    bool m_closed = false;
    bool m_inConnect = false;
    int m_startupBound = kDefaultStartupBound;
    int m_callTimeout = 5000;
    qint64 m_startedPid = 0;
    PictureWriter m_pictureWriter;
    std::unique_ptr<TOrsenPlayer3Proxy> m_player;
};
