#pragma once

#include "tagmodel/TagModelServices.h"

class TOrsenDataModule;

// The tag model's settings and player as the player sets them: ID3v2.4, read-only
// files written, 2048 bytes of padding, side files in the player's temp folder,
// and the data module as the player a writer stops. Installed while it lives.
class TOrsenTagModelServices final : public TagModelServices::ISettings,
                                     public TagModelServices::IPlayerControl {
public:
    explicit TOrsenTagModelServices(TOrsenDataModule &module);
    ~TOrsenTagModelServices() override;

    bool readBool(const QString &name, bool defaultValue) override;
    int readInteger(const QString &name, int defaultValue) override;
    QString readString(const QString &name, const QString &defaultValue) override;
    bool isPlayerBuild() const override { return true; }

    // Only a file the engine holds open counts: a stopped one is free to write.
    QString playingFileName() override;
    // The main window's stop action, or the module's stop without a window.
    void stop() override;

private:
    TOrsenDataModule &m_module;
};
