#pragma once

#include "OrsenPlaylistObject.h"

#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistStore.h"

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

private:
    // One change of the store not yet saved, as it is made again on a newer store.
    struct TPendingChange {
        enum class TKind { AddPlaylist, AddItem };
        TKind Kind = TKind::AddPlaylist;
        QString Playlist; // the new playlist's name, or the one the entry went to
        QString Comment;
        QString Picture;
        double Timestamp = 0;
        bool ExistCheck = false;
        std::shared_ptr<const TPlaylistEntryItem> Entry; // with its subtracks
    };

    // Runs a member body; whatever it throws becomes a failed result.
    TOrsenResult guarded(const std::function<void()> &body);
    void readOrCreateStore();
    // Reads the file and makes the pending changes again on what it holds; the
    // changes that no longer fit (their playlist is gone) are dropped and described.
    QStringList readStore();
    // Saves the store; over a file another program wrote meanwhile, that file is read
    // and the pending changes made on it first. Throws when changes had to be dropped.
    void writeStore();
    static bool applyChange(TPlaylistHandler &store, const TPendingChange &change);
    void requireStorePath() const;
    IOrsenPlaylistClient *clientAt(int index) const;

    QString m_storePath;
    std::unique_ptr<TPlaylistHandler> m_store;
    QList<IOrsenPlaylistClient *> m_clients;
    std::unique_ptr<TSubtrackManager> m_subtracks;
    // The store file as last read or written here.
    TStoreIdentity m_identity;
    // The changes since the last save, in order: a release writes only when there are
    // some, and a save over a newer file makes them again on it.
    QList<TPendingChange> m_pending;
};
