/*
 * Offers a playlist object to other programs over D-Bus. Publish() claims the object path and then
 * the service name, and Withdraw() gives both back. The exported slots pass their call on to the
 * playlist object and hand its result to answer(), which reports a failure to a bus caller. Items
 * that arrive over the bus must first pass RefusalOf().
 */
#include "PlaylistObjectBus.h"

#include "platform/dbus/OrsenBusNames.h"
#include "playlistobject/OrsenPlaylistObject.h"
#include "tagmodel/RatingNames.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>

#include <sys/stat.h>

namespace {

// More than any audio stream carries (uncompressed 32-bit, 384 kHz, 8 channels).
constexpr int kMaxBitrate = 100000;

} // namespace

QString TPlaylistObjectBusAdaptor::ServiceName()
{
    // An unset variable and an empty one both lead to the default name.
    const QString fromEnvironment = qEnvironmentVariable(kServiceNameVariable);
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultServiceName) : fromEnvironment;
}

// QDBusConnection has no default constructor, so the member needs some connection here; Publish()
// assigns the real one before it is used.
TPlaylistObjectBusAdaptor::TPlaylistObjectBusAdaptor(IOrsenPlaylistAutoObject *object, QObject *parent)
    : QObject(parent), m_object(object), m_connection(QString())
{
}

TPlaylistObjectBusAdaptor::~TPlaylistObjectBusAdaptor()
{
    Withdraw();
}

bool TPlaylistObjectBusAdaptor::Publish(const QDBusConnection &connection, QString &why)
{
    // An earlier publication is given up first, even if the new attempt then fails.
    Withdraw();
    if (!connection.isConnected()) {
        why = connection.lastError().message();
        if (why.isEmpty())
            why = QStringLiteral("no session bus");
        return false;
    }
    m_connection = connection;
    // The name is kept so that Withdraw() releases the one registered here, even if the
    // environment changes in between.
    m_serviceName = ServiceName();
    // The path comes before the name, so a client that sees the name appear already finds the
    // object behind it.
    if (!m_connection.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAllSlots)) {
        why = QStringLiteral("the object path %1 is taken").arg(QLatin1String(kObjectPath));
        return false;
    }
    // Another running program holds the name: it stays the one others find.
    QDBusConnectionInterface *bus = m_connection.interface();
    const auto reply = bus ? bus->registerService(m_serviceName, QDBusConnectionInterface::DontQueueService,
                                                   QDBusConnectionInterface::DontAllowReplacement)
                           : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>();
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        why = reply.isValid() ? QStringLiteral("the name %1 is taken").arg(m_serviceName) : reply.error().message();
        // Withdraw() does nothing until m_published is set, so the path has to be released here.
        m_connection.unregisterObject(QLatin1String(kObjectPath));
        return false;
    }
    m_published = true;
    return true;
}

void TPlaylistObjectBusAdaptor::Withdraw()
{
    // This makes repeated calls harmless, such as the one from the destructor after an explicit
    // withdrawal.
    if (!m_published)
        return;
    m_published = false;
    m_connection.unregisterService(m_serviceName);
    m_connection.unregisterObject(QLatin1String(kObjectPath));
}

void TPlaylistObjectBusAdaptor::answer(bool ok, const QString &message)
{
    // An error reply is possible only while a bus call is being handled, and it replaces the
    // slot's normal return value. A direct caller in the same process gets no message from here.
    if (!ok && calledFromDBus())
        sendErrorReply(QLatin1String(OrsenBus::kErrorFailed), message);
}

int TPlaylistObjectBusAdaptor::PlaylistCount()
{
    int count = 0;
    const TOrsenResult result = m_object->PlaylistCount(count);
    answer(result.Ok, result.Message);
    return count;
}

QString TPlaylistObjectBusAdaptor::PlaylistName(int AIndex)
{
    QString name;
    const TOrsenResult result = m_object->PlaylistName(AIndex, name);
    answer(result.Ok, result.Message);
    return name;
}

