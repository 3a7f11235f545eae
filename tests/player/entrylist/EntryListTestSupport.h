/*
 * Forwards entry, repaint, status and progress calls straight to a TContentsEmbedPanel,
 * synchronously and with arguments unchanged, so the panel sees them in the order they were made.
 */
#pragma once

// The playlist manager window as far as the entry list goes: the module's calls
// handed to the panel.

#include "player/QuietPlaylistManager.h"
#include "player/core/OrsenModuleInterfaces.h"
#include "player/gui/ContentsEmbedPanel.h"

namespace entrylisttest {

struct PanelManager : QuietPlaylistManager {
    // Not owned, and null until the test sets it; the overrides dereference it unchecked, so set
    // it before the first call and keep the panel alive until the last.
    TContentsEmbedPanel *panel = nullptr;
    void AddEntryNode(const QUuid &id, int index, bool exists, bool children) override
    {
        panel->AddEntryNode(id, index, exists, children);
    }
    void ClearContents() override { panel->ClearContents(); }
    void RepaintContents() override { panel->RepaintContents(); }
    // The one override whose name differs from its target: a refresh becomes a load of the
    // selected playlist.
    void RefreshSelectedPlaylist() override { panel->LoadSelectedPlaylist(); }
    void SetStatusText(const QString &text) override { panel->SetStatusText(text); }
    void StartProgress(int maximum) override { panel->StartProgress(maximum); }
    void ShowProgress(int index, int total, const QString &file) override
    {
        panel->ShowProgress(index, total, file);
    }
    void EndProgress() override { panel->EndProgress(); }
    void BeginContentsUpdate() override { panel->BeginContentsUpdate(); }
    void EndContentsUpdate() override { panel->EndContentsUpdate(); }
};

} // namespace entrylisttest
