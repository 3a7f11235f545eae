#pragma once

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/PlayerUpdateItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <vector>

namespace playerlinktest {

// Runs the event loop until pred holds or the time is up; the final answer of pred.
bool waitFor(const std::function<bool()> &pred, int milliseconds);
// Runs the event loop for the given time.
void spin(int milliseconds);

// A bus name no other test process uses.
QString uniqueBusName();

// The members of each interface of an introspection document, one canonical
// text per member (name, argument types by direction, access, no-reply mark).
QMap<QString, QSet<QString>> interfaceMembers(const QString &introspectionXml);

// Introspects an object without blocking the event loop (the object may live
// in this very process).
QString introspect(const QString &service, const QString &path);

// The fields of a TPlayerUpdateItem at the time of the broadcast.
struct ItemSnapshot {
    QString PlayerMode, ActivePlaylist, PlayingFile, ElapsedTime, RemainingTime, TotalTime;
    qint32 Position = 0;
    qint32 Length = 0;
    QString Artist, Title;
};

struct EventRecord {
    quint8 event;
    bool hasItem = false;
    ItemSnapshot item;
};

class Recorder : public IEventListener {
public:
    Recorder();
    ~Recorder() override;
    QString GetListenerName() const override { return m_name; }
    void HandleEvent(quint8 event, QObject *sender) override;

    std::vector<quint8> numbers() const;
    int count(quint8 event) const;
    const EventRecord *last(quint8 event) const;

    std::vector<EventRecord> records;
    std::function<void(quint8)> onEvent;

private:
    QString m_name;
};

// The stand-in player in its own process.
class FakePlayer {
public:
    explicit FakePlayer(QString busName) : m_busName(std::move(busName)) {}
    ~FakePlayer();

    // Starts the program and waits until it owns the bus name.
    bool start(int delayMs = 0);
    // Attaches to a player started by someone else (the link) once it owns the name.
    bool attach(int timeoutMs);
    void kill();

    QString uniqueName() const { return m_unique; }
    QDBusMessage control(const QString &member, const QVariantList &args = {}) const;
    QStringList calls() const;
    QStringList callsNamed(const QString &member) const;
    QStringList clients() const;

private:
    QString m_busName;
    QString m_unique;
    QProcess m_process;
};

} // namespace playerlinktest
