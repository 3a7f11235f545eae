#pragma once

// The player's automation server: one object at /Player on the session bus with the
// three player interfaces of the contract (platform/dbus/com.calverin.Orsen.xml).
// It holds no state of its own: every member forwards to the data module, which
// keeps the client list and sends the notifications. Times and positions are the
// contract's milliseconds; track lengths stay seconds.

#include "player/core/OrsenModuleInterfaces.h"

#include "foundation/core/PlayerLinkContract.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TOrsenDataModule;

// A client as the player calls it back: the object a program exported on its own
// connection. Every call is a no-reply call; its busy mark is what the client said
// with SetClientBusy, never asked.
class TOrsenBusClient final : public IOrsenClientCallback {
public:
    TOrsenBusClient(QDBusConnection bus, QString service, QString path, QString name);

    QString Service() const { return m_service; }
    QString Path() const { return m_path; }
    void SetBusy(bool busy) { m_busy = busy; }

    QString ClientName() const override { return m_name; }
    bool IsBusy() const override { return m_busy; }
    void OnClose() override;
    void OnPlaylistRebuild() override;
    void OnUpdateGUI() override;
    void OnTimer(const QString &elapsed, const QString &total, const QString &remaining) override;
    void OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining) override;
    void OnSetPosition(qint64 position, qint64 length) override;
    void OnBeginClose() override;

private:
    // Throws EOrsenPlayerFailure when the bus does not take the call.
    void send(const char *member, const QVariantList &arguments = {});

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    QString m_name;
    bool m_busy = false;
};

class TOrsenPlayer3 final : public QObject, public IOrsenPlayerService, public IOrsenAutomationObject {
    Q_OBJECT
public:
    // Points the module's client timer at this object. Clients are taken only from bus.
    TOrsenPlayer3(TOrsenDataModule &module, QDBusConnection bus);
    ~TOrsenPlayer3() override;

    // Exports the object at /Player and claims OrsenBus::serviceName(); false with
    // the reason when either failed (what succeeded stays).
    bool Publish(QString *error);
    bool IsExported() const { return m_exported; }
    bool OwnsName() const { return m_claimed; }

    // IOrsenAutomationObject
    int ReferenceCount() const override;
    bool Revoke(QString *error) override;

    // A time text ("hh:mm:ss" or "mm:ss") in milliseconds; 0 for any other form.
    static uint TimeTextMilliseconds(const QString &timeText);

    // IOrsenPlayer
    int RegisterClient(const QString &clientService, const QString &clientPath, const QString &clientName,
                       bool useClientPlaylist) override;
    void Play(const QString &fileName, int time) override;
    void Pause() override;
    void Stop() override;
    QString PlayingFilename() override;
    int Volume() override;
    void SetVolume(int value) override;
    bool UseClientPlaylist() override;
    void SetUseClientPlaylist(bool value) override;
    QString AddItemToInternalPlaylist(const QString &fileName, const QString &artist, const QString &title,
                                      const QString &album, const QString &genre, int length,
                                      const QString &year, const QString &remix, const QString &subtitle,
                                      const QString &playlistName, const QString &internalPlaylistName,
                                      int bitrate, const QString &comment, const QString &track,
                                      int rating) override;
    int AddPlaylist(const QString &name, const QString &internalName, const QString &comment, bool removable,
                    const QString &picture) override;
    int PlaylistCount() override;
    QString PlaylistName(int index) override;
    void Next() override;
    void Previous() override;
    void SetCurrentEntryAndPlay(const QString &id) override;
    void SetActivePlaylist(const QString &playlistName, const QString &internalName) override;
    void UnregisterClient(int clientId) override;
    void AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                           const QString &title, const QString &album, const QString &genre, int length,
                           const QString &year, const QString &remix, const QString &subtitle, int bitrate,
                           const QString &comment, const QString &track, int rating, bool existCheck,
                           bool hasSubtracks) override;
    void PlayLastEntryInInternalList(const QString &name) override;
    void ReInitActivePlaylist() override;
    QString GetNextItems() override;
    QString GetPreviousItems() override;
    ItemInfo GetItemInfo(const QString &guid) override;
    uint GetTimeAsCardinal() override;
    void SkipBackWards() override;
    void SkipForwards() override;
    void PlayItemByID(const QString &id) override;
    QString GetPlayerMode() override;
    void RefreshSelectedPlaylist() override;
    void EnqueueToActivePlaylist(const QString &fileName) override;
    void AddFileToPlaylist(const QString &playlist, const QString &fileName) override;
    QString ActivePlaylistName() override;
    int GetPlaylistLockState(const QString &playlistName) override;
    void StopAndStore() override;
    void ResumeStopped() override;
    void JumpToPosition(int position) override;

    // IOrsenPlayer2
    int GetPlaylistIndex(const QString &name) override;
    void AddToPlaylistByIndex(int index, const QString &fileName, const QString &artist, const QString &title,
                              const QString &album, const QString &genre, int length, const QString &year,
                              const QString &remix, const QString &subtitle, int bitrate,
                              const QString &comment, const QString &track, int rating) override;
    QString SelectedPlaylistName() override;
    void DisableUpdates() override;
    void EnableUpdates() override;
    void AddFileToPlaylistByIndex(int index, const QString &file) override;
    QString GetUniquePlaylistName(const QString &name) override;
    int GetNumberOfEntries(int playlistIndex) override;
    Entry GetEntry(int playlistIndex, int index) override;
    void SetActivePlaylistByNameEx(const QString &playlistName, const QString &internalName,
                                   const QString &picture) override;
    void PlayPlaylist(const QString &name) override;
    int GetPlaylistLockStateByIndex(int index) override;

    // IOrsenPlayer3
    void GotoSongPosition(int position) override;
    void UnregisterClientByName(const QString &clientName) override;
    void ShowOrsenWindow() override;
    QString GetTimeForPosition(int position) override;
    void SetClientUpdates(bool value) override;
    void SetClientBusy(const QString &clientService, bool busy) override;
    void FollowRenamedFile(const QString &oldName, const QString &newName) override;

private:
    void clientServiceGone(const QString &service);
    void forgetServiceUnlessUsed(const QString &service);

    TOrsenDataModule &m_module;
    QDBusConnection m_bus;
    TOrsenPlayerHost *m_host;
    QDBusServiceWatcher m_watcher;
    QString m_claimedName;
    bool m_exported = false;
    bool m_claimed = false;
};

namespace OrsenAutomation {

// What TOrsenHost::MakeAutomationObject takes in the program: a TOrsenPlayer3 on
// the session bus, published at once. A failed export or claim is journaled and
// the player runs on without the bus.
std::function<std::unique_ptr<IOrsenAutomationObject>(TOrsenDataModule &module)> SessionBusMaker();

} // namespace OrsenAutomation
