#pragma once

#include "foundation/gui/TagModelHost.h"

// The tag model's message boxes and hourglass in the player, under its own caption.
// Installed for the life of the object; the headless answers come back afterwards.
class TOrsenTagModelUi final : public TTagModelUserInterface {
public:
    TOrsenTagModelUi();
    ~TOrsenTagModelUi() override;
};