void TPlaylistObjectBusAdaptor::AddPlaylist(const QString &AName, const QString &AInternalName,
                                            const QString &AComment, const QString &APicture)
{
    const TOrsenResult result = m_object->AddPlaylist(AName, AInternalName, AComment, APicture);
    answer(result.Ok, result.Message);
}

// Returns the reason for refusing an item, or an empty string if it may be added. The checks run
// in order and the first failure is the one reported.
QString TPlaylistObjectBusAdaptor::RefusalOf(const QString &fileName, int length, int bitrate, int rating)
{
    if (fileName.isEmpty())
        return QStringLiteral("No file name was given.");
    if (!fileName.startsWith(QLatin1Char('/')))
        return QStringLiteral("\"%1\" is not an absolute file name.").arg(fileName);
    // stat() opens nothing, so it cannot hang on a pipe. A name that is not there may
    // stand for a file on a disk that is not mounted, as playlists keep them.
    struct stat info {};
    // stat() follows links, so a link to a regular file passes and a link to a directory is
    // refused. If stat() fails, the name passes this test.
    if (::stat(QFile::encodeName(fileName).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\" is not a regular file.").arg(fileName);
    if (length < 0)
        return QStringLiteral("The length %1 is out of range (0 or more seconds).").arg(length);
    // Both limits are allowed: 100000 passes and 100001 is refused. The stream named at the
    // constant needs 32 x 384000 x 8 bits a second, or 98304 kbit/s, which fits.
    if (bitrate < 0 || bitrate > kMaxBitrate)
        return QStringLiteral("The bit rate %1 is out of range (0 to %2 kbit/s).")
            .arg(bitrate)
            .arg(kMaxBitrate);
    if (rating < 0 || rating > RatingNames::kMaxRating)
        return QStringLiteral("The rating %1 is out of range (0 to %2).")
            .arg(rating)
            .arg(RatingNames::kMaxRating);
    return QString();
}

void TPlaylistObjectBusAdaptor::AddItemToPlaylist(const QString &APlaylistName, const QString &AFilename,
                                                  const QString &AArtist, const QString &ATitle,
                                                  const QString &AAlbum, const QString &AGenre, int ALength,
                                                  int AYear, const QString &ARemix, const QString &ASubtitle,
                                                  int ABitrate, const QString &AComment, const QString &ATrack,
                                                  int ARating, bool AExistCheck, bool AHasSubtracks)
{
    // Only bus calls are checked; a direct call goes straight to the playlist object. A refused
    // item returns before that object is touched, and its InvalidArgs error lets the client tell
    // bad arguments from a failed operation.
    if (calledFromDBus()) {
        const QString refusal = RefusalOf(AFilename, ALength, ABitrate, ARating);
        if (!refusal.isEmpty()) {
            sendErrorReply(QDBusError::InvalidArgs, refusal);
            return;
        }
    }
    const TOrsenResult result =
        m_object->AddItemToPlaylist(APlaylistName, AFilename, AArtist, ATitle, AAlbum, AGenre, ALength, AYear,
                                    ARemix, ASubtitle, ABitrate, AComment, ATrack, ARating, AExistCheck,
                                    AHasSubtracks);
    answer(result.Ok, result.Message);
}

void TPlaylistObjectBusAdaptor::SavePlaylist()
{
    const TOrsenResult result = m_object->SavePlaylist();
    answer(result.Ok, result.Message);
}

void TPlaylistObjectBusAdaptor::ReReadPlaylist()
{
    const TOrsenResult result = m_object->ReReadPlaylist();
    answer(result.Ok, result.Message);
}

int TPlaylistObjectBusAdaptor::GetPlaylistLockState(const QString &APlaylistName)
{
    // The state starts at 0, so a direct caller gets a defined value even if the call fails
    // without setting it.
    int state = 0;
    const TOrsenResult result = m_object->GetPlaylistLockState(APlaylistName, state);
    answer(result.Ok, result.Message);
    return state;
}
