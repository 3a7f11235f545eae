#pragma once

// The settings dialog's tests run in a fresh home with the installed defaults
// copied into the user's settings, the English texts, the messages recorded and
// the program's library folders pointed at a folder of the test.

#include "tools/gui/SettingsForm.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/gui/ToolFactory.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace settingstest {

class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount(); // copies the installed defaults in
        TZvGlobal::Create();
        engine = TTranslationEngine::Create();
        engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(engine->IsLoaded()) << "build zv_resources first";
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { messages << text; });
        ASSERT_TRUE(libraries.isValid());
        TStartupManager::setLibraryFolders({libraries.path()});
        InstallSettingsDialog();
    }
    void TearDown() override
    {
        ToolFactory().Reset();
        TStartupManager::setLibraryFolders({});
        MessageService::setHandler({});
        TZvGlobal::Destroy();
        engine.reset();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }

    TRegZelvar &settings() { return ZvGlobal()->Settings(); }
    QString userFile() const { return KeyStore::hiveFile(RegistryHive::CurrentUser); }
    // A fresh read of the user's settings file, past this process's cache.
    static void forgetCache() { KeyStore::resetCache(); }

    // Opens the dialog at the page; act runs once it is shown, and the dialog is
    // cancelled unless act closed it. The modal result.
    static int executeAtPage(TSettingsForm &form, int page, const std::function<void(TSettingsForm &)> &act)
    {
        bool ran = false;
        QTimer::singleShot(0, &form, [&form, &act, &ran] {
            act(form);
            ran = true;
            if (form.isVisible())
                form.reject();
        });
        const int result = form.ExecuteAtPage(page);
        EXPECT_TRUE(ran);
        return result;
    }

    zvtest::ScopedHome home;
    std::shared_ptr<TTranslationEngine> engine;
    QStringList messages;
    QTemporaryDir libraries;
};

} // namespace settingstest
