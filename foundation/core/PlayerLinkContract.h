/*
 * Declares the two halves of a player's D-Bus side: an abstract service with the player's actual
 * operations, and adaptors that give those operations their bus names and signatures. A call
 * reaches a slot or property of one of three adaptors, which share a base holding the service
 * pointer and the host object at the bus path. A failure in the service is raised as an exception
 * and turned into an error reply by that base. The adaptors mirror the service's members in Qt's
 * bus types, so a changed signature has to be carried through both. NotifyClient covers the
 * opposite direction, from player to client.
 */
#pragma once

#include "platform/dbus/OrsenBusNames.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <stdexcept>

// The player's side of the bus contract: what a player implements, and the
// adaptors that put it on the bus at /Player. The player program and the test
// player share these, so both export exactly the contract's members.

// Thrown by a player member that fails; the caller gets the message as the
// error of its call.
class EOrsenPlayerFailure : public std::runtime_error {
public:
    // The text is kept twice: converted to UTF-8 for what(), which standard handlers read, and as
    // the QString for message().
    explicit EOrsenPlayerFailure(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    // Gives back the text as it was passed in, with no conversion from what() and its bytes.
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Everything the player offers its clients. Times and positions in milliseconds.
class IOrsenPlayerService {
public:
    // Lets an implementation be destroyed through a pointer to this interface. The adaptors hold
    // such a pointer but no owning one.
    virtual ~IOrsenPlayerService() = default;

    // IOrsenPlayer
    // clientService: the unique bus name the call came from.
    virtual int RegisterClient(const QString &clientService, const QString &clientPath,
                               const QString &clientName, bool useClientPlaylist) = 0;
    virtual void Play(const QString &fileName, int time) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // This member, the volume pair, the client-playlist pair and PlaylistCount reach the bus as
    // properties of the first interface. The other members are called as methods.
    virtual QString PlayingFilename() = 0;
    virtual int Volume() = 0;
    virtual void SetVolume(int value) = 0;
    virtual bool UseClientPlaylist() = 0;
    virtual void SetUseClientPlaylist(bool value) = 0;
    // The two playlist names stand after the subtitle here, while AddItemToPlaylist takes its
    // playlist first. With so many neighbouring QString parameters, two swapped arguments still
    // compile and only show up as wrong data, so check the order name by name.
    virtual QString AddItemToInternalPlaylist(const QString &fileName, const QString &artist,
                                              const QString &title, const QString &album,
                                              const QString &genre, int length, const QString &year,
                                              const QString &remix, const QString &subtitle,
                                              const QString &playlistName,
                                              const QString &internalPlaylistName, int bitrate,
                                              const QString &comment, const QString &track, int rating) = 0;
    virtual int AddPlaylist(const QString &name, const QString &internalName, const QString &comment,
                            bool removable, const QString &picture) = 0;
    virtual int PlaylistCount() = 0;
    virtual QString PlaylistName(int index) = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual void SetCurrentEntryAndPlay(const QString &id) = 0;
    virtual void SetActivePlaylist(const QString &playlistName, const QString &internalName) = 0;
    virtual void UnregisterClient(int clientId) = 0;
    // Takes the same song fields as AddItemToInternalPlaylist, but with the playlist in front, two
    // flags at the end and no result. Its argument order is repeated in the adaptor's slot, and
    // both have to change together.
    virtual void AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &artist,
                                   const QString &title, const QString &album, const QString &genre,
                                   int length, const QString &year, const QString &remix,
                                   const QString &subtitle, int bitrate, const QString &comment,
                                   const QString &track, int rating, bool existCheck, bool hasSubtracks) = 0;
    virtual void PlayLastEntryInInternalList(const QString &name) = 0;
    virtual void ReInitActivePlaylist() = 0;
    virtual QString GetNextItems() = 0;
    virtual QString GetPreviousItems() = 0;
    // Gathers in one value what the bus method delivers as a result plus five output arguments.
    // The fields stand in the order of that reply: file name, artist, title, length, rating,
    // track.
    struct ItemInfo {
        QString fileName, artist, title;
        // The zero defaults matter because an int member is otherwise indeterminate: a record
        // returned without being filled then reports length 0 and rating 0, not leftover memory.
        int length = 0;
        int rating = 0;
        QString track;
    };
    virtual ItemInfo GetItemInfo(const QString &guid) = 0;
    virtual uint GetTimeAsCardinal() = 0;
    virtual void SkipBackWards() = 0;
    virtual void SkipForwards() = 0;
    virtual void PlayItemByID(const QString &id) = 0;
    virtual QString GetPlayerMode() = 0;
    virtual void RefreshSelectedPlaylist() = 0;
    virtual void EnqueueToActivePlaylist(const QString &fileName) = 0;
    virtual void AddFileToPlaylist(const QString &playlist, const QString &fileName) = 0;
    virtual QString ActivePlaylistName() = 0;
    virtual int GetPlaylistLockState(const QString &playlistName) = 0;
    virtual void StopAndStore() = 0;
    virtual void ResumeStopped() = 0;
    virtual void JumpToPosition(int position) = 0;

    // IOrsenPlayer2
    virtual int GetPlaylistIndex(const QString &name) = 0;
    // The counterpart of AddItemToPlaylist for a playlist known by its index. The song fields keep
    // the same order, but the two trailing flags are absent, so neither check can be asked for
    // here.
    virtual void AddToPlaylistByIndex(int index, const QString &fileName, const QString &artist,
                                      const QString &title, const QString &album, const QString &genre,
                                      int length, const QString &year, const QString &remix,
                                      const QString &subtitle, int bitrate, const QString &comment,
                                      const QString &track, int rating) = 0;
    virtual QString SelectedPlaylistName() = 0;
    virtual void DisableUpdates() = 0;
    virtual void EnableUpdates() = 0;
    virtual void AddFileToPlaylistByIndex(int index, const QString &file) = 0;
    virtual QString GetUniquePlaylistName(const QString &name) = 0;
    virtual int GetNumberOfEntries(int playlistIndex) = 0;
    // Fields stand in the order of the bus reply of GetEntry, with the file name as its result.
    // The year is text and sits between rating and length, so it breaks up the run of numbers;
    // keep that in mind when copying field by field.
    struct Entry {
        QString fileName, artist, title, album, genre, remix, subtitle, comment;
        int rating = 0;
        QString year;
        int length = 0;
        int bitrate = 0;
        QString track;
    };
    // Takes two plain ints, the playlist first and the entry within it second. Swapping them
    // compiles without a warning.
    virtual Entry GetEntry(int playlistIndex, int index) = 0;
    virtual void SetActivePlaylistByNameEx(const QString &playlistName, const QString &internalName,
                                           const QString &picture) = 0;
    virtual void PlayPlaylist(const QString &name) = 0;
    virtual int GetPlaylistLockStateByIndex(int index) = 0;

    // IOrsenPlayer3
    virtual void GotoSongPosition(int position) = 0;
    virtual void UnregisterClientByName(const QString &clientName) = 0;
    virtual void ShowOrsenWindow() = 0;
    virtual QString GetTimeForPosition(int position) = 0;
    // Carries no client identity, unlike SetClientBusy below, so an implementation cannot tell
    // from the arguments which client asked.
    virtual void SetClientUpdates(bool value) = 0;
    // clientService: the unique bus name the call came from.
    virtual void SetClientBusy(const QString &clientService, bool busy) = 0;
    // The main program renamed a file (full paths): what the player holds of the old name
    // (its entries, the file it plays or last played) takes the new one. A player that
    // keeps no file names has nothing to follow.
    virtual void FollowRenamedFile(const QString & /*oldName*/, const QString & /*newName*/) {}
};

// Declared ahead because the adaptor base needs just a pointer to the host, whose full definition
// comes after the adaptors.
class TOrsenPlayerHost;

// Common part of the three adaptors: turns a failing member into an error reply.
class TOrsenAdaptorBase : public QDBusAbstractAdaptor {
    Q_OBJECT
public:
    // The three adaptors inherit this constructor through their using declarations and add no
    // state of their own, so whatever they need has to be held in this base.
    TOrsenAdaptorBase(TOrsenPlayerHost *host, IOrsenPlayerService *service);

protected:
    // Runs a member's body and hands on its result. The return type is taken from the body itself,
    // so the same wrapper serves members that return a value and members that return void. As a
    // template, its definition has to be visible to the code that instantiates it.
    template <typename F> auto guarded(F &&body) -> decltype(body());
    // RegisterClient and SetClientBusy want the caller's bus name in the service, yet their slots
    // have no such parameter: a client does not state its own name, it is taken from the call.
    QString callerService() const;
    void fail(const QString &message) const;

