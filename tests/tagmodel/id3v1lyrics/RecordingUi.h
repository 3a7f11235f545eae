/*
 * Stands in for the user interface in tests: messages are appended in call order to two public
 * lists that a test can check or clear, and both prompts answer Cancel at once, so nothing waits
 * for input.
 */
#pragma once

#include "tagmodel/TagModelServices.h"

#include <QStringList>

// Collects the messages the tag model would show.
class RecordingUi : public TagModelServices::IUserInterface
{
public:
    void showError(const QString &text) override { errors.append(text); }
    void showInformation(const QString &text) override { infos.append(text); }
    TagModelServices::TPromptResult askRetryCancel(const QString &) override
    {
        return TagModelServices::TPromptResult::Cancel;
    }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &) override
    {
        return TagModelServices::TPromptResult::Cancel;
    }
    void beginBusy() override {}
    void endBusy() override {}

    QStringList errors;
    QStringList infos;
};
