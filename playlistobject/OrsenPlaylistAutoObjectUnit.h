#pragma once

#include "OrsenPlaylistObject.h"

#include "player/core/PlaylistHandler.h"

#include "tagmodel/SubtrackManager.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The object behind IOrsenPlaylistAutoObject: the player's store file read into a
// TPlaylistHandler, the registered clients, and the subtrack parser for new entries.
class TOrsenPlaylistAutoObject final : public IOrsenPlaylistAutoObject {
public:
    // Reads the store path and the store; a store that cannot be read leaves the
    // object empty (and the file untouched).
    TOrsenPlaylistAutoObject();
    ~TOrsenPlaylistAutoObject();
    TOrsenPlaylistAutoObject(const TOrsenPlaylistAutoObject &) = delete;
    TOrsenPlaylistAutoObject &operator=(const TOrsenPlaylistAutoObject &) = delete;

    TOrsenResult PlaylistCount(int &AResult) override;
    TOrsenResult PlaylistName(int AIndex, QString &AResult) override;
    TOrsenResult AddPlaylist(const QString &AName, const QString &AInternalName, const QString &AComment,
                             const QString &APicture) override;
    TOrsenResult AddItemToPlaylist(const QString &APlaylistName, const QString &AFilename,
                                   const QString &AArtist, const QString &ATitle, const QString &AAlbum,
                                   const QString &AGenre, int ALength, int AYear, const QString &ARemix,
                                   const QString &ASubtitle, int ABitrate, const QString &AComment,
                                   const QString &ATrack, int ARating, bool AExistCheck,
                                   bool AHasSubtracks) override;
    TOrsenResult RegisterClient(IOrsenPlaylistClient *AClient, int &AThisClientsID) override;
    TOrsenResult SavePlaylist() override;
    TOrsenResult ClientName(int AIndex, QString &AName) override;
    TOrsenResult UnregisterClient(int AIndex) override;
    TOrsenResult ReReadPlaylist() override;
    TOrsenResult GetPlaylistLockState(const QString &APlaylistName, int &AResult) override;
    void Release() override;

    // HKCU "Software\Calverin Design\Orsen" "PlaylistPath"; empty when not set.
    static QString ReadStorePath();

private:
    // Runs a member body; whatever it throws becomes a failed result.
    TOrsenResult guarded(const std::function<void()> &body);
    void readOrCreateStore();
    void writeStore();
    void requireStorePath() const;
    IOrsenPlaylistClient *clientAt(int index) const;

    QString m_storePath;
    std::unique_ptr<TPlaylistHandler> m_store;
    QList<IOrsenPlaylistClient *> m_clients;
    std::unique_ptr<TSubtrackManager> m_subtracks;
    // Set by a change of the store, cleared by a read or a save: a release writes
    // only the object's own changes, never over a newer file of the player.
    bool m_changed = false;
};