    // A plain pointer that is not owned here. The service has to outlive the adaptors, because a
    // call arriving later would still go through it.
    IOrsenPlayerService *m_service;
    TOrsenPlayerHost *m_host;
};

// Qt exports the properties and public slots of an adaptor under the interface name given in
// Q_CLASSINFO. Slot names, parameter types and their order are therefore the wire format: renaming
// or reordering one breaks existing callers, although the program still compiles.
class TOrsenPlayerAdaptor : public TOrsenAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenPlayer")
    Q_PROPERTY(QString PlayingFilename READ PlayingFilename)
    Q_PROPERTY(int Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(bool UseClientPlaylist READ UseClientPlaylist WRITE SetUseClientPlaylist)
    Q_PROPERTY(int PlaylistCount READ PlaylistCount)
public:
    using TOrsenAdaptorBase::TOrsenAdaptorBase;

    // The property accessors stay outside the public slots section on purpose of the export: as
    // slots they would also appear on the bus as methods beside the properties.
    QString PlayingFilename();
    int Volume();
    void SetVolume(int value);
    bool UseClientPlaylist();
    void SetUseClientPlaylist(bool value);
    int PlaylistCount();

public slots:
    // The client path is typed as an object path, a D-Bus type distinct from a string. A caller
    // that sends a plain string does not match this signature.
    int RegisterClient(const QDBusObjectPath &AClient, const QString &AClientName, bool AUseClientPlaylist);
    void Play(const QString &AFilename, int ATime);
    void Pause();
    void Stop();
    QString AddItemToInternalPlaylist(const QString &AFilename, const QString &AArtist, const QString &ATitle,
                                      const QString &AAlbum, const QString &AGenre, int ALength,
                                      const QString &AYear, const QString &ARemix, const QString &ASubtitle,
                                      const QString &APlaylistName, const QString &AInternalPlaylistName,
                                      int ABitrate, const QString &AComment, const QString &ATrack,
                                      int ARating);
    int AddPlaylist(const QString &AName, const QString &AInternalName, const QString &AComment,
                    bool ARemovable, const QString &APicture);
    QString PlaylistName(int AIndex);
    void Next();
    void Previous();
    void SetCurrentEntryAndPlay(const QString &AID);
    void SetActivePlaylist(const QString &APlaylistName, const QString &AInternalName);
    void UnregisterClient(int AClientID);
    void AddItemToPlaylist(const QString &APlaylist, const QString &AFilename, const QString &AArtist,
                           const QString &ATitle, const QString &AAlbum, const QString &AGenre, int ALength,
                           const QString &AYear, const QString &ARemix, const QString &ASubtitle,
                           int ABitrate, const QString &AComment, const QString &ATrack, int ARating,
                           bool AExistCheck, bool AHasSubtracks);
    void PlayLastEntryInInternalList(const QString &AName);
    void ReInitActivePlaylist();
    QString GetNextItems();
    QString GetPreviousItems();
    // Non-const reference parameters become output arguments. The reply carries six values: the
    // returned string first, then artist, title, length, rating and track in this order. Inputs
    // have to come before the references.
    QString GetItemInfo(const QString &AGUID, QString &AArtist, QString &ATitle, int &ALength, int &ARating,
                        QString &ATrack);
    // The unsigned result is a different D-Bus type from the int used for lengths and positions
    // elsewhere, so a client has to read it as unsigned.
    uint GetTimeAsCardinal();
    void SkipBackWards();
    void SkipForwards();
    void PlayItemByID(const QString &AID);
    QString GetPlayerMode();
    void RefreshSelectedPlaylist();
    void EnqueueToActivePlaylist(const QString &AFilename);
    void AddFileToPlaylist(const QString &APlaylist, const QString &AFilename);
    QString ActivePlaylistName();
    int GetPlaylistLockState(const QString &APlaylistName);
    void StopAndStore();
    void ResumeStopped();
    void JumpToPosition(int APosition);
};

// A second interface on the same object. Callers address its methods by this interface name, so
// moving a slot between the adaptors changes the contract even if its signature stays the same.
class TOrsenPlayer2Adaptor : public TOrsenAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenPlayer2")
public:
    using TOrsenAdaptorBase::TOrsenAdaptorBase;

public slots:
    int GetPlaylistIndex(const QString &AName);
    void AddToPlaylistByIndex(int AIndex, const QString &AFilename, const QString &AArtist,
                              const QString &ATitle, const QString &AAlbum, const QString &AGenre,
                              int ALength, const QString &AYear, const QString &ARemix,
                              const QString &ASubtitle, int ABitrate, const QString &AComment,
                              const QString &ATrack, int ARating);
    QString SelectedPlaylistName();
    void DisableUpdates();
    void EnableUpdates();
    void AddFileToPlaylistByIndex(int AIndex, const QString &AFile);
    QString GetUniquePlaylistName(const QString &AName);
    int GetNumberOfEntries(int APLIndex);
    // After the two index inputs come twelve output arguments, which with the returned string make
    // a reply of thirteen values. Their order is that of the fields in IOrsenPlayerService::Entry.
    QString GetEntry(int APLIndex, int AIndex, QString &AArtist, QString &ATitle, QString &AAlbum,
                     QString &AGenre, QString &ARemix, QString &ASubtitle, QString &AComment, int &ARating,
                     QString &AYear, int &ALength, int &ABitrate, QString &ATrack);
    void SetActivePlaylistByNameEx(const QString &APlaylistName, const QString &AInternalName,
                                   const QString &APicture);
    void PlayPlaylist(const QString &AName);
    int GetPlaylistLockStateByIndex(int AIndex);
};

