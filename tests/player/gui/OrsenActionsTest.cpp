/*
 * Checks the player's action set against a real data module: names, shortcuts, translated texts,
 * what a trigger does to settings, buttons and playlist manager, and how loaded plug-ins change
 * the menu. The fixture hands TOrsenActions::Make to the host, so the module builds the actions
 * itself and the tests reach them through Actions(). Plug-in tests fill the module's plug-in
 * folder before they call LoadPlugins. The last two tests need no module and cover picture
 * fitting, the mail address and the help file.
 */
#include "player/gui/OrsenActions.h"

#include "player/core/OrsenDataModule.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/GuiHelpers.h"

#include "player/OrsenTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QLibrary>
#include <QMenu>
#include <QPalette>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window's buttons as real buttons: a state set by the module must not click them.
struct ButtonWindow : IOrsenMainFormInterface {
    QToolButton manager, shuffle, continuous;
    // Counts toggled signals, so a button set without a signal blocker raises it just as a mouse
    // click would.
    int clicks = 0;
    ButtonWindow()
    {
        // The buttons must be checkable first: Qt ignores setChecked on a button that is not.
        for (QToolButton *b : {&manager, &shuffle, &continuous}) {
            b->setCheckable(true);
            QObject::connect(b, &QToolButton::toggled, [this] { ++clicks; });
        }
    }
    // The blocker lives to the end of the function, so the checked state changes but toggled is
    // not emitted.
    static void setSilently(QToolButton &b, bool down)
    {
        const QSignalBlocker block(&b);
        b.setChecked(down);
    }
    void SetPlaylistManagerButtonDown(bool down) override { setSilently(manager, down); }
    void SetShuffleButtonDown(bool down) override { setSilently(shuffle, down); }
    void SetContinuousButtonDown(bool down) override { setSilently(continuous, down); }
    bool ContinuousButtonDown() const override { return continuous.isChecked(); }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    void StopAndReset() override {}
};

// A manager without a window: it keeps the last visibility it was given and answers with a fixed
// place and size.
struct HiddenManager : IPlaylistManager {
    bool visible = false;
    void AddPlaylistByID(const QUuid &) override {}
    int WindowState() const override { return wsNormal; }
    void ShowWithState(int) override {}
    void SetManagerVisible(bool v) override { visible = v; }
    int Top() const override { return 0; }
    int Left() const override { return 0; }
    int Width() const override { return 400; }
    int Height() const override { return 300; }
};

class OrsenActionsTest : public ::testing::Test {
protected:
    void SetUp() override { m_world.SetStorePath(QStringLiteral("store.ops")); }

    // The module has no parent here, so the unique pointer is its one owner. MakeActions has to be
    // set before the host is moved into the constructor.
    std::unique_ptr<TOrsenDataModule> create()
    {
        TOrsenHost host;
        host.MakeActions = TOrsenActions::Make;
        return std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    }
    // The cast to a reference throws if the module holds other actions, which fails the test at
    // once instead of handing on a null pointer.
    static TOrsenActions &actionsOf(TOrsenDataModule &module)
    {
        return dynamic_cast<TOrsenActions &>(module.Actions());
    }
    // The plug-in folder with copies of the given libraries.
    QString pluginFolder(const QStringList &libraries)
    {
        const QString folder = TOrsenDataModule::PluginFolder();
        EXPECT_TRUE(QDir().mkpath(folder));
        // Whatever the umask: only the owner writes here.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
        // QFile::copy does not overwrite, so a library already in the folder fails here; a caller
        // that fills the folder twice has to empty it in between.
        for (const QString &library : libraries)
            EXPECT_TRUE(QFile::copy(library, folder + QLatin1Char('/') + QFileInfo(library).fileName()));
        return folder;
    }
    // Gives the object names in menu order, which do not change with the language as the texts
    // may.
    static QStringList itemNames(const TOrsenActions &actions)
    {
        QStringList names;
        for (const QAction *a : actions.PluginsPopupMenu()->actions())
            names << a->objectName();
        return names;
    }

    orsentest::OrsenWorld m_world;
};

