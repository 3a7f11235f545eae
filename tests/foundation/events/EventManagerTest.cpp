/*
 * Checks that the event manager hands an event number and payload to its listeners in the order
 * they were added, and that the list may change while a broadcast is running. Recorders write
 * "name:event", plus the text of a text payload, into one journal shared by the test, so a single
 * comparison shows the order, the number and the absence of calls. A recorder's action runs inside
 * the broadcast and is how the later tests add, remove or destroy listeners midway. Listeners are
 * added by pointer but found and removed by name.
 */
#include "foundation/core/EventManagerUnit.h"

#include <gtest/gtest.h>

#include <functional>

// Readable failure output.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Records every call in a shared journal; an optional action runs inside HandleEvent.
struct Recorder : IEventListener {
    Recorder(QString name, QStringList *calls) : name(std::move(name)), calls(calls) {}
    QString GetListenerName() const override { return name; }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        QString entry = QStringLiteral("%1:%2").arg(name).arg(event);
        // The cast gives null for a null sender as well as for another payload type, so both leave
        // the plain "name:event" entry.
        if (auto *text = qobject_cast<TTextNotificationItem *>(sender))
            entry += QLatin1Char(':') + text->Text1;
        // The entry goes in before the action runs, so a call is on record even when the action
        // then changes the listener list.
        calls->append(entry);
        if (action)
            action();
    }
    QString name;
    QStringList *calls;
    std::function<void()> action;
};

} // namespace

TEST(EventManagerTest, BroadcastWithoutListenersDoesNothing)
{
    TAbstractEventManager manager;
    manager.Broadcast(ZvEvent::DatabaseContentChanged);
    EXPECT_EQ(manager.Count(), 0);
}

TEST(EventManagerTest, DeliversInRegistrationOrderWithThePayload)
{
    TAbstractEventManager manager;
    QStringList calls;
    Recorder a("A", &calls), b("B", &calls), c("C", &calls);
    manager.AddListener(&b);
    manager.AddListener(&a);
    manager.AddListener(&c);
    TTextNotificationItem payload("Upgrading", "second");
    manager.Broadcast(ZvEvent::StartupProgress, &payload);
    EXPECT_EQ(calls, QStringList({"B:39:Upgrading", "A:39:Upgrading", "C:39:Upgrading"}));
}

TEST(EventManagerTest, DuplicatesAreCalledTwiceAndRemovedOneAtATime)
{
    TAbstractEventManager manager;
    QStringList calls;
    Recorder a("A", &calls), b("B", &calls);
    manager.AddListener(&a);
    manager.AddListener(&b);
    manager.AddListener(&a);
    manager.Broadcast(5);
    EXPECT_EQ(calls, QStringList({"A:5", "B:5", "A:5"}));

    manager.RemoveListener("A"); // the first of the two only
    // Of A, B, A the first is gone, which leaves B at 0 and the second A at 1.
    EXPECT_EQ(manager.IndexOfListener("A"), 1);
    calls.clear();
    manager.Broadcast(6);
    EXPECT_EQ(calls, QStringList({"B:6", "A:6"}));
}

TEST(EventManagerTest, NamesMatchExactly)
{
    TAbstractEventManager manager;
    QStringList calls;
    Recorder a("Splash", &calls);
    manager.AddListener(&a);
    EXPECT_EQ(manager.IndexOfListener("Splash"), 0);
    EXPECT_EQ(manager.IndexOfListener("splash"), -1);
    manager.RemoveListener("SPLASH");
    manager.RemoveListener("unknown");
    EXPECT_EQ(manager.Count(), 1);
    manager.Clear();
    EXPECT_EQ(manager.Count(), 0);
    // A null listener is ignored rather than stored, so the count stays at zero.
    manager.AddListener(nullptr);
    EXPECT_EQ(manager.Count(), 0);
}

TEST(EventManagerTest, AListenerAddedDuringABroadcastWaitsForTheNextOne)
{
    TAbstractEventManager manager;
    QStringList calls;
    Recorder a("A", &calls), late("Late", &calls);
    a.action = [&] {
        // The manager keeps duplicates, so without this check every broadcast would register Late
        // once more.
        if (manager.IndexOfListener("Late") < 0)
            manager.AddListener(&late);
    };
    manager.AddListener(&a);
    manager.Broadcast(1);
    EXPECT_EQ(calls, QStringList({"A:1"}));
    manager.Broadcast(2);
    EXPECT_EQ(calls, QStringList({"A:1", "A:2", "Late:2"}));
}

TEST(EventManagerTest, ListenersRemovedDuringABroadcastAreNotCalledAgain)
{
    struct Case {
        const char *what;
        QStringList removedBy; // names removed by listener A
        QStringList expected;
    };
    // The listeners stand as Z, A, B, C and the removal happens during A's call, when Z has
    // already been heard. Removing A or Z moves B one place down, so a loop that merely counted up
    // would step over B; the first and last rows catch that.
    const Case cases[] = {
        {"itself", {"A"}, {"Z:9", "A:9", "B:9", "C:9"}},
        {"a later one", {"B"}, {"Z:9", "A:9", "C:9"}},
        {"all later ones", {"B", "C"}, {"Z:9", "A:9"}},
        {"an earlier one", {"Z"}, {"Z:9", "A:9", "B:9", "C:9"}},
    };
    for (const Case &c : cases) {
        TAbstractEventManager manager;
        QStringList calls;
        Recorder z("Z", &calls), a("A", &calls), b("B", &calls), cc("C", &calls);
        a.action = [&] {
            for (const QString &name : c.removedBy)
                manager.RemoveListener(name);
        };
        for (Recorder *r : {&z, &a, &b, &cc})
            manager.AddListener(r);
        manager.Broadcast(9);
        EXPECT_EQ(calls, c.expected) << c.what;
    }
}

TEST(EventManagerTest, AListenerDestroyedAfterRemovingItselfMidBroadcastIsSafe)
{
    TAbstractEventManager manager;
    QStringList calls;
    auto doomed = std::make_unique<Recorder>("Doomed", &calls);
    Recorder killer("Killer", &calls), after("After", &calls);
    killer.action = [&] {
        // The listener leaves the manager before it is destroyed, since the manager was given only
        // a raw pointer. Clear then drops Killer too, while its own HandleEvent is still running.
        manager.RemoveListener("Doomed");
        doomed.reset();
        manager.Clear();
        manager.AddListener(&after);
    };
    manager.AddListener(&killer);
    manager.AddListener(doomed.get());
    manager.Broadcast(30);
    // Doomed was removed before its turn and After came too late for this broadcast, so Killer
    // stands alone, while After is the one listener left.
    EXPECT_EQ(calls, QStringList({"Killer:30"}));
    EXPECT_EQ(manager.Count(), 1);
}

TEST(EventManagerTest, ProgramWideManagerIsOneInstance)
{
    EXPECT_EQ(&EventManager(), &EventManager());
}

TEST(EventManagerTest, PayloadsKeepTheirFields)
{
    TPointObject point(12, -4);
    TGeneralEventObject status("Visible");
    EXPECT_EQ(point.X, 12);
    EXPECT_EQ(point.Y, -4);
    EXPECT_EQ(status.Text, "Visible");
    // The casts start from the base pointer, as a listener receives it, so they test the run-time
    // type.
    QObject *asObject = &point;
    EXPECT_NE(qobject_cast<TPointObject *>(asObject), nullptr);
    EXPECT_EQ(qobject_cast<TGeneralEventObject *>(asObject), nullptr);
}
