#pragma once

// The automation tests' world: the host program (the player's core on the bus), clients
// on connections of their own, and silent MP3 files built as bytes.

#include "foundation/playerlink/PlayerLinkTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace automationtest {

using playerlinktest::introspect;
using playerlinktest::spin;
using playerlinktest::uniqueBusName;
using playerlinktest::waitFor;

// count frames of silent MPEG-1 Layer III (44.1 kHz, 128 kbit/s, 26 ms each).
QByteArray silentMpeg1Frames(int count);
// seconds of silent MPEG-2 Layer III (16 kHz mono, 8 kbit/s): a long file of small size.
QByteArray silentMpeg2Seconds(int seconds);
bool writeFile(const QString &path, const QByteArray &bytes);

// The host program under the test's bus name.
class OrsenHost {
public:
    explicit OrsenHost(QString busName) : m_busName(std::move(busName)) {}
    ~OrsenHost();

    // Starts it and waits until it owns the name.
    bool start(const QStringList &arguments = {});
    // Ends it as the player ends (its exit steps run); false when it did not end.
    bool quit();
    QString uniqueName() const { return m_unique; }
    QString busName() const { return m_busName; }
    QDBusMessage control(const QString &member, const QVariantList &arguments = {}) const;
    // "id:name" of each registered client.
    QStringList clients() const;
    QString errors() const { return m_errors; }

private:
    QString m_busName;
    QString m_unique;
    QProcess m_process;
    mutable QString m_errors;
};

// A call to the player at /Player.
QDBusMessage playerCall(const QDBusConnection &bus, const QString &service, const char *interface,
                        const QString &member, const QVariantList &arguments = {});
// A property of IOrsenPlayer.
QVariant playerProperty(const QDBusConnection &bus, const QString &service, const QString &name);
QDBusMessage setPlayerProperty(const QDBusConnection &bus, const QString &service, const QString &name,
                               const QVariant &value);

// A client with a bus connection of its own, so each has its own unique name.
class TestClient : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenClient")
public:
    TestClient(QString name, QString playerService);
    ~TestClient() override;

    // The id the player gave, or -1 with the error kept in lastError.
    int registerClient();
    QDBusMessage call(const char *interface, const QString &member, const QVariantList &arguments = {});
    QString uniqueName() const { return m_bus.baseService(); }
    QDBusConnection &bus() { return m_bus; }

    // Calls of that member received so far.
    int count(const QString &member) const;
    QStringList calls() const { return m_calls; }
    QString lastOf(const QString &member) const;
    void clear() { m_calls.clear(); }
    QString lastError;

public slots:
    Q_NOREPLY void OnTimerNotification(const QString &elapsed, const QString &total,
                                       const QString &remaining);
    QString GetNextFilename() { return QString(); }
    int GetNextTime() { return 0; }
    Q_NOREPLY void OnPlaylistRebuildNotification();
    Q_NOREPLY void OnCloseNotification();
    Q_NOREPLY void OnUpdateGUINotification();
    Q_NOREPLY void OnNewTrack();
    Q_NOREPLY void OnSetPosition(int position, int maximum);
    Q_NOREPLY void OnBeginClose();
    Q_NOREPLY void OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining);

private:
    void note(const QString &member, const QStringList &values = {});

    QString m_name;
    QString m_playerService;
    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_calls;
};

} // namespace automationtest