TEST_F(OrsenActionsTest, TheActionsAreNamedAndBoundAsTheLanguageFileKnowsThem)
{
    auto module = create();
    TOrsenActions &actions = actionsOf(*module);
    EXPECT_EQ(actions.objectName(), QStringLiteral("OrsenDM"));
    EXPECT_EQ(actions.Action(TOrsenAction::PlaylistManager)->objectName(),
              QStringLiteral("actPlaylistManager"));
    EXPECT_EQ(actions.Action(TOrsenAction::PlaylistManager)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(actions.Action(TOrsenAction::DBQuery)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(actions.Action(TOrsenAction::Continuous)->toolTip(), QStringLiteral("Continuous Mode"));

    auto engine = TTranslationEngine::Create();
    engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
    module->Translate();
    EXPECT_EQ(actions.Action(TOrsenAction::Random)->text(), QStringLiteral("Shuffle"));
    EXPECT_EQ(actions.Action(TOrsenAction::Plugins)->text(), QStringLiteral("Plugins"));
    EXPECT_EQ(actions.Action(TOrsenAction::DBQuery)->toolTip(), QStringLiteral("Query Database"));
    engine->LoadLanguageFile(QString());
}

// One trigger has to move four things together: the setting, the action's check mark, the manager
// and the button. Starting from shown, the first trigger turns all of them off and the second
// turns them on again.
TEST_F(OrsenActionsTest, TriggeringPlaylistManagerTogglesSettingManagerAndButtonWithoutAClick)
{
    // Window and manager are declared before the module, so they are destroyed after it and the
    // pointers it was given stay valid for its whole life.
    ButtonWindow window;
    HiddenManager manager;
    auto module = create();
    module->SetMainForm(&window);
    module->RegisterPlaylistManager(&manager);
    QAction *action = actionsOf(*module).Action(TOrsenAction::PlaylistManager);
    ASSERT_TRUE(action->isChecked()); // the default: shown

    action->trigger();
    EXPECT_FALSE(module->Settings().PlaylistManager);
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(manager.visible);
    EXPECT_FALSE(window.manager.isChecked());
    action->trigger();
    EXPECT_TRUE(module->Settings().PlaylistManager);
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(manager.visible);
    EXPECT_TRUE(window.manager.isChecked());

    actionsOf(*module).Action(TOrsenAction::Random)->trigger();
    EXPECT_TRUE(window.shuffle.isChecked());
    actionsOf(*module).Action(TOrsenAction::Continuous)->trigger();
    // Compared with the setting rather than with true, so the check holds whichever way the mode
    // stood before the trigger.
    EXPECT_EQ(window.continuous.isChecked(), module->Settings().Continious);
    EXPECT_EQ(window.clicks, 0);
}

// The query plug-in brings OpenForm, ConfigPlugin and Export, yet just Export becomes a menu item.
// It makes DBQuery visible, while the Plugins action needs some other plug-in. The library without
// an entry point adds nothing.
TEST_F(OrsenActionsTest, PluginsDecideWhatIsVisibleAndFillTheMenu)
{
    const QString dbquery = QStringLiteral(ORSEN_TEST_PLUGIN_DBQUERY);
    const QString lyrics = QStringLiteral(ORSEN_TEST_PLUGIN_LYRICS);
    const QString noEntry = QStringLiteral(ORSEN_TEST_PLUGIN_NOENTRY);
    struct Case {
        const char *what;
        QStringList libraries;
        bool dbQueryVisible;
        bool pluginsVisible;
        QStringList items;
    };
    const std::vector<Case> cases = {
        {"none", {}, false, false, {}},
        {"only the query plug-in", {dbquery}, true, false, {QStringLiteral("Export")}},
        {"the query plug-in and another",
         {dbquery, lyrics},
         true,
         true,
         {QStringLiteral("Export"), QStringLiteral("ShowLyrics")}},
        {"only another", {lyrics, noEntry}, false, true, {QStringLiteral("ShowLyrics")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Copies from the previous case would be loaded again and would make the copying fail, so
        // each case starts with an empty folder.
        QDir(TOrsenDataModule::PluginFolder()).removeRecursively();
        pluginFolder(c.libraries);
        auto module = create();
        module->LoadPlugins();
        TOrsenActions &actions = actionsOf(*module);
        EXPECT_EQ(actions.Action(TOrsenAction::DBQuery)->isVisible(), c.dbQueryVisible);
        EXPECT_EQ(actions.Action(TOrsenAction::Plugins)->isVisible(), c.pluginsVisible);
        EXPECT_EQ(itemNames(actions), c.items);
        module->UnloadPlugins();
        // Unloading has to take the plug-ins' items out of the menu, since their handlers live in
        // the libraries.
        EXPECT_TRUE(itemNames(actions).isEmpty());
    }
}

TEST_F(OrsenActionsTest, PluginActionsRunTheirHandlers)
{
    pluginFolder({QStringLiteral(ORSEN_TEST_PLUGIN_DBQUERY)});
    auto module = create();
    module->LoadPlugins();
    // Opens the same file the module loaded. The system's loader gives both the same image, so the
    // counter read here is the one the plug-in's handlers raise.
    QLibrary library(TOrsenDataModule::PluginFolder() + QStringLiteral("/") +
                     QFileInfo(QStringLiteral(ORSEN_TEST_PLUGIN_DBQUERY)).fileName());
    using Calls = int (*)();
    auto calls = reinterpret_cast<Calls>(library.resolve("OrsenTestPluginCalls"));
    ASSERT_NE(calls, nullptr);
    // The counter belongs to the library and need not be zero, so the checks below use
    // differences.
    const int before = calls();
    TOrsenActions &actions = actionsOf(*module);
    actions.Action(TOrsenAction::DBQuery)->trigger(); // "OpenForm" counts 1
    EXPECT_EQ(calls() - before, 1);
    // value(0) gives a null pointer for an empty menu, which the next check catches.
    QAction *exportItem = actions.PluginsPopupMenu()->actions().value(0);
    ASSERT_NE(exportItem, nullptr);
    EXPECT_EQ(exportItem->text(), QStringLiteral("Export results"));
    // The plug-in declares Export as disabled and checked, and the menu item has to take over
    // both.
    EXPECT_FALSE(exportItem->isEnabled());
    EXPECT_TRUE(exportItem->isChecked());
    // A disabled action ignores trigger, so it is enabled first. The total is then 1 from OpenForm
    // plus 100 from Export, 101.
    exportItem->setEnabled(true);
    exportItem->trigger(); // counts 100
    EXPECT_EQ(calls() - before, 101);
    module->UnloadPlugins();
    library.unload();
}

// The lyrics plug-in alone would make the Plugins action visible. With group write added to the
// folder's rights nothing may be loaded, so no name is listed and both actions stay hidden.
TEST_F(OrsenActionsTest, AFolderOthersCanWriteIsRefused)
{
    const QString folder = pluginFolder({QStringLiteral(ORSEN_TEST_PLUGIN_LYRICS)});
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteGroup));
    auto module = create();
    module->LoadPlugins();
    EXPECT_TRUE(module->PluginNames().isEmpty());
    EXPECT_FALSE(actionsOf(*module).Action(TOrsenAction::Plugins)->isVisible());
    EXPECT_FALSE(actionsOf(*module).Action(TOrsenAction::DBQuery)->isVisible());
}

TEST_F(OrsenActionsTest, WithoutTheQueryPluginDBQuerySaysSo)
{
    auto module = create();
    actionsOf(*module).Action(TOrsenAction::DBQuery)->trigger();
    // Asserted, because the next line needs at least one recorded message.
    ASSERT_EQ(m_world.Count(TMessageKind::Information), 1);
    EXPECT_EQ(m_world.Messages.back().caption, QStringLiteral("Orsen"));
}

// --- services --------------------------------------------------------------------

TEST(OrsenServicesTest, FitGraphicScalesIntoTheBoxAndCentres)
{
    QImage landscape(200, 100, QImage::Format_RGB32);
    landscape.fill(Qt::red);
    // 200 x 100 into 50 x 50 is scaled by the smaller ratio, 50/200, which gives 50 x 25.
    const QImage fitted = OrsenServices::FitGraphic(landscape, true, 50, 50, false);
    EXPECT_EQ(fitted.size(), QSize(50, 25));
    EXPECT_EQ(fitted.format(), QImage::Format_RGB888);
    const QImage boxed = OrsenServices::FitGraphic(landscape, false, 50, 50, true);
    EXPECT_EQ(boxed.size(), QSize(50, 50));
    // The 25 picture rows sit in the middle of 50, leaving about 12 above and below: row 2 shows
    // the window colour, row 25 the picture.
    EXPECT_EQ(boxed.pixelColor(25, 2).rgb(), QApplication::palette().color(QPalette::Window).rgb());
    EXPECT_EQ(boxed.pixelColor(25, 25).rgb(), QColor(Qt::red).rgb());
    QImage small(10, 20, QImage::Format_RGB32);
    small.fill(Qt::blue);
    // With the same flags, a picture that already fits is neither enlarged nor padded.
    EXPECT_EQ(OrsenServices::FitGraphic(small, false, 50, 50, true).size(), QSize(10, 20));
}

TEST(OrsenServicesTest, MailAndHelpUseTheShippedValues)
{
    orsentest::OrsenWorld world;
    // There is no address until the account has been validated, so this check has to come before
    // ValidateAccount.
    EXPECT_TRUE(OrsenServices::MailAddressUrl(QStringLiteral("Orsen Bug")).isEmpty());
    TRegistryAccountManager::ValidateAccount();
    EXPECT_EQ(OrsenServices::MailAddressUrl(QStringLiteral("Orsen Bug")),
              QStringLiteral("mailto:orsen@calverin-design.example?subject=Orsen%20Bug"));

    QStringList opened;
    // Takes the place of the real opener and records the file; returning true reports success.
    SetShellFileOpener([&](const QString &file) {
        opened << file;
        return true;
    });
    OrsenServices::ShowHelp(QStringLiteral("any topic"));
    EXPECT_TRUE(opened.isEmpty()); // no help in this program folder: said
    EXPECT_EQ(world.Count(TMessageKind::Error), 1);
    const QString help = world.Resources() + QStringLiteral("/help/orsen.html");
    QDir().mkpath(QFileInfo(help).absolutePath());
    ASSERT_TRUE(QFile::copy(zvtest::dataPath(QStringLiteral("../../resources/help/orsen.html")), help));
    OrsenServices::ShowHelp(QString());
    EXPECT_EQ(opened, QStringList{help});
    // The opener refers to the local list, so it must be removed before the test ends.
    SetShellFileOpener({});
}

} // namespace
