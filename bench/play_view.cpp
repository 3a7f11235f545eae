// The main window handing its list to the player and following the shown folder,
// on a session bus of the bench's own with the player link's stand-in player:
// - BM_PlayFromCurrentView: PlayFromCurrentView over 5,000 rows (the one-second
//   pause before playing left out), every row a call to the player over the bus;
// - BM_PlayerRoundTrips: as many bare calls to the player, what the bus costs alone;
// - BM_FolderFollowed: 1,000 tagged MP3 files written into the folder the
//   explorer shows, until the list holds all of them (each read by the list).
#include "mainwindow/gui/CLVMP3Container.h"
#include "mainwindow/gui/MainFormFactories.h"
#include "mainwindow/gui/MainViewBaseFrame.h"
#include "mainwindow/gui/ViewInterfaces.h"
#include "mainwindow/gui/ViewManager.h"
#include "mainwindow/gui/ZelvarMainForm.h"

#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/PlayerLink.h"
#include "foundation/gui/StartupManager.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "platform/dbus/OrsenBusNames.h"
#include "tests/tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "ThrowAwayHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// The explorer as the window sees it, with the real list of the explorer.
class BenchExplorerView : public TMainViewBaseFrame,
                          public IAudioExplorer,
                          public IFileNavigator,
                          public IExplorerViewServices {
public:
    // The order matters: the container is built around the tree, so the tree comes first, and the
    // view is registered last, when both exist.
    BenchExplorerView(QWidget *owner, QWidget *host, const QString &columns)
        : TMainViewBaseFrame(owner, nullptr, nullptr, host)
    {
        Tree = new QTreeView(this);
        SetClientWidget(Tree);
        List = new TCLVMP3Container(this, Tree, columns, false, true, false);
        ViewManager().RegisterView(this, QStringLiteral("AFE"), false);
    }
    // The interfaces ask for more than the benchmarks need. The overrides here do nothing or
    // return neutral values, except for GetListView, GetContainer and GetCurrentFolder, which hand
    // out the members below.
    void InitializeView() override {}
    void PrepareClose() override {}
    void ApplySettings() override {}
    QAbstractItemView *GetListView() override { return Tree; }
    void ClearSummary() override {}
    void FillPlaylistMenuFromPlaylistObject(IOrsenPlaylistAutoObject *) override {}
    void FillPlaylistMenuFromPlayer(IOrsenPlayer3 *) override {}
    bool IsBusy() override { return false; }
    TCLVContainer *GetContainer() override { return List; }
    void UpdateHeaderText(bool) override {}
    void DisableMoveActions() override {}
    void ReloadCurrentFolder() override {}
    QString SelectPreviousFile() override { return {}; }
    QString SelectNextFile() override { return {}; }
    QString SelectCurrentFile() override { return {}; }
    qint32 GetCurrentSongLength() override { return 0; }
    QString GetCurrentFolder() override { return Folder; }
    bool HasAlbumUpdates() override { return false; }
    void ApplyAlbumUpdates() override {}

    QTreeView *Tree;
    TCLVMP3Container *List;
    QString Folder;
};

// Owns the files and the window, but not the link, which belongs to the global object, nor the
// explorer, which the factory fills in. Both pointers stay null until main has come that far.
struct Bench {
    QTemporaryDir files;
    TPlayerLink *link = nullptr;
    BenchExplorerView *explorer = nullptr;
    std::unique_ptr<TZelvarMainForm> window;
} *g_bench = nullptr;

