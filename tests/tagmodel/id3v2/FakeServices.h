/*
 * Stands in for the user interface in tests: messages collect in two lists a test can inspect, and
 * both prompts answer Cancel at once, so nothing waits for a user or goes round a retry loop.
 */
#pragma once

#include "tagmodel/TagModelServices.h"

#include <QStringList>

// Records the messages the tag model shows instead of logging them.
class RecordingUi : public TagModelServices::IUserInterface {
public:
    QStringList errors;
    QStringList infos;
    void showError(const QString &text) override { errors << text; }
    void showInformation(const QString &text) override { infos << text; }
    TagModelServices::TPromptResult askRetryCancel(const QString &) override { return TagModelServices::TPromptResult::Cancel; }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &) override { return TagModelServices::TPromptResult::Cancel; }
    void beginBusy() override {}
    void endBusy() override {}
};
