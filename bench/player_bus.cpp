// The player's automation server as its clients meet it on a private session bus:
// GetEntry over a playlist of 10,000 entries, called by a client (calls per second),
// and one timer tick sent to ten registered clients (time per tick). The player's
// core runs on a thread of its own with its own bus connection, as it would in its
// own process; everything lives in a temporary home, with no sound device.
#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenPlayer3.h"

#include "platform/KeyStore.h"
#include "platform/audio/AudioEngine.h"
#include "platform/dbus/OrsenBusNames.h"

#include "PlayerBenchHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kEntries = 10000;
constexpr int kClients = 10;

// Builds the engine, data module, bus connection and server inside run(), so all of them belong to
// this thread, and takes them down there too. Other threads reach them through the fields below.
class BusBenchServer : public QThread {
public:
    // Released once, after error, module and context are set; a thread that has acquired it may
    // read them.
    QSemaphore ready;
    // Empty after ready means that Publish returned true.
    QString error;
    TOrsenDataModule *module = nullptr;
    // Lives on the player's thread, so a functor queued to it runs there. Set only while run() is
    // in or about to enter its event loop.
    QObject *context = nullptr;

protected:
    void run() override
    {
        // Declared before the data module, which gets only a raw pointer to it through the host.
        TAudioEngine engine;
        TOrsenHost host;
        host.Engine = &engine;
        auto dataModule = std::make_unique<TOrsenDataModule>(nullptr, std::move(host));
        TPlaylistItem *playlist = dataModule->PlaylistHandler().PlaylistCollection.Add(
            QStringLiteral("Large"), QStringLiteral("Comment"), QString());
        // The remainders repeat artists and albums as a real collection does: entry 305 is by
        // Artist 5 on Album 25, track 6, from 1995.
        for (int e = 0; e < kEntries; ++e)
            playlist->AddEntry(QStringLiteral("/home/user/Music/Artist %1/Album %2/%3 - Title.mp3")
                                   .arg(e % 300)
                                   .arg(e % 40)
                                   .arg(e % 20 + 1),
                               QStringLiteral("Artist %1").arg(e % 300), QStringLiteral("Title %1").arg(e),
                               QStringLiteral("Album %1").arg(e % 40), QStringLiteral("Electronic"),
                               QString(), QString(), QString(), quint8(e % 6), 1990 + e % 30, 180 + e % 400,
                               192, QStringLiteral("05/12"), 0);
        const QString connectionName = QStringLiteral("bench-player");
        {
            // The inner block drops this handle before disconnectFromBus, since Qt keeps a
            // connection open as long as a handle to it exists.
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
            auto server = std::make_unique<TOrsenPlayer3>(*dataModule, bus);
            // A refusal without a text gets one here, because the waiting thread judges success by
            // an empty error. Even then the thread goes on to release ready, or the constructor of
            // BusBenchWorld would wait forever.
            if (!server->Publish(&error) && error.isEmpty())
                error = QStringLiteral("not published");
            QObject anchor;
            module = dataModule.get();
            context = &anchor;
            ready.release();
            // Serves bus calls and queued functors until quit().
            exec();
            context = nullptr;
            // The server was built on a reference to the data module and so has to go before it.
            server.reset();
        }
        QDBusConnection::disconnectFromBus(connectionName);
        dataModule.reset();
    }
};

// A client that takes the player's calls and does nothing with them.
class BenchClient : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.calverin.Orsen.IOrsenClient")
public:
    // Changed when the client's own thread handles its events, which is why the tick benchmark
    // calls processEvents().
    int received = 0;

public slots:
    Q_NOREPLY void OnTimerNotification(const QString &, const QString &, const QString &) { ++received; }
};

// The folder is the first member and so is removed last, after the player's thread has ended and
// the data module has had its exit.
struct BusBenchWorld {
    QTemporaryDir dir;
    BusBenchServer server;
    std::vector<std::unique_ptr<BenchClient>> clients;
    QStringList connections;
    // Empty when everything is set up; otherwise both benchmarks skip with this text.
    QString failure;

