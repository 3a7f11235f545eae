#pragma once

#include "EventNumbers.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Parts of the program that do not know each other exchange numbered
// notifications through one broadcaster. A payload is any QObject (listeners
// qobject_cast it); the poster owns it and frees it after the broadcast.

class IEventListener {
public:
    virtual ~IEventListener() = default;
    // Unique among the registered listeners; removal goes by this name.
    virtual QString GetListenerName() const = 0;
    virtual void HandleEvent(quint8 event, QObject *sender) = 0;
};

class TAbstractEventManager {
public:
    TAbstractEventManager();
    ~TAbstractEventManager();
    TAbstractEventManager(const TAbstractEventManager &) = delete;
    TAbstractEventManager &operator=(const TAbstractEventManager &) = delete;

    // Calls every listener registered when the broadcast starts, in registration
    // order. One added meanwhile waits for the next broadcast; one removed
    // meanwhile is not called any more.
    void Broadcast(quint8 event, QObject *payload = nullptr);

    // No duplicate check: a listener added twice is called twice. The list does
    // not own the listener, which removes itself before it is destroyed.
    void AddListener(IEventListener *listener);
    // The first listener of that name (exact, case-sensitive); nothing when none.
    void RemoveListener(const QString &name);
    int IndexOfListener(const QString &name) const;
    int Count() const;
    void Clear();

private:
    struct Entry {
        IEventListener *listener;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
};

// The program's one broadcaster; lives from first use to the end of the process.
TAbstractEventManager &EventManager();

// Payloads of this unit; the poster creates and frees them.
class TTextNotificationItem : public QObject {
    Q_OBJECT
public:
    TTextNotificationItem(const QString &text1, const QString &text2, QObject *parent = nullptr)
        : QObject(parent), Text1(text1), Text2(text2)
    {
    }
    QString Text1;
    QString Text2;
};

class TPointObject : public QObject {
    Q_OBJECT
public:
    explicit TPointObject(qint32 x = 0, qint32 y = 0, QObject *parent = nullptr) : QObject(parent), X(x), Y(y)
    {
    }
    qint32 X;
    qint32 Y;
};

class TGeneralEventObject : public QObject {
    Q_OBJECT
public:
    explicit TGeneralEventObject(const QString &text = QString(), QObject *parent = nullptr)
        : QObject(parent), Text(text)
    {
    }
    QString Text;
};

// Event 51: the quick tag editor's four options as one editor has them now.
class TQTESettingsEventObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool SaveID3v1 = false;
    bool MergeWithExisting = false;
    bool UseCapitalizer = false;
    bool AutoSetSortOrder = false;
};
