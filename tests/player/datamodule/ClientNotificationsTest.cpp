// The data module's client list and what its clients hear: ids that never move,
// busy clients, the run's switch, a client that fails, and clients that come and go
// while a notification is under way.
#include "player/core/OrsenDataModule.h"

#include "foundation/core/PlayerLinkContract.h"
#include "platform/audio/AudioEngine.h"

#include "player/OrsenTestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Notes each callback in heard as one string, so a test can compare what a client was told, how
// often and in what order. The test keeps its own shared pointer, so the notes outlive the
// client's removal and even the module.
struct NotedClient : IOrsenClientCallback {
    explicit NotedClient(QString clientName) : name(std::move(clientName)) {}
    QString name;
    bool busy = false;
    bool failUpdate = false;
    // Runs inside OnUpdateGUI, while the module is still walking its clients, which lets a test
    // change the list in the middle of a notification.
    std::function<void()> duringUpdate;
    QStringList heard;

    QString ClientName() const override { return name; }
    bool IsBusy() const override { return busy; }
    void OnClose() override { heard << QStringLiteral("close"); }
    void OnPlaylistRebuild() override { heard << QStringLiteral("rebuild"); }
    void OnUpdateGUI() override
    {
        heard << QStringLiteral("update");
        if (duringUpdate)
            duringUpdate();
        // Thrown only after the call has been noted, so heard still shows that a failing client
        // was reached.
        if (failUpdate)
            throw EOrsenPlayerFailure(QStringLiteral("The client %1 cannot be reached").arg(name));
    }
    // The three texts are not kept, unlike those of a stop, so tests can only tell that a tick
    // arrived.
    void OnTimer(const QString &, const QString &, const QString &) override
    {
        heard << QStringLiteral("timer");
    }
    void OnStopTrack(const QString &elapsed, const QString &total, const QString &remaining) override
    {
        heard << QStringLiteral("stop:%1|%2|%3").arg(elapsed, total, remaining);
    }
    void OnSetPosition(qint64 position, qint64 length) override
    {
        heard << QStringLiteral("position:%1/%2").arg(position).arg(length);
    }
    void OnBeginClose() override { heard << QStringLiteral("beginclose"); }
};

// Does nothing by itself. Tests care only about how often one is made, which the fixture counts in
// m_automationObjects.
struct CountedAutomation : IOrsenAutomationObject {
    int ReferenceCount() const override { return 0; }
    bool Revoke(QString *) override { return true; }
};

class ClientNotificationsTest : public ::testing::Test {
protected:
    // The path has to be set before makeModule, because the module opens its store while it is
    // being constructed.
    void SetUp() override { m_world.SetStorePath(QStringLiteral("data/store.ops")); }

    // The module uses the fixture's engine and its maker captures the fixture, so it must be gone
    // before the fixture is. Tests hold it in a local variable, which ensures that.
    std::unique_ptr<TOrsenDataModule> makeModule()
    {
        TOrsenHost host;
        host.Engine = &m_engine;
        host.MakeAutomationObject = [this](TOrsenDataModule &) {
            ++m_automationObjects;
            return std::make_unique<CountedAutomation>();
        };
        return std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
    }

    orsentest::OrsenWorld m_world{false};
    TAudioEngine m_engine;
    int m_automationObjects = 0;
};

// A, B and C get 0, 1 and 2. With 0 gone, B stands at position 0 but still answers to 1; if ids
// were positions, removing 1 would take C instead. D then gets 3 although only C is left, so ids
// that were freed are not handed out again.
TEST_F(ClientNotificationsTest, IdsCountOnAndAnUnknownIdRemovesNothing)
{
    auto module = makeModule();
    for (const char *name : {"A", "B", "C"})
        module->RegisterClient(std::make_shared<NotedClient>(QString::fromLatin1(name)));
    ASSERT_EQ(module->Clients().size(), 3u);
    EXPECT_EQ(module->Clients().back().Id, 2);

    EXPECT_TRUE(module->UnregisterClientID(0));
    // Id 1 is still B, although B now stands first.
    EXPECT_TRUE(module->UnregisterClientID(1));
    ASSERT_EQ(module->Clients().size(), 1u);
    EXPECT_EQ(module->Clients().front().Client->ClientName(), QStringLiteral("C"));
    EXPECT_FALSE(module->UnregisterClientID(1));
    EXPECT_FALSE(module->UnregisterClientID(-1));
    EXPECT_EQ(module->Clients().size(), 1u);

    EXPECT_EQ(module->RegisterClient(std::make_shared<NotedClient>(QStringLiteral("D"))), 3);
    // Removal by name gives back the id of the client removed, or -1 when nobody has that name.
    EXPECT_EQ(module->UnregisterClientByName(QStringLiteral("C")), 2);
    EXPECT_EQ(module->UnregisterClientByName(QStringLiteral("C")), -1);
    EXPECT_EQ(module->Clients().front().Id, 3);
}