void BM_PlayFromCurrentView(benchmark::State &state)
{
    TCLVMP3Container *list = g_bench->explorer->List;
    // The list is shared by the benchmarks, so rows from another one must not add to the count.
    list->ClearList();
    for (int i = 0; i < state.range(0); ++i) {
        TListItemData row;
        // Integer division puts twelve tracks in a folder: rows 0 to 11 go to folder 0, row 12 to
        // folder 1, and 5,000 rows make 417 folders. Album and track number follow the same
        // grouping.
        row.Path = QStringLiteral("/music/folder %1/").arg(i / 12);
        row.FileName = QStringLiteral("Track %1.mp3").arg(i);
        row.Title = QStringLiteral("Track %1").arg(i);
        row.Artist = QStringLiteral("Artist %1").arg(i % 97);
        row.Album = QStringLiteral("Album %1").arg(i / 12);
        row.LengthSeconds = 200 + i % 100;
        row.Bitrate = 192;
        row.TrackNumber = i % 12 + 1;
        // The benchmark writes none of these files, so the flag is set by hand.
        row.FileExists = true;
        list->Model()->AppendRow(row);
    }
    for (auto _ : state)
        g_bench->window->PlayFromCurrentView(true);
    state.counters["rows"] = double(state.range(0));
}

// The floor under the first: as many plain calls to the player as there are rows.
void BM_PlayerRoundTrips(benchmark::State &state)
{
    // Fetched before the loop, so the time is that of the calls alone: 500 ms for 5,000 calls
    // would be 0.1 ms per call.
    IOrsenPlayer3 *player = ZvGlobal()->GetPlayer();
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(player->GetPlaylistIndex(QStringLiteral("Zelvar 2")));
}

QByteArray mp3(int i)
{
    using namespace mp3fixture;
    const QByteArray n = QByteArray::number(i);
    const QByteArray frames = textFrame23("TIT2", "Song " + n) + textFrame23("TPE1", "Artist") +
                              textFrame23("TALB", "Album " + QByteArray::number(i / 12)) +
                              txxxFrame23("#Zelvar2 Rating", "3");
    // Title and artist appear in the ID3v1 tag as well, so the two tags agree. Only the number in
    // the title and the album, which changes every twelve files, differ between files.
    return id3v23(frames, 256) + mpegFrames(40) + id3v1("Song " + n, "Artist");
}

void BM_FolderFollowed(benchmark::State &state)
{
    const int count = int(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder per iteration, round1, round2 and so on, keeps the files of the previous
        // one out of the count.
        const QString folder = g_bench->files.filePath(QStringLiteral("round%1").arg(++round));
        QDir().mkpath(folder);
        // Set before the broadcast, so that a handler asking GetCurrentFolder gets the new folder.
        g_bench->explorer->Folder = folder + QLatin1Char('/');
        // The wait below tests for an exact count, which rows left from the previous round would
        // upset.
        g_bench->explorer->List->ClearList();
        EventManager().Broadcast(ZvEvent::ExplorerFolderFocused);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            // The file object ends with each pass, which closes the file and flushes its content
            // to the folder.
            QFile file(QStringLiteral("%1/%2.mp3").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(mp3(i)) < 0)
                state.SkipWithError("could not write a file");
        }
        // This loop also delivers the events by which the list learns of new files; the writing
        // above processes none. The measured time therefore covers writing, noticing and reading
        // together.
        if (!waitFor([&] { return g_bench->explorer->List->Model()->rowCount() == count; }, 60000))
            state.SkipWithError("not every file reached the list");
    }
}

