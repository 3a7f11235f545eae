/*
 * Stands in for a player where the code under test needs one but only its time matters. A test
 * writes the public field Seconds and the code reads it back through the interface; no other state
 * exists, so no call affects a later one. The remaining methods give fixed neutral answers.
 */
#pragma once

// A player that stands at a given second: GetTimeAsCardinal answers Seconds and
// every other call does nothing.

#include "foundation/gui/OrsenPlayer3.h"

#include <QString>

namespace zvtest {

class TSecondsPlayer : public IOrsenPlayer3 {
public:
    // Nothing here advances it: the time stands still until the test writes another value, and
    // Pause, Next or GotoSongPosition leave it as it is.
    uint Seconds = 0;

    QString AddItemToInternalPlaylist(const QString &, const QString &, const QString &, const QString &,
                                      const QString &, int, const QString &, const QString &, const QString &,
                                      const QString &, const QString &, int, const QString &, const QString &,
                                      int) override
    {
        return {};
    }
    void AddItemToPlaylist(const QString &, const QString &, const QString &, const QString &,
                           const QString &, const QString &, int, const QString &, const QString &,
                           const QString &, int, const QString &, const QString &, int, bool, bool) override
    {
    }
    int AddPlaylist(const QString &, const QString &, const QString &, bool, const QString &) override
    {
        return 0;
    }
    int GetPlaylistLockState(const QString &) override { return 0; }
    uint GetTimeAsCardinal() override { return Seconds; }
    void Next() override {}
    // The same text whatever was called before, even after Pause; the trailing space is part of
    // the answer.
    QString GetPlayerMode() override { return QStringLiteral("Playing: "); }
    void Pause() override {}
    void Previous() override {}
    QString PlayingFilename() override { return {}; }
    int PlaylistCount() override { return 0; }
    QString PlaylistName(int) override { return {}; }
    void RefreshSelectedPlaylist() override {}
    void ReInitActivePlaylist() override {}
    void SetCurrentEntryAndPlay(const QString &) override {}
    void DisableUpdates() override {}
    void EnableUpdates() override {}
    // No name is ever found, which agrees with a PlaylistCount of 0; index 0 would claim a first
    // playlist.
    int GetPlaylistIndex(const QString &) override { return -1; }
    int GetPlaylistLockStateByIndex(int) override { return 0; }
    void PlayPlaylist(const QString &) override {}
    void SetActivePlaylistByNameEx(const QString &, const QString &, const QString &) override {}
    QString GetTimeForPosition(int) override { return {}; }
    void GotoSongPosition(int) override {}
};

} // namespace zvtest