TEST_F(ClientNotificationsTest, AClientFailingAGuiUpdateIsDroppedAndTheOthersAreToldOnce)
{
    auto module = makeModule();
    module->RecreateAutomationObject();
    // The count after this first creation is the baseline: it must still be 1 once a client has
    // failed.
    ASSERT_EQ(m_automationObjects, 1);
    auto a = std::make_shared<NotedClient>(QStringLiteral("A"));
    auto b = std::make_shared<NotedClient>(QStringLiteral("B"));
    auto c = std::make_shared<NotedClient>(QStringLiteral("C"));
    // The failing client stands in the middle, so C being told shows that the walk goes on past
    // the exception.
    b->failUpdate = true;
    module->RegisterClient(a);
    module->RegisterClient(b);
    module->RegisterClient(c);

    module->NotifyClientsUpdateGUI();
    EXPECT_EQ(a->heard, QStringList{QStringLiteral("update")});
    EXPECT_EQ(b->heard, QStringList{QStringLiteral("update")});
    EXPECT_EQ(c->heard, QStringList{QStringLiteral("update")});
    ASSERT_EQ(module->Clients().size(), 2u);
    // C has moved up to position 1 but keeps id 2.
    EXPECT_EQ(module->Clients().at(1).Id, 2);
    // The server stays as it is.
    EXPECT_EQ(m_automationObjects, 1);

    // The second round shows that B was really dropped: A has heard two updates, B still only the
    // one it failed.
    module->NotifyClientsUpdateGUI();
    EXPECT_EQ(a->heard.size(), 2);
    EXPECT_EQ(b->heard.size(), 1);
}

TEST_F(ClientNotificationsTest, ANotificationWalksTheListAsItBeganAndSkipsClientsThatLeft)
{
    auto module = makeModule();
    auto a = std::make_shared<NotedClient>(QStringLiteral("A"));
    auto b = std::make_shared<NotedClient>(QStringLiteral("B"));
    auto late = std::make_shared<NotedClient>(QStringLiteral("Late"));
    TOrsenDataModule *raw = module.get();
    // A is told first. During its call B leaves before its turn and Late joins, so the rest of the
    // walk has one client too few and one too many compared with its beginning.
    a->duringUpdate = [&] {
        raw->UnregisterClientByName(QStringLiteral("B"));
        raw->RegisterClient(late);
        a->duringUpdate = nullptr;
    };
    module->RegisterClient(a);
    module->RegisterClient(b);

    module->NotifyClientsUpdateGUI();
    EXPECT_EQ(a->heard.size(), 1);
    EXPECT_TRUE(b->heard.isEmpty());
    EXPECT_TRUE(late->heard.isEmpty());

    // Late was already registered during the first round but hears its first update only now.
    module->NotifyClientsUpdateGUI();
    EXPECT_EQ(a->heard.size(), 2);
    EXPECT_EQ(late->heard, QStringList{QStringLiteral("update")});
}

TEST_F(ClientNotificationsTest, BusyClientsAndTheRunsSwitchSilenceTheFiveButNeverTheClose)
{
    auto module = makeModule();
    auto busy = std::make_shared<NotedClient>(QStringLiteral("Busy"));
    auto idle = std::make_shared<NotedClient>(QStringLiteral("Idle"));
    busy->busy = true;
    module->RegisterClient(busy);
    module->RegisterClient(idle);

    // Pairs the exact note expected with the call that causes it. Nothing has been played, so the
    // times read 00:00 and the position is 0 of 0.
    const std::vector<std::pair<QString, std::function<void()>>> five = {
        {QStringLiteral("timer"), [&] { module->NotifyClientsTimer(); }},
        {QStringLiteral("stop:00:00|00:00|00:00"), [&] { module->NotifyClientsStop(); }},
        {QStringLiteral("position:0/0"), [&] { module->NotifyClientsPosition(); }},
        {QStringLiteral("rebuild"), [&] { module->NotifyClientsPlaylistRebuild(); }},
        {QStringLiteral("update"), [&] { module->NotifyClientsUpdateGUI(); }},
    };
    // Only the idle client's notes are cleared between rounds. The busy one's must stay empty
    // through all five.
    for (const auto &[heard, notify] : five) {
        idle->heard.clear();
        notify();
        EXPECT_EQ(idle->heard, QStringList{heard});
        EXPECT_TRUE(busy->heard.isEmpty()) << heard.toStdString();
    }

    module->SetClientUpdates(false);
    EXPECT_FALSE(module->ClientUpdates());
    idle->heard.clear();
    // With nobody busy any more, the silence that follows can only come from the switch.
    busy->busy = false;
    for (const auto &entry : five)
        entry.second();
    EXPECT_TRUE(idle->heard.isEmpty());
    EXPECT_TRUE(busy->heard.isEmpty());
    // The settings' own switch reads True whatever was put there.
    EXPECT_TRUE(module->Settings().NotifyClients());

    // Busy again and with the switch still off, both reasons for silence apply, yet the start of
    // the close and the close itself must get through. Resetting the module sends the second.
    busy->busy = true;
    module->NotifyClientsBeginClose();
    module.reset();
    for (const auto &client : {busy, idle})
        EXPECT_EQ(client->heard, (QStringList{QStringLiteral("beginclose"), QStringLiteral("close")}));
}

} // namespace
