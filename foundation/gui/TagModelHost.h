#pragma once

#include "tagmodel/TagModelServices.h"

#include <QString>

class TRegZelvar;

// A program's side of the tag model's services: prompts as message boxes and the
// hourglass under the program's caption, settings from the settings store, texts
// from the language file. Unattended, a question is answered Cancel, so a write
// that needs the user is skipped. What it installed and still holds goes back to
// the headless defaults when it ends.
class TTagModelHost : public TagModelServices::ISettings,
                      public TagModelServices::IUserInterface,
                      public TagModelServices::IMessageTexts {
public:
    // Without a settings store the tag model's own defaults are answered.
    explicit TTagModelHost(TRegZelvar *settings, const QString &caption = QStringLiteral("Zelvar 2"));
    ~TTagModelHost() override;
    TTagModelHost(const TTagModelHost &) = delete;
    TTagModelHost &operator=(const TTagModelHost &) = delete;

    // Every service, and the player control when given, for the whole process.
    void Install(TagModelServices::IPlayerControl *player);
    // The prompts and the hourglass alone, for a program that sets its tag
    // settings and its player control itself (the player).
    void InstallUserInterface();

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
    TagModelServices::TPromptResult ask(const QString &text, int buttons) const;

    TRegZelvar *m_settings;
    QString m_caption;
    int m_busy = 0;
    bool m_servicesInstalled = false;
    bool m_userInterfaceInstalled = false;
    TagModelServices::IPlayerControl *m_player = nullptr;
};
