#pragma once

// The playlist manager window as far as the entry list goes: the module's calls
// handed to the panel.

#include "player/core/OrsenModuleInterfaces.h"
#include "player/gui/ContentsEmbedPanel.h"

namespace entrylisttest {

struct PanelManager : IPlaylistManager {
    TContentsEmbedPanel *panel = nullptr;
    void AddPlaylistByID(const QUuid &) override {}
    int WindowState() const override { return 0; }
    void ShowWithState(int) override {}
    void SetManagerVisible(bool) override {}
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    void AddEntryNode(const QUuid &id, int index, bool exists, bool children) override
    {
        panel->AddEntryNode(id, index, exists, children);
    }
    void ClearContents() override { panel->ClearContents(); }
    void RepaintContents() override { panel->RepaintContents(); }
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
