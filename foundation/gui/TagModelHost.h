#pragma once

#include "tagmodel/TagModelServices.h"

class TRegZelvar;

// The program's side of the tag model's services: settings from the settings
// store, prompts as message boxes, texts from the language file. The player
// control is the player link itself.
class TTagModelHost : public TagModelServices::ISettings,
                      public TagModelServices::IUserInterface,
                      public TagModelServices::IMessageTexts {
public:
    explicit TTagModelHost(TRegZelvar *settings);
    ~TTagModelHost() override;

    // Installs this object (and the player control, when given) for the whole
    // process; the destructor restores the headless defaults.
    void Install(TagModelServices::IPlayerControl *player);

    bool readBool(const QString &name, bool defaultValue) override;
    int readInteger(const QString &name, int defaultValue) override;
    QString readString(const QString &name, const QString &defaultValue) override;

    void showError(const QString &text) override;
    void showInformation(const QString &text) override;
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override;
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override;
    void beginBusy() override;
    void endBusy() override;

    QString miscText(int number) override;

private:
    TRegZelvar *m_settings;
    bool m_installed = false;
    int m_busy = 0;
};