// The iteration counts are fixed because one pass is long; the library would otherwise choose them
// itself.
BENCHMARK(BM_PlayFromCurrentView)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlayerRoundTrips)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FolderFollowed)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A session bus of our own, so no desktop's player answers: its address, and the
// daemon's process id in pid.
QByteArray startPrivateBus(long &pid)
{
    // With --fork the daemon goes to the background and the command returns, so pclose does not
    // wait for as long as the bus lives. Address and process id arrive on standard output, one
    // line each.
    FILE *out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out)
        return {};
    char address[512] = {};
    char pidText[32] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pidText, sizeof pidText, out);
    pclose(out);
    // If either line is missing, the id is 0 and the address empty; main then stops before
    // anything else is started.
    pid = read ? std::atol(pidText) : 0;
    return read ? QByteArray(address).trimmed() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    long busPid = 0;
    const QByteArray bus = startPrivateBus(busPid);
    if (bus.isEmpty()) {
        std::fprintf(stderr, "dbus-daemon could not be started\n");
        return 1;
    }
    // Has to happen before the first use of QDBusConnection::sessionBus(), which connects once and
    // keeps that connection. The player started later inherits this variable and the service name,
    // so both sides meet on the same bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    qputenv(OrsenBus::kServiceNameVariable, "com.calverin.OrsenBench");
    TThrowAwayHome home;
    int code = 0;
    {
        // The inner block makes the application go before the bus is stopped and the home is
        // removed.
        QApplication app(argc, argv);
        ::benchmark::Initialize(&argc, argv);
        // Swallows messages, so that no dialog waits for an answer nobody gives.
        MessageService::setHandler([](TMessageKind, const QString &, const QString &) {});
        TThrowAwayHome::SetUpAccount();
        TZvGlobal *global = TZvGlobal::Create();
        auto engine = TTranslationEngine::Create();
        engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        TStartupManager::RestoreStandardDatabase();

        QProcess player;
        player.setStandardOutputFile(QProcess::nullDevice());
        player.setStandardErrorFile(QProcess::nullDevice());
        player.start(QStringLiteral(ZV_FAKE_ORSEN), {});
        QDBusConnectionInterface *daemon = QDBusConnection::sessionBus().interface();
        // A started process may not have claimed its name on the bus yet, so the name is awaited
        // separately, for up to 15 seconds.
        if (!player.waitForStarted(10000) ||
            !waitFor([&] { return daemon->isServiceRegistered(OrsenBus::serviceName()).value(); }, 15000)) {
            std::fprintf(stderr, "the stand-in player did not start\n");
            code = 1;
        } else {
            auto link = std::make_unique<TPlayerLink>(&global->Settings());
            // Ownership moves to the global object in the next line; this pointer is kept for
            // connecting and for the later check.
            TPlayerLink *linkPointer = link.get();
            global->SetPlayerLink(std::move(link));
            linkPointer->Connect();

            const QString columns = home.filePath(QStringLiteral("columns.xml"));
            QFile::copy(AppFolders::resourcesFolder() + QStringLiteral("/columns/afetemplate.xml"), columns);
            // QFile::copy takes over the source's permissions, and an installed resource may be
            // read-only.
            QFile::setPermissions(columns, QFile::ReadOwner | QFile::WriteOwner);
            Bench bench;
            g_bench = &bench;
            bench.link = linkPointer;
            // The factory holds references to bench and columns, both locals of this block, so it
            // must be reset before they go out of scope.
            MainFormFactories().Explorer = [&bench, &columns](QWidget *owner, TZelvarDataModule *,
                                                              TStandardDatabaseDataModule *,
                                                              QWidget *host) -> TMainViewBaseFrame * {
                bench.explorer = new BenchExplorerView(owner, host, columns);
                return bench.explorer;
            };
            bench.window = std::make_unique<TZelvarMainForm>();
            bench.window->Sleeper = [](int) {};
            bench.window->resize(1000, 700);
            // Makes the window create the explorer through the factory. It has to come before the
            // benchmarks, which use g_bench->explorer without testing it.
            bench.window->actCreateMP3ExplorerView->trigger();
            if (!linkPointer->IsConnected()) {
                std::fprintf(stderr, "the link did not reach the stand-in player\n");
                code = 1;
            } else {
                ::benchmark::RunSpecifiedBenchmarks();
            }
            // The window goes first, while the link, the factory and the explorer's folder still
            // exist; then what refers to bench is cleared, and the link is closed before the
            // player is killed.
            bench.window.reset();
            g_bench = nullptr;
            MainFormFactories().Reset();
            global->SetPlayerLinkClosed(true);
        }
        player.kill();
        player.waitForFinished(5000);
        // Reverse order of creation: the engine was made after the global object and goes before
        // it.
        engine.reset();
        TZvGlobal::Destroy();
        ::benchmark::Shutdown();
    }
    // The test matters: kill with process id 0 would signal this program's own process group.
    if (busPid > 0)
        ::kill(pid_t(busPid), SIGTERM);
    // Non-zero if the player or the link failed; a benchmark skipped with an error does not change
    // it.
    return code;
}