class TOrsenPlayer3Adaptor : public TOrsenAdaptorBase {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenPlayer3")
public:
    using TOrsenAdaptorBase::TOrsenAdaptorBase;

public slots:
    void GotoSongPosition(int APosition);
    void UnregisterClientByName(const QString &AClientName);
    void ShowOrsenWindow();
    QString GetTimeForPosition(int APosition);
    void SetClientUpdates(bool AValue);
    // Has just the flag on the bus; the service's version also takes the caller's unique name,
    // which ties the state to one client.
    void SetClientBusy(bool ABusy);
    // The service gives this member an empty default body, so a player that does not override it
    // still offers the method on the bus.
    void FollowRenamedFile(const QString &AOldFilename, const QString &ANewFilename);
};

// The object at /Player carrying the three adaptors. The bus hands the calling
// context to the adaptors' parent, hence this class.
class TOrsenPlayerHost : public QObject, public QDBusContext {
    Q_OBJECT
public:
    // QObject has to stay the first base of this class, as moc requires. The service comes in as a
    // bare pointer, while parent follows the usual Qt ownership of QObjects.
    explicit TOrsenPlayerHost(IOrsenPlayerService *service, QObject *parent = nullptr);
    // Registers at /Player; does not claim the well-known name. The player
    // passes the session bus: clients are taken only from there.
    bool exportOn(QDBusConnection connection);
};

namespace OrsenBus {

// A callback to a client that nobody waits for: queued and sent without a reply
// being asked for, so a client that hangs cannot hold the player up.
bool NotifyClient(const QDBusConnection &connection, const QString &clientService, const QString &clientPath,
                  const QString &member, const QVariantList &arguments = {});

} // namespace OrsenBus
