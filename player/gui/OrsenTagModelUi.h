#pragma once

#include "tagmodel/TagModelServices.h"

// The tag model's message boxes and hourglass in the player, under its own caption.
// Installed for the life of the object; the headless answers come back afterwards.
class TOrsenTagModelUi final : public TagModelServices::IUserInterface {
public:
    TOrsenTagModelUi();
    ~TOrsenTagModelUi() override;
    TOrsenTagModelUi(const TOrsenTagModelUi &) = delete;
    TOrsenTagModelUi &operator=(const TOrsenTagModelUi &) = delete;

    void showError(const QString &text) override;
    void showInformation(const QString &text) override;
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override;
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override;
    void beginBusy() override;
    void endBusy() override;

private:
    int m_busy = 0;
};