    BusBenchWorld()
    {
        playerbench::PointHomeAt(dir.path());
        playerbench::UseResourcesIn(dir.path());
        // Process 4711 asks for com.calverin.OrsenBench.p4711, so two runs on one bus don't
        // compete for a name. The letter is needed because no part of a bus name may begin with a
        // digit. The variable is set before the player's thread starts.
        qputenv(OrsenBus::kServiceNameVariable, QByteArrayLiteral("com.calverin.OrsenBench.p") +
                                                    QByteArray::number(QCoreApplication::applicationPid()));
        playerbench::UseStoreIn(dir.path());
        // Returning here leaves the thread unstarted; quit() and wait() in the destructor then
        // come back at once.
        if (!QDBusConnection::sessionBus().isConnected()) {
            failure = QStringLiteral("no session bus: run under dbus-run-session");
            return;
        }
        server.start();
        // Blocks until the player is published or has failed; module and context may be read only
        // from here on.
        server.ready.acquire();
        if (!server.error.isEmpty()) {
            failure = server.error;
            return;
        }
        for (int c = 0; c < kClients; ++c) {
            const QString name = QStringLiteral("bench-client-%1").arg(c);
            // Each client needs a connection of its own: all use the path /Client, and one
            // connection would refuse to register a second object there.
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            connections << name;
            // Held by pointer so that the address registered on the bus stays the same when the
            // vector grows. The object is registered before the player learns its path.
            clients.push_back(std::make_unique<BenchClient>());
            bus.registerObject(QStringLiteral("/Client"), clients.back().get(),
                               QDBusConnection::ExportAllSlots);
            QDBusMessage call = QDBusMessage::createMethodCall(
                OrsenBus::serviceName(), QString::fromLatin1(OrsenBus::kPlayerPath),
                QString::fromLatin1(OrsenBus::kPlayerInterface), QStringLiteral("RegisterClient"));
            // The path is wrapped as QDBusObjectPath to travel with the D-Bus type for object
            // paths instead of as a plain string.
            call.setArguments({QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Client"))), name, false});
            if (bus.call(call).type() != QDBusMessage::ReplyMessage)
                failure = QStringLiteral("a client could not register");
        }
    }

    ~BusBenchWorld()
    {
        // Ends exec(), then waits until run() has destroyed the server and data module; the
        // clients' connections are closed only after that.
        server.quit();
        server.wait();
        for (const QString &name : connections)
            QDBusConnection::disconnectFromBus(name);
    }
};

BusBenchWorld &busWorld()
{
    // Built on the first call and shared by both benchmarks, so the setup stays outside their
    // timed loops.
    static BusBenchWorld world;
    return world;
}

void BM_GetEntryFromAClient(benchmark::State &state)
{
    BusBenchWorld &world = busWorld();
    if (!world.failure.isEmpty()) {
        state.SkipWithError(world.failure.toStdString().c_str());
        return;
    }
    // The process's shared session connection, separate from the ten that registered as clients.
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(
        OrsenBus::serviceName(), QString::fromLatin1(OrsenBus::kPlayerPath),
        QString::fromLatin1(OrsenBus::kPlayer2Interface), QStringLiteral("GetEntry"));
    int index = 0;
    for (auto _ : state) {
        call.setArguments({0, index});
        // Waits for the reply, so each pass is one full round trip to the player's thread and
        // back.
        const QDBusMessage reply = bus.call(call);
        // An error reply has another type, and a reply of another shape would mean a different
        // amount of work was measured.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 13) {
            state.SkipWithError("GetEntry failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
        // 7919 shares no factor with 10,000, so the index runs 0, 7919, 5838, 3757 and visits
        // every entry once before it repeats, without reading neighbours in a row.
        index = (index + 7919) % kEntries;
    }
    state.SetItemsProcessed(state.iterations());
}
// Real time, because this thread mostly waits while another one works; its own CPU time would
// leave that out.
BENCHMARK(BM_GetEntryFromAClient)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TimerTickToTenClients(benchmark::State &state)
{
    BusBenchWorld &world = busWorld();
    if (!world.failure.isEmpty()) {
        state.SkipWithError(world.failure.toStdString().c_str());
        return;
    }
    qint64 sent = 0;
    for (auto _ : state) {
        // Written on the player's thread through the reference capture; the blocking call returns
        // only after the lambda has ended.
        qint64 nanoseconds = 0;
        // On the player's own thread, as its position timer runs it.
        QMetaObject::invokeMethod(
            world.server.context,
            [&] {
                // The clock runs inside the lambda, so the hop between the threads is left out of
                // the time.
                QElapsedTimer clock;
                clock.start();
                world.server.module->NotifyClientsTimer();
                nanoseconds = clock.nsecsElapsed();
            },
            Qt::BlockingQueuedConnection);
        // The library wants seconds: 250,000 ns become 0.00025.
        state.SetIterationTime(double(nanoseconds) / 1e9);
        sent += kClients;
        // The clients take their calls between ticks, as they would in their processes.
        QCoreApplication::processEvents();
    }
    int received = 0;
    for (const auto &client : world.clients)
        received += client->received;
    state.counters["received"] = received;
    state.counters["sent"] = double(sent);
}
// Takes the time from SetIterationTime, so event handling between ticks does not count.
BENCHMARK(BM_TimerTickToTenClients)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

#include "player_bus.moc"
