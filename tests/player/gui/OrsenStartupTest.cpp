#include "player/gui/OrsenStartup.h"
#include "player/gui/OrsenActions.h"

#include "player/core/OrsenDataModule.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"

#include "player/OrsenTestEnv.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The splash and main window the window work will hand in, as plain widgets; the
// window makes the data module as the real one does.
class OrsenStartupTest : public ::testing::Test {
protected:
    void install()
    {
        TOrsenStartup::setSplashFactory([this] {
            ++m_splashes;
            auto *splash = new QWidget;
            splash->setObjectName(QStringLiteral("OrsenSplash"));
            return splash;
        });
        TOrsenStartup::setMainWindowFactory([this] {
            ++m_windows;
            m_splashShownBeforeWindow = TOrsenStartup::Splash() && TOrsenStartup::Splash()->isVisible();
            auto *window = new QWidget;
            window->setObjectName(QStringLiteral("OrsenMainForm"));
            TOrsenHost host;
            host.MakeActions = TOrsenActions::Make;
            m_module = new TOrsenDataModule(window, std::move(host));
            TOrsenDataModule::SetInstance(m_module);
            return window;
        });
    }
    void TearDown() override
    {
        TOrsenStartup::setSplashFactory({});
        TOrsenStartup::setMainWindowFactory({});
        TTranslationEngine::Create()->LoadLanguageFile(QString());
    }

    int m_splashes = 0;
    int m_windows = 0;
    bool m_splashShownBeforeWindow = false;
    TOrsenDataModule *m_module = nullptr;
};

TEST_F(OrsenStartupTest, WithoutTheBaseSkinNothingIsCreated)
{
    orsentest::OrsenWorld world(false);
    install();
    EXPECT_EQ(TOrsenStartup::Execute(), TOrsenStartup::ExitCheckFailed);
    ASSERT_EQ(world.Count(TMessageKind::Error), 1) << world.AllTexts().toStdString();
    EXPECT_EQ(world.Messages.back().text, QStringLiteral("Main Skin not found. Orsen could not be started."));
    EXPECT_EQ(world.Messages.back().caption, QStringLiteral("Orsen"));
    EXPECT_EQ(m_splashes, 0);
    EXPECT_EQ(m_windows, 0);
    EXPECT_FALSE(QFileInfo::exists(world.DataFolder() + QStringLiteral("/playlists.ops")));
    EXPECT_FALSE(QFileInfo::exists(world.SettingsFile()));
}

TEST_F(OrsenStartupTest, TheSplashGivesWayToTheMainWindow)
{
    orsentest::OrsenWorld world;
    install();
    // Held here, the start's engine outlives the start.
    const auto engine = TTranslationEngine::Create();
    // Looks once the loop runs with the main window up; quits in any case.
    bool checked = false;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
        if (!TOrsenStartup::MainWindow() && ++ticks < 500)
            return;
        poll.stop();
        checked = true;
        EXPECT_EQ(TOrsenStartup::Splash(), nullptr);
        EXPECT_TRUE(TOrsenStartup::MainWindow() && TOrsenStartup::MainWindow()->isVisible());
        // The store named by the machine-wide settings exists from the start.
        EXPECT_TRUE(QFileInfo::exists(world.DataFolder() + QStringLiteral("/playlists.ops")));
        // The slogan is the main window's title alone: as the display name it would end
        // every window's title.
        EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(TOrsenStartup::ApplicationTitle()));
        qApp->quit();
    });
    poll.start(10);
    EXPECT_EQ(TOrsenStartup::Execute(), TOrsenStartup::ExitOk);
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_splashes, 1);
    EXPECT_TRUE(m_splashShownBeforeWindow);
    EXPECT_EQ(m_windows, 1);
    EXPECT_EQ(TOrsenStartup::MainWindow(), nullptr);
    // The module went with its window and saved its settings.
    EXPECT_TRUE(QFileInfo::exists(world.SettingsFile()));
    EXPECT_EQ(engine->LanguageFile(), world.Resources() + QStringLiteral("/languages/english.etf"));
    EXPECT_EQ(world.Count(TMessageKind::Error) + world.Count(TMessageKind::Warning), 0)
        << world.AllTexts().toStdString();
}

TEST_F(OrsenStartupTest, WithoutAMainWindowTheStartSaysItIsNotAvailableYet)
{
    orsentest::OrsenWorld world;
    EXPECT_EQ(TOrsenStartup::Execute(), TOrsenStartup::ExitCheckFailed);
    ASSERT_EQ(world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(world.Messages.back().text.contains(QStringLiteral("not available yet")));
    EXPECT_FALSE(QFileInfo::exists(world.SettingsFile()));
}

// What the start has to say (here what the data module says of a missing sound device) comes
// once the main window stands: at a login nobody may be there to press OK yet, and the window,
// and with it the player's bus name, must not wait for that.
TEST_F(OrsenStartupTest, WhatTheStartHasToSayComesOnceTheMainWindowStands)
{
    orsentest::OrsenWorld world;
    TOrsenStartup::setMainWindowFactory([] {
        MessageService::Show(TMessageKind::Information, QStringLiteral("Could not find a proper output device."));
        auto *window = new QWidget;
        window->setObjectName(QStringLiteral("OrsenMainForm"));
        return window;
    });
    // The boxes themselves, not the world's record of the messages.
    MessageService::setHandler({});
    const MessageService::Presenter boxes = MessageService::presenter();
    int shown = 0;
    bool windowFirst = false;
    MessageService::setPresenter([&](TMessageKind, const QString &, const QString &text) {
        ++shown;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Could not find a proper output device.")));
        windowFirst = TOrsenStartup::MainWindow() && TOrsenStartup::MainWindow()->isVisible();
        qApp->quit();
    });
    // Ends the loop in any case.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { qApp->quit(); });
    bound.start(20000);
    EXPECT_EQ(TOrsenStartup::Execute(), TOrsenStartup::ExitOk);
    bound.stop();
    MessageService::setPresenter(boxes);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(windowFirst);
}

} // namespace
