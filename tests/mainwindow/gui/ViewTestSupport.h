/*
 * Lets view tests watch the program from outside: broadcast events and player calls are written to
 * plain lists that a test reads afterwards. EventRecorder joins the event manager when it is built
 * and leaves it when it is destroyed, so its scope decides what gets recorded. FakeOrsenPlayer3
 * sends its interface calls through note(), which appends to Calls and hands back a fixed answer.
 * FakePlayerLink passes that player on while Connected is true. It only borrows the player, which
 * must therefore outlive the link.
 */
#pragma once

// The views, the summary and the in-place player under test: the environment of
// the list tests (settings, global object, English texts in a fresh home), a
// recorder of broadcast events and a stand-in player behind a stand-in link.

#include "ListTestSupport.h"

#include "foundation/helpers/QtPrinters.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/ZvGlobal.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace viewtest {

// The numbers (and text payloads) of every broadcast while it lives.
class EventRecorder : public IEventListener {
public:
    // Member initialisers run before this body, so m_name is already set when the manager gets the
    // pointer.
    EventRecorder() { EventManager().AddListener(this); }
    // Removal goes by name, not by pointer, so m_name must not change while the recorder is
    // registered.
    ~EventRecorder() override { EventManager().RemoveListener(m_name); }
    QString GetListenerName() const override { return m_name; }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        // Both lists grow by one entry per event, so Events[i] and Texts[i] describe the same
        // broadcast.
        Events.push_back(event);
        // qobject_cast gives null for a null sender and for one of another type; both are recorded
        // as a null text.
        auto *text = qobject_cast<TGeneralEventObject *>(sender);
        Texts << (text ? text->Text : QString());
    }
    int Count(quint8 event) const { return int(std::count(Events.begin(), Events.end(), event)); }
    void Clear()
    {
        Events.clear();
        Texts.clear();
    }

    std::vector<quint8> Events;
    QStringList Texts;

private:
    // A fresh UUID for each recorder lets several live at once without one removing another's
    // registration.
    QString m_name = QUuid::createUuid().toString();
};

// Notes every call as "Member(arguments)"; answers with fixed values.
class FakeOrsenPlayer3 : public IOrsenPlayer3 {
public:
    QStringList Calls;
    QString TimeText = QStringLiteral("01:23");
    QString Mode = QStringLiteral("Stopped: ");

    QString AddItemToInternalPlaylist(const QString &fileName, const QString &, const QString &,
                                      const QString &, const QString &, int, const QString &, const QString &,
                                      const QString &, const QString &, const QString &, int, const QString &,
                                      const QString &, int) override
    {
        return note(QStringLiteral("AddItemToInternalPlaylist(%1)").arg(fileName), QString());
    }
    void AddItemToPlaylist(const QString &playlist, const QString &fileName, const QString &, const QString &,
                           const QString &, const QString &, int, const QString &, const QString &,
                           const QString &, int, const QString &, const QString &, int, bool, bool) override
    {
        // The two-argument arg() fills both markers in one pass, so a playlist name containing
        // "%2" stays as it is. For "Mix" and "a.mp3" the entry is "AddItemToPlaylist(Mix|a.mp3)".
        note(QStringLiteral("AddItemToPlaylist(%1|%2)").arg(playlist, fileName));
    }
    int AddPlaylist(const QString &name, const QString &, const QString &, bool, const QString &) override
    {
        return note(QStringLiteral("AddPlaylist(%1)").arg(name), 0);
    }
    int GetPlaylistLockState(const QString &) override
    {
        return note(QStringLiteral("GetPlaylistLockState"), 0);
    }
    // The 0u matters: note() takes its return type from the answer, and this makes it uint.
    uint GetTimeAsCardinal() override { return note(QStringLiteral("GetTimeAsCardinal"), 0u); }
    void Next() override { note(QStringLiteral("Next")); }
    QString GetPlayerMode() override { return note(QStringLiteral("GetPlayerMode"), Mode); }
    void Pause() override { note(QStringLiteral("Pause")); }
    void Previous() override { note(QStringLiteral("Previous")); }
    QString PlayingFilename() override { return note(QStringLiteral("PlayingFilename"), QString()); }
    int PlaylistCount() override { return note(QStringLiteral("PlaylistCount"), 0); }
    QString PlaylistName(int) override { return note(QStringLiteral("PlaylistName"), QString()); }
    void RefreshSelectedPlaylist() override { note(QStringLiteral("RefreshSelectedPlaylist")); }
    void ReInitActivePlaylist() override { note(QStringLiteral("ReInitActivePlaylist")); }
    void SetCurrentEntryAndPlay(const QString &id) override
    {
        note(QStringLiteral("SetCurrentEntryAndPlay(%1)").arg(id));
    }
    void DisableUpdates() override { note(QStringLiteral("DisableUpdates")); }
    void EnableUpdates() override { note(QStringLiteral("EnableUpdates")); }
    // The answer is -1 for every name, in keeping with PlaylistCount(), which reports 0.
    int GetPlaylistIndex(const QString &) override { return note(QStringLiteral("GetPlaylistIndex"), -1); }
    int GetPlaylistLockStateByIndex(int) override
    {
        return note(QStringLiteral("GetPlaylistLockStateByIndex"), 0);
    }
    void PlayPlaylist(const QString &name) override { note(QStringLiteral("PlayPlaylist(%1)").arg(name)); }
    void SetActivePlaylistByNameEx(const QString &name, const QString &, const QString &) override
    {
        note(QStringLiteral("SetActivePlaylistByNameEx(%1)").arg(name));
    }
    // Position 30 is noted as "GetTimeForPosition(30)", but the answer is TimeText whatever the
    // position.
    QString GetTimeForPosition(int position) override
    {
        return note(QStringLiteral("GetTimeForPosition(%1)").arg(position), TimeText);
    }
    void GotoSongPosition(int position) override
    {
        note(QStringLiteral("GotoSongPosition(%1)").arg(position));
    }

    // The seeks among the calls.
    QStringList Seeks() const { return Calls.filter(QStringLiteral("GotoSongPosition")); }

private:
    void note(const QString &call) { Calls << call; }
    // T is deduced from the answer alone, so each caller must pass a value of the type it returns.
    template <typename T> T note(const QString &call, T answer)
    {
        Calls << call;
        return answer;
    }
};

// The global object's link, holding the stand-in while Connected.
class FakePlayerLink : public IZvPlayerLink {
public:
    explicit FakePlayerLink(FakeOrsenPlayer3 *player) : m_player(player) {}
    bool HasPlayer() const override { return Connected; }
    void SetBusy(bool busy) override { m_busy = busy; }
    bool IsBusy() const override { return m_busy; }
    void Finalize() override {}
    // Depends on the same flag as HasPlayer(), so the two agree; clearing Connected in mid-test
    // makes both report no player.
    IOrsenPlayer3 *ConnectedPlayer() override { return Connected ? m_player : nullptr; }

    bool Connected = true;

private:
    FakeOrsenPlayer3 *m_player;
    bool m_busy = false;
};

} // namespace viewtest
