#pragma once

#include "player/core/OrsenModuleInterfaces.h"

#include <QUuid>

// A playlist manager without a window: the tests' managers override only what they watch.
struct QuietPlaylistManager : IPlaylistManager {
    void AddPlaylistByID(const QUuid &) override {}
    int WindowState() const override { return 0; }
    void ShowWithState(int) override {}
    void SetManagerVisible(bool) override {}
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    int Width() const override { return 0; }
    int Height() const override { return 0; }
};
