#pragma once

// The playlist object: access to the player's playlist store from any process,
// without the player running. A program loads liborsenplaylistobject.so, looks up
// the entry point below, creates the object, and calls Release() when done.
//
// Every member returns a TOrsenResult; no exception leaves the library. Clients
// are not owned: a client unregisters (or the object is released) before it goes
// away. A client callback that throws ends the member that called it, and the
// clients after it in the list are not called.

#include <QString>
#include <QUuid>

#define ORSEN_PLAYLIST_OBJECT_CLASS_ID "{FD23099D-4978-4D37-9A05-8EB93E1D7F81}"

struct TOrsenResult {
    bool Ok = true;
    QString Message; // why it failed; empty on success

    static TOrsenResult Success() { return {}; }
    static TOrsenResult Failure(const QString &message) { return {false, message}; }
    explicit operator bool() const { return Ok; }
};

// A program that wants to hear about the store's changes.
class IOrsenPlaylistClient {
public:
    virtual QString PlaylistClientName() = 0;
    virtual void OnAddPlaylist(const QUuid &AID) = 0;
    virtual void OnClientConnected(const QString &AName) = 0;
    virtual void OnClientDisconnected(const QString &AName) = 0;

protected:
    ~IOrsenPlaylistClient() = default;
};

class IOrsenPlaylistAutoObject {
public:
    virtual TOrsenResult PlaylistCount(int &AResult) = 0;
    // AIndex counts from 0 in store order.
    virtual TOrsenResult PlaylistName(int AIndex, QString &AResult) = 0;
    // Appends a playlist (AInternalName is not kept) and tells every client its
    // run-time GUID; the file is written by SavePlaylist or on release.
    virtual TOrsenResult AddPlaylist(const QString &AName, const QString &AInternalName,
                                     const QString &AComment, const QString &APicture) = 0;
    // Adds a track to the first playlist of that exact name. With AExistCheck a path
    // already in the playlist (compared exactly) is not added again; with
    // AHasSubtracks the file's subtrack list becomes the entry's subtracks.
    virtual TOrsenResult AddItemToPlaylist(const QString &APlaylistName, const QString &AFilename,
                                           const QString &AArtist, const QString &ATitle,
                                           const QString &AAlbum, const QString &AGenre, int ALength,
                                           int AYear, const QString &ARemix, const QString &ASubtitle,
                                           int ABitrate, const QString &AComment, const QString &ATrack,
                                           int ARating, bool AExistCheck, bool AHasSubtracks) = 0;
    // A client's id is its position in the list: it changes when one before it leaves.
    virtual TOrsenResult RegisterClient(IOrsenPlaylistClient *AClient, int &AThisClientsID) = 0;
    // Writes the store file. When another program wrote it since the object last read
    // or wrote it, its content is read and the object's unsaved changes are made on it
    // before the write; changes that no longer fit (their playlist is gone) fail the
    // call with a message naming them. A file there that is no store is kept aside
    // first ("<file>.bad"), and left alone when it cannot be.
    virtual TOrsenResult SavePlaylist() = 0;
    virtual TOrsenResult ClientName(int AIndex, QString &AName) = 0;
    virtual TOrsenResult UnregisterClient(int AIndex) = 0;
    // Reads the store file again, the object's unsaved changes made on it anew (they
    // stay unsaved); writes the object's store there when it is missing.
    virtual TOrsenResult ReReadPlaylist() = 0;
    // The lock state (0 normal, 1 locked, 2 password-locked) of the first playlist
    // of that exact name; 0 when there is none.
    virtual TOrsenResult GetPlaylistLockState(const QString &APlaylistName, int &AResult) = 0;

    // Frees the object inside the library. The store is written back only when the
    // object changed it since it was last read or saved.
    virtual void Release() = 0;

protected:
    ~IOrsenPlaylistAutoObject() = default;
};

// For std::unique_ptr<IOrsenPlaylistAutoObject, TReleaseOrsenPlaylistObject>.
struct TReleaseOrsenPlaylistObject {
    void operator()(IOrsenPlaylistAutoObject *object) const
    {
        if (object)
            object->Release();
    }
};

// The entry point: a new object, or null with *error saying why (error may be null).
#define ORSEN_CREATE_PLAYLIST_OBJECT_SYMBOL "CreateOrsenPlaylistAutoObject"
using TCreateOrsenPlaylistAutoObject = IOrsenPlaylistAutoObject *(*)(QString *error);

extern "C" __attribute__((visibility("default"))) IOrsenPlaylistAutoObject *
CreateOrsenPlaylistAutoObject(QString *error);
