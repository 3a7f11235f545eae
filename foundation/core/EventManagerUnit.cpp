/*
 * Passes numbered events to the registered listeners, one after another and within the caller's
 * own call. Entries are shared between the live list and the copy a running broadcast walks, so a
 * mark set on one is seen by both.
 */
#include "EventManagerUnit.h"

TAbstractEventManager::TAbstractEventManager() = default;

TAbstractEventManager::~TAbstractEventManager()
{
    Clear();
}

void TAbstractEventManager::Broadcast(quint8 event, QObject *payload)
{
    // Walk a copy taken now: listeners may register or unregister from inside
    // HandleEvent, and a removed one is marked so it is never called again.
    const std::vector<std::shared_ptr<Entry>> snapshot = m_entries;
    for (const auto &entry : snapshot) {
        if (!entry->removed)
            entry->listener->HandleEvent(event, payload);
    }
}

void TAbstractEventManager::AddListener(IEventListener *listener)
{
    if (!listener)
        return;
    m_entries.push_back(std::make_shared<Entry>(Entry{listener}));
}

void TAbstractEventManager::RemoveListener(const QString &name)
{
    const int index = IndexOfListener(name);
    if (index < 0)
        return;
    // Marked before it is erased: a running broadcast still holds the entry, but the listener may
    // be destroyed right after this call.
    m_entries[size_t(index)]->removed = true;
    m_entries.erase(m_entries.begin() + index);
}

int TAbstractEventManager::IndexOfListener(const QString &name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->listener->GetListenerName() == name)
            return int(i);
    }
    return -1;
}

int TAbstractEventManager::Count() const
{
    return int(m_entries.size());
}

// Called from inside HandleEvent, this also ends the running broadcast for the listeners not yet
// reached.
void TAbstractEventManager::Clear()
{
    for (const auto &entry : m_entries)
        entry->removed = true;
    m_entries.clear();
}

TAbstractEventManager &EventManager()
{
    static TAbstractEventManager manager;
    return manager;
}
