#pragma once

// What the tag tools' tests run in: a fresh home, the tag model's services
// answered by script, the tools' host filled with recorders (progress window,
// record refreshes, album details, the player), the events and messages
// recorded. Everything is put back when the fixture goes.

#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"

#include "tools/core/TagToolsHost.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/UpdateSelectionItem.h"
#include "platform/KeyStore.h"
#include "support/TestEnv.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"
#include "tagmodel/cachehandler/CacheFakes.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tagtools {

class RecordingProgress : public IJobProgress {
public:
    QList<int> Kinds;
    int Total = -1;
    QStringList Texts;
    int Closes = 0;
    void ShowProgress(int kind, bool) override { Kinds << kind; }
    void SetProgressRange(int total, int, const QString &) override { Total = total; }
    void SetProgress(int, const QString &text) override { Texts << text; }
    void CloseProgress() override { ++Closes; }
};

class EventRecorder : public IEventListener {
public:
    EventRecorder() { EventManager().AddListener(this); }
    ~EventRecorder() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("tag tools test"); }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        Events << event;
        if (auto *item = qobject_cast<TUpdateSelectionItem *>(sender))
            SelectionKinds << item->Kind;
    }
    QList<int> Events;
    QList<int> SelectionKinds;
};

class CountingUi : public mp3fixture::ScriptedUi {
public:
    int Busy = 0;
    void beginBusy() override { ++Busy; }
};

class Fixture : public ::testing::Test {
protected:
    Fixture()
    {
        settings.cachePath = home.file(QStringLiteral("cache"));
        QDir().mkpath(settings.cachePath);
        QDir().mkpath(home.file(QStringLiteral("music")));
        TTagToolsHost &host = TagToolsHost();
        host.Progress = [this] { return &progress; };
        host.ClearTempLists = [this] { ++tempListClears; };
        host.RefreshFileRecord = [this](const QString &file) { refreshed << file; };
        host.UpdateAlbumDetails = [this](const QStringList &files) { albumDetails << files; };
        host.ProcessEvents = [this] { ++eventPumps; };
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { messages << text; });
    }
    ~Fixture() override
    {
        TagToolsHost() = TTagToolsHost();
        MessageService::setHandler({});
        SetFreeDiskSpaceProbeForTests({});
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(QStringLiteral("music/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }
    QByteArray bytes(const QString &path) const { return zvtest::readAll(path); }
    // The side files left in the tag-cache folder (none after any batch).
    QStringList leftoverSideFiles() const { return mp3fixture::folderEntries(settings.cachePath); }

    zvtest::ScopedHome home;
    CountingUi ui;
    cachefakes::CacheSettings settings;
    TagModelServices::ScopedServices services{&settings, &ui};
    RecordingProgress progress;
    EventRecorder events;
    int tempListClears = 0;
    int eventPumps = 0;
    QStringList refreshed;
    QList<QStringList> albumDetails;
    QStringList messages;
};

// The settings account of the fixture's home made, so that a test can set what
// a user sets; the key store forgets it again when the scope ends.
class SettingsAccount {
public:
    SettingsAccount()
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
    }
    ~SettingsAccount()
    {
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }
    SettingsAccount(const SettingsAccount &) = delete;
    SettingsAccount &operator=(const SettingsAccount &) = delete;
};

} // namespace tagtools
