#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

class IOrsenPlaylistAutoObject;

// The main program's playlist object on the session bus, where the other programs
// of the suite look for the running one: the well-known name
// "com.calverin.OrsenPlaylistObject" (tests give another through
// ZV_PLAYLIST_OBJECT_BUS_NAME), the object "/PlaylistObject" with the interface
// "com.calverin.Orsen.IOrsenPlaylistAutoObject". A member that fails answers
// with the error "com.calverin.Orsen.Error.Failed" and the object's message.
//
// Callers on the bus are any program of the session: AddItemToPlaylist takes only
// an absolute name of a regular file (or of one not there now, as on a disk that is
// not mounted) and values in their ranges, and answers anything else with
// "org.freedesktop.DBus.Error.InvalidArgs" before the object sees it, so no caller
// can make the program open a pipe or a device and wait on it.
class TPlaylistObjectBusAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenPlaylistAutoObject")
public:
    static constexpr const char *kDefaultServiceName = "com.calverin.OrsenPlaylistObject";
    static constexpr const char *kServiceNameVariable = "ZV_PLAYLIST_OBJECT_BUS_NAME";
    static constexpr const char *kObjectPath = "/PlaylistObject";

    static QString ServiceName();

    // object stays the caller's and outlives the adaptor.
    explicit TPlaylistObjectBusAdaptor(IOrsenPlaylistAutoObject *object, QObject *parent = nullptr);
    ~TPlaylistObjectBusAdaptor() override;

    // Exports the object and takes the name on the connection; false with the
    // bus's reason when either fails (nothing stays registered then).
    bool Publish(const QDBusConnection &connection, QString &why);
    // Gives the name and the object up again.
    void Withdraw();
    bool IsPublished() const { return m_published; }

public slots:
    int PlaylistCount();
    QString PlaylistName(int AIndex);
    void AddPlaylist(const QString &AName, const QString &AInternalName, const QString &AComment,
                     const QString &APicture);
    void AddItemToPlaylist(const QString &APlaylistName, const QString &AFilename, const QString &AArtist,
                           const QString &ATitle, const QString &AAlbum, const QString &AGenre, int ALength,
                           int AYear, const QString &ARemix, const QString &ASubtitle, int ABitrate,
                           const QString &AComment, const QString &ATrack, int ARating, bool AExistCheck,
                           bool AHasSubtracks);
    void SavePlaylist();
    void ReReadPlaylist();
    int GetPlaylistLockState(const QString &APlaylistName);

    // Why the bus refuses these arguments of AddItemToPlaylist; empty when it takes them.
    static QString RefusalOf(const QString &fileName, int length, int bitrate, int rating);

private:
    // An error reply when the object failed.
    void answer(bool ok, const QString &message);

    IOrsenPlaylistAutoObject *m_object;
    QDBusConnection m_connection;
    QString m_serviceName;
    bool m_published = false;
};
