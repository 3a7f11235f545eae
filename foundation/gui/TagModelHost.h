#pragma once

#include "tagmodel/TagModelServices.h"

#include <QString>

class TRegZelvar;

// The tag model's message boxes and hourglass under a program's caption. Unattended,
// a question is answered Cancel, so a write that needs the user is skipped.
class TTagModelUserInterface : public TagModelServices::IUserInterface {
public:
    explicit TTagModelUserInterface(const QString &caption) : m_caption(caption) {}
    ~TTagModelUserInterface() override;
    TTagModelUserInterface(const TTagModelUserInterface &) = delete;
    TTagModelUserInterface &operator=(const TTagModelUserInterface &) = delete;

    void showError(const QString &text) override;
    void showInformation(const QString &text) override;
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override;
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override;
    void beginBusy() override;
    void endBusy() override;

private:
    TagModelServices::TPromptResult ask(const QString &text, int buttons) const;

    QString m_caption;
    int m_busy = 0;
};

// The program's side of the tag model's services: settings from the settings
// store, prompts as message boxes, texts from the language file. The player
// control is the player link itself.
class TTagModelHost : public TagModelServices::ISettings,
                      public TTagModelUserInterface,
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

    QString miscText(int number) override;

private:
    TRegZelvar *m_settings;
    bool m_installed = false;
};
